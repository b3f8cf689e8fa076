// Video on the interface, headless: textures are sizes, a raw image shows one, and the video player records
// which clip it plays into which target. Nothing is decoded or drawn.
#pragma once

#include <memory>

#include "platform/assets/video_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"

namespace Korvane::Platform {

class Texture : public Object {
public:
    int width() const { return _width; }
    int height() const { return _height; }

protected:
    int _width = 0;
    int _height = 0;
};

// A texture something draws into. Its maker owns it; handles to it read null once it is gone.
class RenderTexture final : public Texture {
public:
    static std::unique_ptr<RenderTexture> Create(int width, int height, int depth);
    int depth() const { return _depth; }

private:
    int _depth = 0;
};

class RawImage final : public Graphic {
public:
    Ref<Texture> texture;
};

class VideoPlayer final : public Behaviour {
public:
    Ref<VideoClip> clip;
    Ref<RenderTexture> targetTexture;
    bool isLooping = true;
    bool playOnAwake = false;

    void Play();
    void Stop();
    // Playing from Play to Stop, while its object is active; a clip that is not looping ends after its length
    // of playing time.
    bool isPlaying() const;
    int playCount() const { return _plays; }

    static void Reflect(TypeBuilder<VideoPlayer>& type) {
        type.Field("clip", &VideoPlayer::clip)
            .Field("isLooping", &VideoPlayer::isLooping)
            .Field("playOnAwake", &VideoPlayer::playOnAwake)
            .Method("Play", &VideoPlayer::Play)
            .Method("Stop", &VideoPlayer::Stop);
    }

protected:
    void Awake() override;
    void OnDisable() override { _playing = false; }

private:
    bool _playing = false;
    double _startedAt = 0;
    int _plays = 0;
};

}  // namespace Korvane::Platform
