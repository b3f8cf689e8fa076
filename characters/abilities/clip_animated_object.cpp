/*
 * Plays a main clip at a randomised speed and, if there is something to time or watch, runs a
 * per-frame coroutine beside it. StartAnimation sends the main clip either through the character's
 * monitor or straight to the clip player, then launches Animate. Animate counts up to a drawn
 * wait, calls PlayExtraClip when it is reached, and destroys this component once the watched
 * character moves. Extra clips play on _clipComponent even when the main clip went through the
 * monitor.
 */
#include "characters/abilities/clip_animated_object.h"

#include <fmt/format.h>

#include "characters/main_character_controller.h"
#include "characters/motor_clip_monitor.h"
#include "platform/anim/clip_player.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/random/random.h"
#include "platform/time/time.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

using Platform::Ref;

void ClipAnimatedObject::Reflect(Platform::TypeBuilder<ClipAnimatedObject>& type) {
    type.Field("_clipComponent", &ClipAnimatedObject::_clipComponent)
        .Field("_playOnStart", &ClipAnimatedObject::_playOnStart)
        .Field("_animationSpeedRandomize", &ClipAnimatedObject::_animationSpeedRandomize)
        .Field("_mainAnimation", &ClipAnimatedObject::_mainAnimation)
        .Field("_randomAnimations", &ClipAnimatedObject::_randomAnimations)
        .Field("_minTimeBetweenRandomAnimations", &ClipAnimatedObject::_minTimeBetweenRandomAnimations)
        .Field("_maxTimeBetweenRandomAnimations", &ClipAnimatedObject::_maxTimeBetweenRandomAnimations)
        .Field("_playOnMotorClipMonitor", &ClipAnimatedObject::_playOnMotorClipMonitor)
        .Field("_characterController", &ClipAnimatedObject::_characterController)
        .Field("_clipMonitor", &ClipAnimatedObject::_clipMonitor)
        .Field("_avatarMask", &ClipAnimatedObject::_avatarMask)
        .Field("_destroyThisOnMovementChange", &ClipAnimatedObject::_destroyThisOnMovementChange)
        .Method("StartAnimation", &ClipAnimatedObject::StartAnimation);
}
KORVANE_REGISTER_COMPONENT(ClipAnimatedObject, Platform::Behaviour);

void ClipAnimatedObject::Start() {
    if (_playOnStart) StartAnimation();
}

void ClipAnimatedObject::StartAnimation() {
    const float speed = _mainAnimation.speed;
    // The drawn speed is stored in the transition itself, so the return to the main clip after an
    // extra clip uses it too. A speed of 1 with a spread of 0.2 gives a value between 0.8 and 1.2.
    _mainAnimation.speed =
        Platform::Random::Range(speed - _animationSpeedRandomize, speed + _animationSpeedRandomize);
    if (_playOnMotorClipMonitor) {
        if (Characters::MotorClipMonitor* monitor = _clipMonitor.Get()) {
            // The mask decides the layer: a masked pose goes on layer 1, an unmasked one on layer
            // 0.
            monitor->PlayAnimation(_mainAnimation, 0.f, _avatarMask, _avatarMask ? 1 : 0, {}, true, true);
        } else {
            Platform::Debug::LogError(
                fmt::format("[ClipAnimatedObject]: no clip monitor set on {0}", sceneObject().name()));
        }
    } else if (Platform::ClipPlayer* clips = _clipComponent.Get()) {
        clips->Play(_mainAnimation);
    } else {
        Platform::Debug::LogError(
            fmt::format("[ClipAnimatedObject]: no clip component set on {0}", sceneObject().name()));
    }
    // With neither extra clips nor movement to watch, no coroutine starts, and IsAnimating stays
    // false although the main clip plays.
    const bool watchesMovement = _playOnMotorClipMonitor && _destroyThisOnMovementChange;
    if (!_randomAnimations.empty() || watchesMovement) {
        // A repeated StartAnimation has to end the earlier loop first, or two loops would each
        // count waits and start extra clips.
        _routine.Stop();
        _routine = StartCoroutine(Animate(Ref<ClipAnimatedObject>(this)));
    }
}

float ClipAnimatedObject::DrawWait() const {
    return Platform::Random::Range(_minTimeBetweenRandomAnimations, _maxTimeBetweenRandomAnimations);
}

void ClipAnimatedObject::PlayExtraClip() {
    Platform::ClipPlayer* clips = _clipComponent.Get();
    if (clips == nullptr) return;
    // Needs a non-empty list, which Animate checks before calling. The index is used directly, so
    // this relies on the integer Range leaving out its upper bound: three clips must give 0, 1 or
    // 2.
    const int index = Platform::Random::Range(0, static_cast<int>(_randomAnimations.size()));
    Platform::AnimState& extra = clips->Play(_randomAnimations[static_cast<std::size_t>(index)]);
    // Identifies this particular run of the state, so the end callback can tell whether the state
    // has been started again since.
    const std::uint64_t playId = extra.playId();
    // The callback must remove itself, but its token exists only after AddEndCallback returns.
    // Sharing the token lets the lambda capture it first and have it filled in afterwards.
    auto token = std::make_shared<Platform::AnimEventToken>();
    *token = extra.AddEndCallback([self = Ref<ClipAnimatedObject>(this), state = &extra, playId, token] {
        // Done before the early return below, so a callback from an outdated run is removed as
        // well.
        state->RemoveEndCallback(*token);
        ClipAnimatedObject* object = self.Get();
        if (object == nullptr || state->playId() != playId) return;
        if (Platform::ClipPlayer* player = object->_clipComponent.Get())
            player->Play(object->_mainAnimation, 0.f, 0);
    });
}

Platform::Routine ClipAnimatedObject::Animate(Ref<ClipAnimatedObject> self) {
    float wait = self->DrawWait();
    float elapsed = 0;
    // The handle is resolved anew on each pass because the object may be destroyed while the
    // coroutine waits for the next frame.
    while (ClipAnimatedObject* object = self.Get()) {
        if (!object->_randomAnimations.empty()) {
            // Content was tuned with the physics step added once per frame, whatever the frame time.
            elapsed += Platform::Time::fixedDeltaTime();
            // Because of that fixed step, the wait is really a number of frames. A step of 0.02
            // and a wait of 1 take about 50 frames: some 0.8 seconds at 60 frames per second, 1.7
            // at 30.
            if (elapsed >= wait) {
                wait = object->DrawWait();
                object->PlayExtraClip();
                elapsed = 0;
            }
        }
        if (object->_playOnMotorClipMonitor && object->_destroyThisOnMovementChange) {
            const Characters::MainCharacterController* character = object->_characterController.Get();
            // Both horizontal components count: y stays 0 while walking, so x alone misses a walk along z.
            if (character != nullptr) {
                const Platform::Vector3 direction = character->GetMovementDirection();
                if (direction.x != 0.f || direction.z != 0.f) {
                    // The monitor belongs to the character and outlives this component, so it is
                    // reset before the Destroy; nothing here runs later to do it.
                    if (Characters::MotorClipMonitor* monitor = object->_clipMonitor.Get())
                        monitor->ResetLocomotionAnimation();
                    Platform::Object::Destroy(object);
                    co_return;
                }
            }
        }
        co_await Platform::NextFrame{};
    }
}

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
