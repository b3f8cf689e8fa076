// The number texts the HUD bars share.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/selectable.h"

namespace Korvane::Scripts::UI::HudFormat {

// "{value}/{max}{suffix}" with both printed as plain numbers ("37.5", "100").
std::string Ratio(float value, float max, std::string_view suffix);
// Maximum first, so the value is clamped to the new bounds and not the old ones.
void SetBar(Platform::Slider* slider, float value, float max);

}  // namespace Korvane::Scripts::UI::HudFormat
