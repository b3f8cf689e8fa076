/*
 * Runs the settings screen, with the save as the single source of each switch's state. A click
 * flips the saved value, passes the new one on to the sound manager and the engine's mute flags,
 * or raises an event for the shooting control, and then redraws the switches from the save. Button
 * listeners live from OnEnable to OnDisable, and their ids are kept so they can be removed again.
 */
#include "ui/popups/settings_popup.h"

#include "game_data/game_values.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/save/save_store.h"
#include "services/analytics/analytics.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/sound_manager.h"

namespace Korvane::Scripts::UI {

namespace {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::Utils::SoundManager;
using Platform::SaveStore;
using Utils::GameValues;
using Keys = Utils::GameValuesKeys;

// The default counts only while nothing is saved under the key. Another key passed here would
// start on, since the stick key alone compares equal and gives false.
bool SavedSwitch(GameValues key) {
    // Both sound switches start on; shooting starts automatic (stick off).
    return SaveStore::LoadBool(Keys::Key(key), key != GameValues::IsStickShootingControl);
}

// Flips a saved switch and returns its new value. A failed write is logged by the store; the switch then
// acts for this session only.
bool FlipSwitch(GameValues key) {
    // The old value comes from the save, not from what the screen shows. With nothing saved, the
    // first flip of the effects switch goes from true to false, and that of the stick switch from
    // false to true.
    const bool value = !SavedSwitch(key);
    static_cast<void>(SaveStore::SaveBool(Keys::Key(key), value));
    return value;
}

// Exactly one of the two objects is active afterwards if both are assigned; either may be missing.
void ShowState(Platform::SceneObject* on, Platform::SceneObject* off, bool value) {
    if (on != nullptr) on->SetActive(value);
    if (off != nullptr) off->SetActive(!value);
}

}  // namespace

void SettingsPopup::Reflect(Platform::TypeBuilder<SettingsPopup>& type) {
    type.Field("_sfxStateOn", &SettingsPopup::_sfxStateOn)
        .Field("_sfxStateOff", &SettingsPopup::_sfxStateOff)
        .Field("_musicStateOn", &SettingsPopup::_musicStateOn)
        .Field("_musicStateOff", &SettingsPopup::_musicStateOff)
        .Field("_shootingControlStateOn", &SettingsPopup::_shootingControlStateOn)
        .Field("_shootingControlStateOff", &SettingsPopup::_shootingControlStateOff)
        .Field("_sfxButton", &SettingsPopup::_sfxButton)
        .Field("_musicButton", &SettingsPopup::_musicButton)
        .Field("_shootingControlButton", &SettingsPopup::_shootingControlButton)
        .Field("_userID", &SettingsPopup::_userID)
        .Field("_version", &SettingsPopup::_version)
        .Method("CheckStates", &SettingsPopup::CheckStates)
        .Method("OnSFXButtonClick", &SettingsPopup::OnSFXButtonClick)
        .Method("OnMusicButtonClick", &SettingsPopup::OnMusicButtonClick)
        .Method("OnShootingControlButtonClick", &SettingsPopup::OnShootingControlButtonClick);
}

void SettingsPopup::OnEnable() {
    // The save may have changed while this screen was disabled: the shooting control popup writes
    // the same stick key.
    CheckStates();
    // Keeps one listener per button. With two, a single click would flip the switch twice and
    // leave it where it was.
    RemoveListeners();
    // The listeners capture a reference instead of a bare `this` and check it on each click, so a
    // click after the popup is gone does nothing.
    Platform::Ref<SettingsPopup> self(this);
    if (Platform::Button* button = _sfxButton.Get())
        _sfxListener = button->onClick.AddListener([self] {
            if (SettingsPopup* popup = self.Get()) popup->OnSFXButtonClick();
        });
    if (Platform::Button* button = _musicButton.Get())
        _musicListener = button->onClick.AddListener([self] {
            if (SettingsPopup* popup = self.Get()) popup->OnMusicButtonClick();
        });
    if (Platform::Button* button = _shootingControlButton.Get())
        _shootingControlListener = button->onClick.AddListener([self] {
            if (SettingsPopup* popup = self.Get()) popup->OnShootingControlButtonClick();
        });
    // Empty until the analytics service has given the player an id.
    if (Platform::Text* id = _userID.Get()) id->text = Utils::Analytics::UserID();
    if (Platform::Text* version = _version.Get()) version->text = Platform::Application::version();
}

void SettingsPopup::OnDisable() { RemoveListeners(); }

void SettingsPopup::RemoveListeners() {
    // An id of 0 means no listener. The id is taken by reference and cleared even when the button
    // no longer exists, so calling this repeatedly does no harm.
    const auto remove = [](Platform::Button* button, Platform::ListenerId& id) {
        if (button != nullptr && id != 0) button->onClick.RemoveListener(id);
        id = 0;
    };
    remove(_sfxButton.Get(), _sfxListener);
    remove(_musicButton.Get(), _musicListener);
    remove(_shootingControlButton.Get(), _shootingControlListener);
}

void SettingsPopup::CheckStates() {
    ShowState(_sfxStateOn.Get(), _sfxStateOff.Get(), SavedSwitch(GameValues::IsSFXEnabled));
    ShowState(_musicStateOn.Get(), _musicStateOff.Get(), SavedSwitch(GameValues::IsMusicEnabled));
    ShowState(_shootingControlStateOn.Get(), _shootingControlStateOff.Get(),
              SavedSwitch(GameValues::IsStickShootingControl));
}

// The sound manager takes "enabled" and the engine takes "muted", hence the negation. Turning
// effects off gives SwitchSFX(false) and SetEffectsMuted(true). Without a sound manager the save
// and the engine flag still change.
void SettingsPopup::OnSFXButtonClick() {
    const bool enabled = FlipSwitch(GameValues::IsSFXEnabled);
    if (SoundManager* sound = SoundManager::Instance()) sound->SwitchSFX(enabled);
    // The engine's flag rather than a sweep of today's sources: sources made or started later, here or in
    // the next scene, are silent too. The sound manager's own channels ignore it and follow SwitchSFX.
    Platform::Audio::SetEffectsMuted(!enabled);
    CheckStates();
}

void SettingsPopup::OnMusicButtonClick() {
    const bool enabled = FlipSwitch(GameValues::IsMusicEnabled);
    if (SoundManager* sound = SoundManager::Instance()) sound->SwitchMusic(enabled);
    // Mutes the music group as a whole, with the value inverted as for the effects.
    Platform::Audio::SetGroupMute(Platform::AudioGroup::Music, !enabled);
    // Comes after the flip, since CheckStates reads the save again and would otherwise draw the
    // old state.
    CheckStates();
}

void SettingsPopup::OnShootingControlButtonClick() {
    // Saved before the event is raised: the event carries no value, so a listener that looks up
    // the mode in the save must find the new one there.
    static_cast<void>(FlipSwitch(GameValues::IsStickShootingControl));
    EventController::Raise<EventMessage::ChangeShootingControl>();
    CheckStates();
}

KORVANE_REGISTER_COMPONENT(SettingsPopup, PopupUI);

}  // namespace Korvane::Scripts::UI
