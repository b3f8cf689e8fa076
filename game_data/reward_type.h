// The kinds of reward as a flag set. The numbers are stored: dungeon levels in content and the RewardTypeID
// column of the daily-rewards table use them.
#pragma once

#include <cstdint>

#include "platform/reflect/enum_table.h"

namespace Korvane::Scripts::DataAssets {

#define KORVANE_REWARD_TYPE(X) X(SoftCurrency, 1) X(HardCurrency, 2) X(Hero, 4) X(Weapon, 8)
KORVANE_ENUM(RewardType, std::int32_t, KORVANE_REWARD_TYPE)

constexpr RewardType operator|(RewardType a, RewardType b) {
    return static_cast<RewardType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr RewardType operator&(RewardType a, RewardType b) {
    return static_cast<RewardType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(RewardType set, RewardType flag) { return (set & flag) == flag; }

}  // namespace Korvane::Scripts::DataAssets
