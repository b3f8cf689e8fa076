// The small motions and sounds the level result popups share: a punch of a row or a text, and a tick sound.
// Every one runs on real time, since those popups are shown while game time stands still.
#pragma once

#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "toolkit/data_assets/audio_element.h"

namespace Korvane::Scripts::UI::ResultTweens {

inline constexpr float kRowPunch = 0.2f;
inline constexpr float kRowPunchSeconds = 0.25f;

// The scale grows by `amount` and comes back: two yoyo loops, unscaled.
Platform::Tween Punch(Platform::Transform* transform, float amount, float seconds);
// At the element's default volume; nothing without a sound manager or an element.
void PlaySound(DataAssets::AudioElement* element);
void PlaySound(DataAssets::AudioElement* element, float volume);

}  // namespace Korvane::Scripts::UI::ResultTweens
