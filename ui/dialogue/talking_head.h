// An animated head shown beside a dialogue: idle from its start, talking on request.
#pragma once

#include "platform/anim/animation_clip.h"
#include "platform/anim/clip_player.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::UI {

class TalkingHead final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<TalkingHead>& type);

    void PlayIdleAnimation();
    void PlayTalkAnimation();

    Platform::Ref<Platform::ClipPlayer> _clipComponent;
    Platform::ClipTransition _idleAnimation;
    Platform::ClipTransition _talkAnimation;

protected:
    void Start() override;

private:
    void Play(const Platform::ClipTransition& transition);
};

}  // namespace Korvane::Scripts::UI
