/*
 * Decides on each LateUpdate what the base layer shows and steers the locomotion blend, while the
 * play methods put action clips over it. Two flags tie these together. _movementAnimationStopped
 * holds back both the blend and the automatic falling clip; _resetedToDefaultLocomotion makes
 * repeated resets do nothing until another clip has been played. A caller that plays a clip with
 * stopMovementAnimation must later go through ResetLocomotionAnimation, or StopActionAnimation
 * with -1, because nothing else clears the stop, apart from a landing while the falling clip
 * plays.
 */
#include "characters/motor_clip_monitor.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/motor/character_motor.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"

namespace Korvane::Scripts::Characters {

using Platform::AnimState;
using Platform::ClipPlayer;
using Platform::Vector2;
using Platform::Vector3;

void MotorClipMonitor::Reflect(Platform::TypeBuilder<MotorClipMonitor>& type) {
    type.Field("_clipComponent", &MotorClipMonitor::_clipComponent)
        .Field("_characterController", &MotorClipMonitor::_characterController)
        .Field("_locomotion", &MotorClipMonitor::_locomotion)
        .Field("_falling", &MotorClipMonitor::_falling)
        .Field("_blendSpeed", &MotorClipMonitor::_blendSpeed)
        .Method("ResetLocomotionAnimation", &MotorClipMonitor::ResetLocomotionAnimation)
        .Method("StopActionAnimation", &MotorClipMonitor::StopActionAnimation);
}
KORVANE_REGISTER_COMPONENT(MotorClipMonitor, Platform::Behaviour);

void MotorClipMonitor::Awake() {
    ResetLocomotionAnimation();
}

Vector2 MotorClipMonitor::MovementParameter() const {
    ClipPlayer* player = _clipComponent.Get();
    if (!player) return Vector2(0.f);
    return player->Layer(0).StateFor(_locomotion).parameter;
}

void MotorClipMonitor::ResetLocomotionAnimation() {
    // PlayAnimation clears this flag after starting a clip, so only the first reset after a play
    // restarts locomotion; callers may repeat the call freely.
    if (_resetedToDefaultLocomotion) return;
    _resetedToDefaultLocomotion = true;
    _movementAnimationStopped = false;
    ClipPlayer* player = _clipComponent.Get();
    if (!player) return;
    // Layer 0 carries locomotion, so the fade-out starts at layer 1.
    for (int i = 1; i < player->layerCount(); ++i) player->Layer(i).StartFade(0.f, kLayerFade);
    player->Play(_locomotion, 0);
}

// Must run before LayerFor: the zero weights set here let LayerFor assign a new mask and fade the
// layer in again. Passing false for stopMovementAnimation does not lift an earlier stop.
void MotorClipMonitor::PrepareLayers(bool stopMovementAnimation, bool stopOtherAnimations) {
    ClipPlayer* player = _clipComponent.Get();
    if (stopMovementAnimation) {
        if (player) player->Layer(0).StateFor(_locomotion).parameter = Vector2(0.f);
        _movementAnimationStopped = true;
    }
    if (stopOtherAnimations && player)
        for (int i = 1; i < player->layerCount(); ++i) {
            player->Layer(i).Stop();
            player->Layer(i).SetWeight(0.f);
        }
}

// Without a mask the clip goes to layer 0 and layerIndex is ignored. With one, _clipComponent must
// be set, since it is used unchecked. The mask changes only at weight 0; a layer that is already
// visible keeps the mask it has.
int MotorClipMonitor::LayerFor(const Platform::Ref<Platform::AvatarMask>& mask, int layerIndex) {
    if (!mask) return 0;
    Platform::AnimLayer& layer = _clipComponent->Layer(layerIndex);
    if (layer.weight() == 0.f) {
        layer.SetMask(mask);
        layer.StartFade(1.f, kLayerFade);
    }
    return layer.index();
}

AnimState* MotorClipMonitor::PlayAnimation(const Platform::ClipTransition& transition, float fadeTime,
                                           Platform::Ref<Platform::AvatarMask> mask, int layerIndex,
                                           std::function<void()> onEnd, bool stopMovementAnimation,
                                           bool stopOtherAnimations) {
    if (!transition.clip) {
        if (!_movementAnimationStopped) ResetLocomotionAnimation();
        return nullptr;
    }
    // Scheduled before the player is looked at, so onEnd still comes after the nominal length when
    // _clipComponent is empty and the method returns null.
    if (onEnd) {
        Platform::Sequence wait = Platform::Tw::Sequence();
        wait.AppendInterval(transition.MaximumDuration()).AppendCallback(std::move(onEnd));
    }
    PrepareLayers(stopMovementAnimation, stopOtherAnimations);
    AnimState* state = nullptr;
    if (_clipComponent) state = &_clipComponent->Play(transition, fadeTime, LayerFor(mask, layerIndex));
    _resetedToDefaultLocomotion = false;
    return state;
}

AnimState* MotorClipMonitor::PlayAnimation(const Platform::Ref<Platform::AnimationClip>& clip, float fadeTime,
                                           Platform::Ref<Platform::AvatarMask> mask, int layerIndex,
                                           bool stopMovementAnimation, bool stopOtherAnimations,
                                           std::function<void()> callback) {
    if (!clip) {
        if (!_movementAnimationStopped) ResetLocomotionAnimation();
        return nullptr;
    }
    PrepareLayers(stopMovementAnimation, stopOtherAnimations);
    AnimState* state = nullptr;
    if (_clipComponent) {
        // One layer value serves both calls below, so the callback lands on the state of the same
        // clip and layer that Play is given.
        const int layer = LayerFor(mask, layerIndex);
        if (callback) _clipComponent->StateFor(clip, layer).AddEndCallback(std::move(callback));
        state = &_clipComponent->Play(clip, fadeTime, layer);
    }
    _resetedToDefaultLocomotion = false;
    return state;
}

bool MotorClipMonitor::IsAnimationPlaying(const Platform::AnimationClip* clip, int layer) const {
    ClipPlayer* player = _clipComponent.Get();
    if (!clip || !player) return false;
    return player->IsPlaying(*clip, layer);
}

bool MotorClipMonitor::IsAnimationPlaying(const Platform::ClipTransition& transition, int layer) const {
    return IsAnimationPlaying(transition.clip.Get(), layer);
}

bool MotorClipMonitor::IsAnyAnimationPlaying(std::span<const Platform::ClipTransition> transitions,
                                             int layer) const {
    for (const Platform::ClipTransition& transition : transitions)
        if (IsAnimationPlaying(transition, layer)) return true;
    return false;
}

// Stopping a single layer leaves both flags alone: if the action had stopped locomotion, it stays
// stopped until a reset.
void MotorClipMonitor::StopActionAnimation(int layerIndex) {
    if (layerIndex == -1) {
        ResetLocomotionAnimation();
        return;
    }
    ClipPlayer* player = _clipComponent.Get();
    if (!player) return;
    Platform::AnimLayer& layer = player->Layer(layerIndex);
    layer.StartFade(0.f, kLayerFade);
    layer.Stop();
}

void MotorClipMonitor::LateUpdate() {
    Platform::CharacterMotor* motor = _characterController.Get();
    ClipPlayer* player = _clipComponent.Get();
    if (!motor || !player) return;

    const AnimState* current = player->CurrentState(0);
    // Landing resets only when the falling clip is the current one on layer 0, so an action clip
    // playing there is not cut off by touching the ground.
    const bool fallingPlays = current && _falling.clip && current->clip() == _falling.clip.Get();
    if (!motor->IsGrounded()) {
        // Starting the fall also sets _movementAnimationStopped, which ends this update at the
        // check below and keeps later airborne frames from starting the clip again.
        if (!fallingPlays && !_movementAnimationStopped)
            PlayAnimation(_falling, 0.1f, {}, 0, {}, true, false);
    } else if (fallingPlays) {
        // The reset clears the stop as well, so the blend resumes in this same frame.
        ResetLocomotionAnimation();
    }
    if (_movementAnimationStopped) return;

    // The blend plane is the character's own: local x (sideways) becomes the blend's x and local z
    // (forward) its y.
    const Vector3 local = motor->transform().InverseTransformDirection(motor->GetMovementDirection());
    _movementDirection = Vector3(local.x, local.z, 0.f);
    Vector2& parameter = player->Layer(0).StateFor(_locomotion).parameter;
    // The parameter is a reference into the mixer state and feeds its own next value, so a NaN
    // left in it would carry on from frame to frame.
    if (std::isnan(parameter.x) && std::isnan(parameter.y)) parameter = Vector2(0.f);
    // A frozen character has a maximum speed of 0: its blend target is rest, not 0/0.
    const float maxSpeed = motor->maxWalkSpeed;
    const float ratio = maxSpeed > 0.f ? motor->GetSpeed() / maxSpeed : 0.f;
    // Direction and length come from different sources: at speed 2 of a maximum 4, moving straight
    // ahead, the target is (0, 0.5).
    const Vector2 target =
        Platform::SafeNormalize(Vector2(_movementDirection.x, _movementDirection.y)) * ratio;
    // Limits the change per frame: a _blendSpeed of 4 and a 0.02 s frame allow 0.08, so going from
    // rest to 0.5 takes seven frames.
    parameter = Platform::MoveTowards(parameter, target, _blendSpeed * Platform::Time::deltaTime());
}

}  // namespace Korvane::Scripts::Characters
