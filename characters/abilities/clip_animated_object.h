// A looping main clip with a randomised speed and, now and then, a random extra clip; on a character it can
// play through the character's animation front and remove itself once the character starts to move (idle
// poses of non-player characters). It sits with the characters because it drives their animation front.
#pragma once

#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {
class ClipPlayer;
}

namespace Korvane::Scripts::Characters {
class MainCharacterController;
class MotorClipMonitor;
}  // namespace Korvane::Scripts::Characters

namespace Korvane::Scripts::HelpfulScripts::Utils {

class ClipAnimatedObject final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<ClipAnimatedObject>& type);

    void StartAnimation();
    bool IsAnimating() const { return _routine.IsRunning(); }

    Platform::Ref<Platform::ClipPlayer> _clipComponent;
    bool _playOnStart = false;
    float _animationSpeedRandomize = 0;
    Platform::ClipTransition _mainAnimation;
    std::vector<Platform::ClipTransition> _randomAnimations;
    float _minTimeBetweenRandomAnimations = 0;
    float _maxTimeBetweenRandomAnimations = 0;
    bool _playOnMotorClipMonitor = false;
    Platform::Ref<Characters::MainCharacterController> _characterController;
    Platform::Ref<Characters::MotorClipMonitor> _clipMonitor;
    Platform::Ref<Platform::AvatarMask> _avatarMask;
    bool _destroyThisOnMovementChange = false;

protected:
    void Start() override;

private:
    static Platform::Routine Animate(Platform::Ref<ClipAnimatedObject> self);
    float DrawWait() const;
    void PlayExtraClip();

    Platform::RoutineHandle _routine;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
