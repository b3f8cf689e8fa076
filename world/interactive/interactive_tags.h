// The tag names the interactive objects classify bodies by (the tag registry's names).
#pragma once

namespace Korvane::Scripts::World {

inline constexpr const char* kCharacterTag = "CharacterTag";
inline constexpr const char* kKickableTag = "KickableTag";
inline constexpr const char* kDamagableTag = "DamagableTag";
inline constexpr const char* kAlliesTag = "AlliesTag";
inline constexpr const char* kEnemiesTag = "EnemiesTag";

}  // namespace Korvane::Scripts::World
