// The interface classes content names, registered with their designer fields.
#include "platform/reflect/type_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT(RectTransform, Transform);
KORVANE_REGISTER_COMPONENT(Canvas, Behaviour);
KORVANE_REGISTER_COMPONENT(CanvasGroup, Behaviour);
// Image and Text reflect only their own fields; color and raycastTarget are listed by Graphic,
// which both name as parent.
KORVANE_REGISTER_COMPONENT(Graphic, Behaviour);
KORVANE_REGISTER_COMPONENT(Image, Graphic);
KORVANE_REGISTER_COMPONENT(Text, Graphic);
// The same holds for interactable, listed by Selectable alone. Its other base, IPointerHandler, is
// not a component and is not registered.
KORVANE_REGISTER_COMPONENT(Selectable, Behaviour);
KORVANE_REGISTER_COMPONENT(Button, Selectable);
KORVANE_REGISTER_COMPONENT(Toggle, Selectable);
KORVANE_REGISTER_COMPONENT(Slider, Selectable);
KORVANE_REGISTER_COMPONENT(EventSystem, Behaviour);
KORVANE_REGISTER_COMPONENT(OnScreenStick, Behaviour);
KORVANE_REGISTER_COMPONENT(OnScreenButton, Behaviour);

}  // namespace Korvane::Platform
