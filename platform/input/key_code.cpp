/*
 * Translates between key codes and their names by scanning one table expanded from the header's
 * key list, so a key added there becomes known in both directions.
 */
#include "platform/input/key_code.h"

#include <array>
#include <utility>

namespace Korvane::Platform {

namespace {
constexpr std::array kKeyNames = {
#define KORVANE_KEY_ENTRY(name, value) std::pair<KeyCode, std::string_view>{KeyCode::name, #name},
    KORVANE_KEY_CODES(KORVANE_KEY_ENTRY)
#undef KORVANE_KEY_ENTRY
};
}  // namespace

std::string ToString(KeyCode key) {
    for (const auto& [code, name] : kKeyNames)
        if (code == key) return std::string(name);
    // The number 300 has no entry and yields "300", which TryParseKeyCode does not accept back.
    return std::to_string(static_cast<int>(key));
}

std::optional<KeyCode> TryParseKeyCode(std::string_view name) {
    for (const auto& [code, text] : kKeyNames)
        if (text == name) return code;
    return std::nullopt;
}

}  // namespace Korvane::Platform
