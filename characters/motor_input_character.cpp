/*
 * Reads the input axes, the fire button and the number keys, and turns them into calls on one
 * character controller plus ability messages. Start finds the camera and attaches OnHandleInput to
 * the controller's event; from then on that event drives each step, which sets the move direction,
 * picks a facing target, sets the weapon state and checks the ability keys, in that order. Two
 * messages steer it from outside: one switches control on or off, the other reloads the saved
 * shooting scheme. The flags _started and _subscribed keep Start, OnEnable and OnDisable from
 * attaching the handler too early or twice.
 */
#include "characters/motor_input_character.h"

#include "characters/main_character_controller.h"
#include "characters/trigger_characters_container.h"
#include "game_data/game_values.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/utils/helpers_and_extensions.h"

namespace Korvane::Scripts::Characters {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::Input;
using Platform::Vector2;
using Platform::Vector3;

void MotorInputCharacter::Reflect(Platform::TypeBuilder<MotorInputCharacter>& type) {
    type.Field("_mainCharacterController", &MotorInputCharacter::_mainCharacterController)
        .Field("_triggerCollidersContainer", &MotorInputCharacter::_triggerCollidersContainer)
        .Method("SwitchPlayerInputControl", &MotorInputCharacter::SwitchPlayerInputControl)
        .Method("UpdateShootingControl", &MotorInputCharacter::UpdateShootingControl);
}
KORVANE_REGISTER_COMPONENT(MotorInputCharacter, Platform::Behaviour);

TriggerCharactersContainer* MotorInputCharacter::TriggerCollidersContainer() const {
    return _triggerCollidersContainer.Get();
}

void MotorInputCharacter::Start() {
    MainCharacterController* controller = _mainCharacterController.Get();
    if (controller == nullptr) return;
    // Throws when no object carries the tag; the engine reports it and the player gets no input.
    Platform::SceneObject& cameraObject = HelpfulScripts::Tags::TagExtensions::FindWithTag("Main Camera");
    controller->camera = cameraObject.GetComponent<Platform::Camera>();
    // Set only once the camera lookup has passed. After an early return or a throw it stays false,
    // so a later OnEnable does not attach the input handler either.
    _started = true;
    // An enable that comes before Start skips this step because _started is still false, so the
    // first attachment is made here and later ones in OnEnable.
    Subscribe();
    UpdateShootingControl();
}

void MotorInputCharacter::OnEnable() {
    EventController::Subscribe<EventMessage::SwitchPlayerInputControl>(
        this, &MotorInputCharacter::SwitchPlayerInputControl);
    EventController::Subscribe<EventMessage::ChangeShootingControl>(
        this, &MotorInputCharacter::UpdateShootingControl);
    MainCharacterController* controller = _mainCharacterController.Get();
    if (_started && controller && controller->camera) Subscribe();
}

void MotorInputCharacter::OnDisable() {
    EventController::Unsubscribe<EventMessage::SwitchPlayerInputControl>(
        this, &MotorInputCharacter::SwitchPlayerInputControl);
    EventController::Unsubscribe<EventMessage::ChangeShootingControl>(
        this, &MotorInputCharacter::UpdateShootingControl);
    // Balances both paths that attach the handler, Start and OnEnable; without it a disabled
    // component would keep steering the character.
    Unsubscribe();
}

void MotorInputCharacter::Subscribe() {
    MainCharacterController* controller = _mainCharacterController.Get();
    // Adding the handler a second time would run the whole input step twice for one event.
    if (_subscribed || !controller) return;
    controller->OnHandleInput.Add(this, &MotorInputCharacter::OnHandleInput);
    _subscribed = true;
}

void MotorInputCharacter::Unsubscribe() {
    if (!_subscribed) return;
    // Cleared before the controller is looked up, so the flag is right even when the controller is
    // already gone and a later Subscribe can attach again.
    _subscribed = false;
    if (MainCharacterController* controller = _mainCharacterController.Get())
        controller->OnHandleInput.Remove(this, &MotorInputCharacter::OnHandleInput);
}

void MotorInputCharacter::UpdateShootingControl() {
    // The fallback is false, so a player with no saved choice aims with the fire button at the
    // nearest enemy.
    _isStickShootingControl = Platform::SaveStore::LoadBool(
        Utils::GameValuesKeys::Key(Utils::GameValues::IsStickShootingControl), false);
}

// Stops the character and releases the weapon in both directions of the switch. When control goes
// off this is needed, because OnHandleInput then returns at once and would not undo the last
// direction or weapon state it had set.
void MotorInputCharacter::SwitchPlayerInputControl(bool enable) {
    _isUnderControl = enable;
    if (MainCharacterController* controller = _mainCharacterController.Get()) {
        controller->SetMovementDirection(Vector3(0.f));
        controller->UseEquipment(false);
    }
}

Vector3 MotorInputCharacter::CameraRelative(Vector3 direction) const {
    const MainCharacterController* controller = _mainCharacterController.Get();
    const Platform::Camera* camera = controller ? controller->camera.Get() : nullptr;
    // With no controller or camera the input is taken along the world axes.
    if (camera == nullptr) return direction;
    return HelpfulScripts::Utils::HelpersAndExtensions::RelativeTo(direction, camera->transform(), true);
}

void MotorInputCharacter::OnHandleInput() {
    MainCharacterController* controller = _mainCharacterController.Get();
    if (!_isUnderControl || controller == nullptr) return;

    _movementInput = Vector2(Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"));
    // The vertical axis becomes forward motion on the ground plane: input (0.5, 1) gives (0.5, 0,
    // 1) before the camera is applied.
    const Vector3 move(_movementInput.x, 0.f, _movementInput.y);
    _direction = CameraRelative(move);
    controller->SetMoveDirection(_direction);

    // A rate of zero blocks turning and aiming. The rate is rewritten only inside this block, so a
    // zero set elsewhere holds until other code raises it; meanwhile _isShooting keeps its last
    // value.
    if (controller->rotationRate > 0.f) {
        Vector3 target = CameraRelative(move);
        _isShooting = false;
        if (_isStickShootingControl) {
            _lookInput = Vector2(Input::GetAxis("Horizontal2"), Input::GetAxis("Vertical2"));
            // A centred aim stick means no shot, and the character faces where it moves.
            if (_lookInput != Vector2(0.f)) {
                _isShooting = true;
                target = CameraRelative(Vector3(_lookInput.x, _direction.y, _lookInput.y));
            }
        } else {
            MainCharacterController* nearest = nullptr;
            TriggerCharactersContainer* container = _triggerCollidersContainer.Get();
            // The order of these tests matters: nearest is null until the container reports a
            // find, so its health may be read only after that call succeeds.
            if (Input::GetButton("Jump") && container &&
                container->GetNearestTriggerObject(controller->GetPosition(), nearest) &&
                nearest->Health() > 0.f) {
                _nearestEnemy = nearest;
                _isShooting = true;
                // This is already a world direction between two positions, so unlike the stick
                // input it does not go through CameraRelative.
                target = Platform::SafeNormalize(nearest->GetPosition() - controller->GetPosition());
            }
        }
        // Must come before RotateTowards so that this step already turns at the new rate: 1500
        // while shooting, 750 otherwise.
        controller->rotationRate = _isShooting ? kAimRotateRate : kWalkRotateRate;
        _direction = target;
        controller->RotateTowards(_direction, Platform::Time::deltaTime(), true);
    }

    controller->UseEquipment(_isShooting);

    // At most one ability is raised per step and the lower key wins: pressing 1 and 3 together
    // raises only index 0. Indices start at zero, so key 3 sends 2.
    if (Input::GetKeyDown(Platform::KeyCode::Alpha1))
        EventController::Raise<EventMessage::UseAbility>(0);
    else if (Input::GetKeyDown(Platform::KeyCode::Alpha2))
        EventController::Raise<EventMessage::UseAbility>(1);
    else if (Input::GetKeyDown(Platform::KeyCode::Alpha3))
        EventController::Raise<EventMessage::UseAbility>(2);
}

}  // namespace Korvane::Scripts::Characters
