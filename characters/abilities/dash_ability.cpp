/*
 * Dashes the hero along the input, or along its facing without input, by setting its velocity on
 * each physics step for _dashTime seconds. UseAbility takes the lock, starts clip and effect,
 * switches off gravity and the capsule collider, and starts the Dash coroutine. A separate timer
 * then frees the lock and has RestoreBody undo the body changes, unless a knock-down made Dash
 * restore them sooner.
 */
#include "characters/abilities/dash_ability.h"

#include "characters/main_character_controller.h"
#include "characters/motor_clip_monitor.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/time/time.h"
#include "toolkit/utils/helpers_and_extensions.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Ref;
using Platform::Vector3;

void DashAbility::Reflect(Platform::TypeBuilder<DashAbility>& type) {
    type.Field("_dashFX", &DashAbility::_dashFX)
        .Field("_dashSpeed", &DashAbility::_dashSpeed)
        .Field("_dashTime", &DashAbility::_dashTime)
        .Field("_avatarMask", &DashAbility::_avatarMask)
        .Field("_dashFwrd", &DashAbility::_dashFwrd);
}
KORVANE_REGISTER_COMPONENT(DashAbility, CharacterAbility);

void DashAbility::UseAbility() {
    MainCharacterController* owner = Owner();
    // Must come before the base call, which takes the shared lock: leaving after it would skip the
    // timer that frees the lock.
    if (owner == nullptr) return;
    CharacterAbility::UseAbility();
    PlayAbilitySound();

    _inputVector = Vector3(Platform::Input::GetAxis("Horizontal"), 0.f, Platform::Input::GetAxis("Vertical"));
    if (Platform::Magnitude(_inputVector) > 0) {
        const Platform::Camera* camera = owner->camera.Get();
        // Without a camera the input axes are taken as world x and z.
        _moveDirection = camera != nullptr
                             ? HelpfulScripts::Utils::HelpersAndExtensions::RelativeTo(_inputVector,
                                                                                        camera->transform(), true)
                             : _inputVector;
    } else {
        _moveDirection = Platform::SafeNormalize(owner->GetForwardVector());
    }

    owner->SetPosition(owner->GetPosition() + Vector3(0.f, 0.1f, 0.f), false);

    if (MotorClipMonitor* monitor = Monitor()) {
        monitor->PlayAnimation(
            _dashFwrd, 0.f, _avatarMask, 0,
            [self = Ref<DashAbility>(this)] {
                DashAbility* dash = self.Get();
                MotorClipMonitor* m = dash != nullptr ? dash->Monitor() : nullptr;
                // This step also runs when another clip has replaced the dash clip, so it resets
                // locomotion only if the dash clip still plays; otherwise it would cut the other
                // clip off.
                if (m != nullptr && m->IsAnimationPlaying(dash->_dashFwrd, 0)) m->ResetLocomotionAnimation();
            },
            true, false);
    }

    if (Platform::ParticleSystem* fx = _dashFX.Get()) {
        Platform::Transform& t = fx->transform();
        t.LookAt(t.position() + Vector3(_moveDirection.x, 0.f, _moveDirection.z));
        fx->Play();
    }

    // Read before it is zeroed below, as RestoreBody has no other source for the old value.
    _cachedGravity = owner->GetGravityVector();
    owner->SetGravityVector(Vector3(0.f));
    owner->GetCapsuleCollider().SetEnabled(false);
    _bodyRestored = false;

    _dash.Stop();
    _dash = StartCoroutine(Dash(Ref<DashAbility>(this)));

    // Outlasts the dash by a margin: a _dashTime of 0.3 fires this at 0.4 seconds. It also frees
    // the lock after a dash that was cut short, where RestoreBody then returns at its guard.
    After(_dashTime + 0.1f, [this] {
        ReleaseLock();
        if (Platform::ParticleSystem* fx = _dashFX.Get()) fx->Stop();
        RestoreBody();
    });
}

void DashAbility::RestoreBody() {
    // Without this guard the timer would write the cached gravity a second time after a
    // knock-down, over whatever was set in between.
    if (_bodyRestored) return;
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    _bodyRestored = true;
    owner->SetGravityVector(_cachedGravity);
    owner->GetCapsuleCollider().SetEnabled(true);
}

Platform::Routine DashAbility::Dash(Ref<DashAbility> self) {
    float left = self->_dashTime;
    while (left > 0) {
        // The wait comes before the write, so ability and owner are looked up again after it. A
        // _dashTime of 0.1 with a 0.02 step gives about five velocity writes.
        co_await Platform::WaitForFixedUpdate{};
        DashAbility* dash = self.Get();
        if (dash == nullptr) co_return;
        MainCharacterController* owner = dash->Owner();
        if (owner == nullptr) co_return;  // nothing of a destroyed owner is touched
        // A knock-down pauses the ground constraint at once and turns the mode Custom a step later.
        if (dash->OwnerIsCustom() || owner->IsGroundConstraintPaused()) {
            // Cut by a knock-down: the fall owns the velocity now, and it needs gravity at once.
            dash->RestoreBody();
            // Leaves without the walk-speed write at the end, which would overwrite the velocity
            // of the fall.
            co_return;
        }
        left -= Platform::Time::fixedDeltaTime();
        owner->SetVelocity(dash->_moveDirection * dash->_dashSpeed);
    }
    // A completed dash drops to walking speed in the same direction. Gravity and collider are
    // still off here and come back with the timer.
    if (DashAbility* dash = self.Get())
        if (MainCharacterController* owner = dash->Owner())
            owner->SetVelocity(dash->_moveDirection * owner->maxWalkSpeed);
}

}  // namespace Korvane::Scripts::Characters::Abilities
