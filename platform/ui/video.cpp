/*
 * Playback is bookkeeping only: Play stamps an unscaled start time, and isPlaying compares the
 * clock with it on each call.
 */
#include "platform/ui/video.h"

#include <algorithm>

#include "platform/time/time.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT(RawImage, Graphic);
KORVANE_REGISTER_COMPONENT(VideoPlayer, Behaviour);

std::unique_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth) {
    auto texture = std::make_unique<RenderTexture>();
    texture->_width = std::max(width, 0);
    texture->_height = std::max(height, 0);
    texture->_depth = std::max(depth, 0);
    texture->SetName("RenderTexture");
    return texture;
}

void VideoPlayer::Awake() {
    if (playOnAwake) Play();
}

void VideoPlayer::Play() {
    // A call while inactive or disabled is dropped, not deferred, and isn't counted.
    if (!isActiveAndEnabled()) return;
    _playing = true;
    _startedAt = Time::unscaledTime();
    ++_plays;
}

void VideoPlayer::Stop() {
    _playing = false;
}

bool VideoPlayer::isPlaying() const {
    if (!_playing || !isActiveAndEnabled()) return false;
    // Looping reports true even with no clip set.
    if (isLooping) return true;
    const VideoClip* c = clip.Get();
    // A 5 s clip started at 10 reads true at 14.9, false at 15; _playing stays set.
    return c != nullptr && Time::unscaledTime() - _startedAt < c->length();
}

}  // namespace Korvane::Platform
