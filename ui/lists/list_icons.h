// Where a list row takes an icon from. Rows show the catalogues' cached sprites; the one place a row asks for
// an icon, so a row can later hold its own share of it.
#pragma once

#include "platform/assets/sprite.h"
#include "platform/ui/graphic.h"

namespace Korvane::Scripts::UI::ListIcons {

inline void Show(Platform::Image* image, Platform::Sprite* sprite) {
    if (image != nullptr) image->sprite = Platform::Ref<Platform::Sprite>(sprite);
}

}  // namespace Korvane::Scripts::UI::ListIcons
