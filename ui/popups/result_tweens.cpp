/*
 * Builds the shared punch tween and forwards sounds to the sound manager; a null transform yields
 * an empty tween.
 */
#include "ui/popups/result_tweens.h"

#include "toolkit/utils/sound_manager.h"

namespace Korvane::Scripts::UI::ResultTweens {

using HelpfulScripts::Utils::SoundManager;

// The amount is relative, so 0.2 takes a scale of 1 to 1.2 on the first loop and the yoyo brings
// it back to 1 on the second.
Platform::Tween Punch(Platform::Transform* transform, float amount, float seconds) {
    if (transform == nullptr) return {};
    return Platform::Tw::Scale(Platform::Ref<Platform::Transform>(transform), Platform::Vector3{amount},
                               seconds)
        .SetRelative(true)
        .SetLoops(2, Platform::LoopType::Yoyo)
        .SetUpdate(true);
}

void PlaySound(DataAssets::AudioElement* element) {
    SoundManager* sound = SoundManager::Instance();
    if (sound != nullptr && element != nullptr) sound->PlaySoundEffect(element);
}

void PlaySound(DataAssets::AudioElement* element, float volume) {
    SoundManager* sound = SoundManager::Instance();
    if (sound != nullptr && element != nullptr) sound->PlaySoundEffect(element, volume);
}

}  // namespace Korvane::Scripts::UI::ResultTweens
