// The audio classes content names, registered with their designer fields.
#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

KORVANE_REGISTER_ASSET(AudioClip, Object);
KORVANE_REGISTER_COMPONENT(AudioSource, Behaviour);
KORVANE_REGISTER_COMPONENT(AudioListener, Behaviour);

}  // namespace Korvane::Platform
