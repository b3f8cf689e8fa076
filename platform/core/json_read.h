// Reading JSON that comes from files: every document the game and its tools read goes through Parse, and
// every number read from one goes through NumberFits before it becomes a C++ value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace Korvane::Platform::JsonRead {

// No real file nests this deep. Deeper documents are refused before they are built: copying, printing or
// comparing one recurses once per level, and a hostile file would overflow the stack.
inline constexpr int kMaxDepth = 256;

// True when no array or object in `text` nests deeper than `limit`. Counts brackets outside strings only,
// which is exact for well-formed JSON; malformed text fails the parse anyway.
bool WithinDepth(std::string_view text, int limit = kMaxDepth);

// The reason a text was refused, as one phrase ("nested deeper than 256 levels", the parser's message).
std::string DepthReason(int limit = kMaxDepth);

// The parsed document, or a discarded value with the reason in `error`. Never throws.
template <class J = nlohmann::json>
J Parse(std::string_view text, std::string* error = nullptr) {
    if (!WithinDepth(text)) {
        if (error != nullptr) *error = DepthReason();
        return J(J::value_t::discarded);
    }
    try {
        return J::parse(text);
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return J(J::value_t::discarded);
    }
}

// Converts a JSON number to T only when it fits: integers need an integral value inside T's range (an
// integral float such as 5.0 counts), floating types a finite value inside T's range. Anything else
// (another kind, 1e10 for an int, 1e39 for a float, a fraction for an int) leaves `out` alone and is false.
template <class T, class J>
bool NumberFits(const J& j, T& out) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_integral_v<T>) {
        if (j.is_number_unsigned()) {
            const auto v = j.template get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(v);
            return true;
        }
        if (j.is_number_integer()) {
            const auto v = j.template get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) return false;
            } else {
                if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
            }
            out = static_cast<T>(v);
            return true;
        }
        if (!j.is_number_float()) return false;
        const double v = j.template get<double>();
        // The bounds are powers of two, so both compare exactly as doubles; the upper one is exclusive.
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (!std::isfinite(v) || std::floor(v) != v || v < low || v >= high) return false;
        out = static_cast<T>(v);
        return true;
    } else {
        if (!j.is_number()) return false;
        const double v = j.template get<double>();
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(v);
        return true;
    }
}

// a + b, held at the 64-bit limits instead of overflowing: times read from files may sit at either limit.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSub(std::int64_t a, std::int64_t b);

}  // namespace Korvane::Platform::JsonRead
