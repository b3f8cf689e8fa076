/*
 * Routes the idle start and the requests to idle or talk through one guarded call to the clip
 * player.
 */
#include "ui/dialogue/talking_head.h"

namespace Korvane::Scripts::UI {

void TalkingHead::Reflect(Platform::TypeBuilder<TalkingHead>& type) {
    type.Field("_clipComponent", &TalkingHead::_clipComponent)
        .Field("_idleAnimation", &TalkingHead::_idleAnimation)
        .Field("_talkAnimation", &TalkingHead::_talkAnimation)
        .Method("PlayIdleAnimation", &TalkingHead::PlayIdleAnimation)
        .Method("PlayTalkAnimation", &TalkingHead::PlayTalkAnimation);
}
KORVANE_REGISTER_COMPONENT(TalkingHead, Platform::Behaviour);

void TalkingHead::Start() { PlayIdleAnimation(); }

void TalkingHead::PlayIdleAnimation() { Play(_idleAnimation); }

void TalkingHead::PlayTalkAnimation() { Play(_talkAnimation); }

void TalkingHead::Play(const Platform::ClipTransition& transition) {
    Platform::ClipPlayer* player = _clipComponent.Get();
    // Without a player or a clip nothing is called, so whatever is playing is left alone and
    // either transition may stay unset.
    if (player == nullptr || !transition.clip) return;
    player->Play(transition);
}

}  // namespace Korvane::Scripts::UI
