// The ready step of a scene that has no level or map manager yet: in its first frame it starts the scene's
// music through the sound manager (reset to the track's default volume, then a cross-fade) and raises
// HideSceneLoaderFader, as those managers do once their scene is ready.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/audio_element.h"

namespace Korvane::Scripts::Game {

class SceneMusic final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<SceneMusic>& type) {
        type.Field("_music", &SceneMusic::_music).Field("_hideSceneLoaderFader", &SceneMusic::_hideSceneLoaderFader);
    }

protected:
    void Start() override;

private:
    Platform::Ref<DataAssets::AudioElement> _music;
    bool _hideSceneLoaderFader = true;
};

}  // namespace Korvane::Scripts::Game
