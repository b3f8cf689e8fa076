// The choice between stick and automatic shooting. The player's controls are blocked while it is open.
#pragma once

#include "platform/assets/sprite.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class ShootingControlPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<ShootingControlPopup>& type);

    // args: none
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    void UpdateControlButtonImages();
    void ChooseStickShooting();
    void ChooseAutoShooting();
    void ClosePopup() override;

    // A Ref does not keep its target alive: Get() can return null, so check it before use, as the
    // other popups do.
    Platform::Ref<Platform::Button> _stickShootingButton;
    Platform::Ref<Platform::Button> _autoShootingButton;
    Platform::Ref<Platform::Image> _stickShootingImage;
    Platform::Ref<Platform::Image> _autoShootingImage;
    Platform::Ref<Platform::Sprite> _enabledControlSprite;
    Platform::Ref<Platform::Sprite> _disabledControlSprite;

private:
    // One flag carries the choice, true for stick and false for automatic, so the two public
    // methods can share one path.
    void Choose(bool stick);
    void RemoveListeners();

    // Both ids start at 0, before a listener has been added, and are kept apart because each
    // belongs to a different button.
    Platform::ListenerId _stickListener = 0;
    Platform::ListenerId _autoListener = 0;
};

}  // namespace Korvane::Scripts::UI
