/*
 * Shows one of two markers according to a saved flag. The handler takes no value from the
 * ChangeShootingControl message and reads the save store again, so the new choice must be stored
 * before the message is raised.
 */
#include "ui/hud/shooting_control_listener.h"

#include "game_data/game_values.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Utils::GameValues;
using Utils::GameValuesKeys;

void ShootingControlListener::Reflect(Platform::TypeBuilder<ShootingControlListener>& type) {
    type.Field("_autoShootingSceneObject", &ShootingControlListener::_autoShootingSceneObject)
        .Field("_stickShootingSceneObject", &ShootingControlListener::_stickShootingSceneObject)
        .Method("UpdateShootingControl", &ShootingControlListener::UpdateShootingControl);
}
KORVANE_REGISTER_COMPONENT(ShootingControlListener, Platform::Behaviour);

void ShootingControlListener::OnEnable() {
    EventController::Subscribe<EventMessage::ChangeShootingControl>(this,
                                                                    &ShootingControlListener::UpdateShootingControl);
}

void ShootingControlListener::OnDisable() {
    EventController::Unsubscribe<EventMessage::ChangeShootingControl>(
        this, &ShootingControlListener::UpdateShootingControl);
}

// Sets the markers without waiting for a message, so they match the saved choice from the start.
void ShootingControlListener::Start() { UpdateShootingControl(); }

void ShootingControlListener::UpdateShootingControl() {
    const bool stick = Platform::SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsStickShootingControl), false);
    // One flag drives both markers in opposite senses, so they are never both switched on here.
    // Each is tested by itself, and a missing one does not keep the other from updating.
    if (Platform::SceneObject* marker = _autoShootingSceneObject.Get()) marker->SetActive(!stick);
    if (Platform::SceneObject* marker = _stickShootingSceneObject.Get()) marker->SetActive(stick);
}

}  // namespace Korvane::Scripts::UI
