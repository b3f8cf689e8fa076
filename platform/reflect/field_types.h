// Value types that only exist because content names them: layer masks and localized-string keys.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane::Platform {

// Bit i set = layer i. Content writes an array of layer names or the integer mask.
struct LayerMask {
    std::int32_t value = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

// A key into a string table; the string-table service looks the text up. An empty table means the default one.
struct LocalizedString {
    std::string table;
    std::string entry;
    bool IsEmpty() const { return entry.empty(); }
    friend bool operator==(const LocalizedString&, const LocalizedString&) = default;
};

}  // namespace Korvane::Platform
