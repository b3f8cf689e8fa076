/*
 * Joins a value and its maximum into one text and pushes such a pair into a slider.
 */
#include "ui/hud/hud_format.h"

#include "platform/math/mathf.h"

namespace Korvane::Scripts::UI::HudFormat {

// Ratio(38, 100, " HP") gives "38/100 HP"; the suffix brings its own space.
std::string Ratio(float value, float max, std::string_view suffix) {
    std::string text = Platform::FormatShortest(value);
    text += '/';
    text += Platform::FormatShortest(max);
    text += suffix;
    return text;
}

void SetBar(Platform::Slider* slider, float value, float max) {
    if (slider == nullptr) return;
    slider->SetMaxValue(max);
    slider->SetValue(value);
}

}  // namespace Korvane::Scripts::UI::HudFormat
