// The player's input: the on-screen stick moves the hero, the fire button (or the right stick) aims and uses
// the weapon, keys 1 to 3 use the abilities. Its presence on an object makes that character the player.
//
// Reads the named axes "Horizontal"/"Vertical" (move), "Horizontal2"/"Vertical2" (aim, with stick shooting),
// the button "Jump" (fire) and the keys Alpha1..Alpha3, at every input step of the controller.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Characters {

class MainCharacterController;
class TriggerCharactersContainer;

class MotorInputCharacter final : public Platform::Behaviour {
public:
    static constexpr float kAimRotateRate = 1500.f;
    static constexpr float kWalkRotateRate = 750.f;

    static void Reflect(Platform::TypeBuilder<MotorInputCharacter>& type);

    TriggerCharactersContainer* TriggerCollidersContainer() const;
    bool IsUnderControl() const { return _isUnderControl; }
    bool IsShooting() const { return _isShooting; }
    bool IsStickShootingControl() const { return _isStickShootingControl; }

    void SwitchPlayerInputControl(bool enable);
    void UpdateShootingControl();
    void OnHandleInput();

    Platform::Ref<MainCharacterController> _mainCharacterController;
    Platform::Ref<TriggerCharactersContainer> _triggerCollidersContainer;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::Vector3 CameraRelative(Platform::Vector3 direction) const;
    void Subscribe();
    void Unsubscribe();

    bool _isUnderControl = true;
    bool _isStickShootingControl = false;
    bool _started = false;
    bool _subscribed = false;
    Platform::Vector2 _movementInput{0.f};
    Platform::Vector2 _lookInput{0.f};
    Platform::Vector3 _direction{0.f};
    Platform::Ref<MainCharacterController> _nearestEnemy;
    bool _isShooting = false;
};

}  // namespace Korvane::Scripts::Characters
