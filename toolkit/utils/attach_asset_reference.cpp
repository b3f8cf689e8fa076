/*
 * Registers the audio component with the platform; its behaviour is defined inline in the header.
 */
#include "toolkit/utils/attach_asset_reference.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

KORVANE_REGISTER_COMPONENT(AttachAssetReferenceAudioClipToAudioSource, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
