// The animation front of every character: a 2D locomotion blend that follows the motor, a falling clip while
// airborne, and action clips for the controller, the abilities and the state machines on masked layers.
//
// End callbacks of transition plays are timed: they fire once after the transition's nominal length, whether
// or not the clip still plays. A caller that must tell its own play from a later one compares the returned
// state's playId() in its callback.
#pragma once

#include <functional>
#include <span>

#include "platform/anim/animation_clip.h"
#include "platform/anim/clip_player.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class CharacterMotor;
}

namespace Korvane::Scripts::Characters {

class MotorClipMonitor final : public Platform::Behaviour {
public:
    static constexpr float kLayerFade = 0.2f;

    static void Reflect(Platform::TypeBuilder<MotorClipMonitor>& type);

    Platform::Vector2 MovementParameter() const;

    // Returns the state that plays, or null when the transition has no clip (locomotion comes back unless an
    // action clip stopped it, and onEnd is not called).
    Platform::AnimState* PlayAnimation(const Platform::ClipTransition& transition, float fadeTime,
                                       Platform::Ref<Platform::AvatarMask> mask, int layerIndex,
                                       std::function<void()> onEnd, bool stopMovementAnimation,
                                       bool stopOtherAnimations);
    // A raw clip: the callback is the end event of the clip's own state (it fires when the clip reaches its
    // end).
    Platform::AnimState* PlayAnimation(const Platform::Ref<Platform::AnimationClip>& clip, float fadeTime,
                                       Platform::Ref<Platform::AvatarMask> mask, int layerIndex,
                                       bool stopMovementAnimation, bool stopOtherAnimations,
                                       std::function<void()> callback);
    void ResetLocomotionAnimation();
    bool IsAnimationPlaying(const Platform::AnimationClip* clip, int layer) const;
    bool IsAnimationPlaying(const Platform::ClipTransition& transition, int layer) const;
    bool IsAnyAnimationPlaying(std::span<const Platform::ClipTransition> transitions, int layer) const;
    // -1 goes back to locomotion; any other layer fades out and stops.
    void StopActionAnimation(int layerIndex);

    bool IsMovementAnimationStopped() const { return _movementAnimationStopped; }

    Platform::Ref<Platform::ClipPlayer> _clipComponent;
    Platform::Ref<Platform::CharacterMotor> _characterController;
    Platform::MixerTransition2D _locomotion;
    Platform::ClipTransition _falling;
    float _blendSpeed = 4.f;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    // Steps shared by both play forms before the clip starts.
    void PrepareLayers(bool stopMovementAnimation, bool stopOtherAnimations);
    int LayerFor(const Platform::Ref<Platform::AvatarMask>& mask, int layerIndex);

    Platform::Vector3 _movementDirection{0.f};
    bool _resetedToDefaultLocomotion = false;
    bool _movementAnimationStopped = false;
};

}  // namespace Korvane::Scripts::Characters
