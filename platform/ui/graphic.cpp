/*
 * Resolves a graphic's rectangle and canvas when asked, with nothing cached, so reparenting is
 * picked up by the next call.
 */
#include "platform/ui/graphic.h"

#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Platform {

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t != nullptr; t = t->parent())
        if (Canvas* c = t->sceneObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

void Graphic::Awake() {
    // Only the access matters here; the returned reference is dropped.
    UiSystem::Get();
}

}  // namespace Korvane::Platform
