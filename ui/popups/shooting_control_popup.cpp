/*
 * Lets the player choose between stick and automatic shooting, stored as one saved boolean that is
 * true for stick. Opening the popup switches player input control off and ClosePopup switches it
 * on again. A choice is saved, announced by an event and shown on the buttons, while the popup
 * stays open.
 */
#include "ui/popups/shooting_control_popup.h"

#include "game_data/game_values.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

namespace {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::SaveStore;
using Keys = Utils::GameValuesKeys;

// Builds the key on first use and keeps it, so the read and the write below share the same string.
const std::string& StickKey() {
    static const std::string key = Keys::Key(Utils::GameValues::IsStickShootingControl);
    return key;
}

}  // namespace

void ShootingControlPopup::Reflect(Platform::TypeBuilder<ShootingControlPopup>& type) {
    type.Field("_stickShootingButton", &ShootingControlPopup::_stickShootingButton)
        .Field("_autoShootingButton", &ShootingControlPopup::_autoShootingButton)
        .Field("_stickShootingImage", &ShootingControlPopup::_stickShootingImage)
        .Field("_autoShootingImage", &ShootingControlPopup::_autoShootingImage)
        .Field("_enabledControlSprite", &ShootingControlPopup::_enabledControlSprite)
        .Field("_disabledControlSprite", &ShootingControlPopup::_disabledControlSprite)
        .Method("ChooseStickShooting", &ShootingControlPopup::ChooseStickShooting)
        .Method("ChooseAutoShooting", &ShootingControlPopup::ChooseAutoShooting);
}

void ShootingControlPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    // Paired with the `true` raised in ClosePopup; player input control stays off while the choice
    // is open.
    EventController::Raise<EventMessage::SwitchPlayerInputControl>(false);
    UpdateControlButtonImages();
    // A show request on the open popup must not add a second listener to each button.
    RemoveListeners();
    // Each listener checks this reference before using the popup, so a click that arrives after
    // its destruction is ignored.
    Platform::Ref<ShootingControlPopup> self(this);
    if (Platform::Button* stick = _stickShootingButton.Get())
        _stickListener = stick->onClick.AddListener([self] {
            if (ShootingControlPopup* popup = self.Get()) popup->ChooseStickShooting();
        });
    if (Platform::Button* automatic = _autoShootingButton.Get())
        _autoListener = automatic->onClick.AddListener([self] {
            if (ShootingControlPopup* popup = self.Get()) popup->ChooseAutoShooting();
        });
}

void ShootingControlPopup::UpdateControlButtonImages() {
    // Automatic is the mode when nothing is saved: `stick` is false, so the automatic button gets
    // the enabled sprite and the stick button the disabled one.
    const bool stick = SaveStore::LoadBool(StickKey(), false);
    Platform::Sprite* enabled = _enabledControlSprite.Get();
    Platform::Sprite* disabled = _disabledControlSprite.Get();
    if (Platform::Image* image = _stickShootingImage.Get()) image->sprite = stick ? enabled : disabled;
    if (Platform::Image* image = _autoShootingImage.Get()) image->sprite = stick ? disabled : enabled;
}

void ShootingControlPopup::ChooseStickShooting() { Choose(true); }

void ShootingControlPopup::ChooseAutoShooting() { Choose(false); }

void ShootingControlPopup::Choose(bool stick) {
    // A failed write is logged by the store; the choice then holds for this session only.
    static_cast<void>(SaveStore::SaveBool(StickKey(), stick));
    // Follows the save, because the event does not say which mode was chosen. Choosing the current
    // mode again also saves and raises.
    EventController::Raise<EventMessage::ChangeShootingControl>();
    // Reads the choice back from the save, so it has to come after the write.
    UpdateControlButtonImages();
}

void ShootingControlPopup::RemoveListeners() {
    if (Platform::Button* stick = _stickShootingButton.Get(); stick != nullptr && _stickListener != 0)
        stick->onClick.RemoveListener(_stickListener);
    if (Platform::Button* automatic = _autoShootingButton.Get(); automatic != nullptr && _autoListener != 0)
        automatic->onClick.RemoveListener(_autoListener);
    // Cleared even if a button is gone; 0 marks "no listener", which makes a second call harmless.
    _stickListener = 0;
    _autoListener = 0;
}

void ShootingControlPopup::ClosePopup() {
    EventController::Raise<EventMessage::SwitchPlayerInputControl>(true);
    RemoveListeners();
    // Left to the end, since closing can lead the popup manager to release this instance; the
    // input event and the listener removal need it alive.
    PopupUI::ClosePopup();
}

KORVANE_REGISTER_COMPONENT(ShootingControlPopup, PopupUI);

}  // namespace Korvane::Scripts::UI
