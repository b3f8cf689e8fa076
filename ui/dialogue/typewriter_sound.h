// A short sound for each character a typewriter reveals, at a slightly random pitch.
#pragma once

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/text/typewriter.h"
#include "platform/ui/graphic.h"  // the Text a typewriter fills, complete for its designer fields
#include "toolkit/data_assets/audio_element.h"

namespace Korvane::Scripts::UI {

class TypewriterSound final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<TypewriterSound>& type);

    // Nothing for a character listed in `_ignoreCharacter`.
    void OnCharacterVisible(char character);

    Platform::Ref<Platform::Typewriter> _typewriter;
    Platform::Ref<Platform::AudioSource> _audioSource;
    Platform::Ref<DataAssets::AudioElement> _audioElement;
    float _pitchRandomValue = 0;
    std::string _ignoreCharacter;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::Ref<Platform::Typewriter> _listenedTypewriter;
    Platform::ListenerId _listener = 0;
};

}  // namespace Korvane::Scripts::UI
