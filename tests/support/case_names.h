// Readable names for the cases of parameterised tests, so ctest lists "Table/RoundToIntTest.Rounds/1_5_to_2"
// instead of a byte dump of the case struct.
//
//   INSTANTIATE_TEST_SUITE_P(Table, RoundToIntTest, testing::Values(...),
//                            CaseNames([](const RoundCase& c) { return CaseName(c.value, "to", c.expected); }));
//   INSTANTIATE_TEST_SUITE_P(Paths, PathTest, testing::Values("a/b", ...), ValueCaseNames());  // value itself
//
// Names keep letters, digits and '_' only (what GoogleTest accepts); each name is prefixed with the case's
// index when two cases could read alike after that.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Korvane::Testing {

namespace CaseNameDetail {

inline std::string Clean(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += ch;
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "x%02X", c);
            out += hex;
        } else if (out.empty() || out.back() != '_') {
            out += '_';
        }
    }
    return out;
}

// -2.5 reads minus2p5: the sign must survive cleaning, or -1 and 1 would name two cases alike.
inline std::string Number(std::string text) {
    for (char& c : text)
        if (c == '.') c = 'p';
    if (!text.empty() && text.front() == '-') text = "minus" + text.substr(1);
    return Clean(text);
}

template <class T>
std::string Part(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return "e" + std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return Number(std::to_string(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        char text[48];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return Number(text);  // 0.5 reads 0p5: a dot would become a separator
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        const std::string cleaned = Clean(std::string_view(value));
        return cleaned.empty() ? "empty" : cleaned;
    } else if constexpr (requires { value.has_value(); *value; }) {
        return value.has_value() ? Part(*value) : "none";
    } else if constexpr (requires { value.x; value.y; value.z; }) {
        return Part(value.x) + "_" + Part(value.y) + "_" + Part(value.z);
    } else {
        static_assert(!sizeof(T), "give CaseName a field it can print (number, text, enum, vector, optional)");
        return {};
    }
}

}  // namespace CaseNameDetail

// Joins the printed parts with '_': CaseName(1.5f, "to", 2) is "1p5_to_2".
template <class... Parts>
std::string CaseName(const Parts&... parts) {
    std::string out;
    ((out += (out.empty() ? "" : "_") + CaseNameDetail::Part(parts)), ...);
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "case" : out;
}

// A name generator from a function of the case. With `indexed`, the case's index leads the name, for tables
// whose cases may print alike.
template <class F>
auto CaseNames(F name, bool indexed = false) {
    return [name, indexed](const auto& info) {
        std::string text = CaseNameDetail::Clean(name(info.param));
        if (text.empty()) text = "case";
        return indexed ? std::to_string(info.index) + "_" + text : text;
    };
}

// For a case that carries its own `name`.
inline auto NamedCases() {
    return [](const auto& info) { return CaseNameDetail::Clean(std::string_view(info.param.name)); };
}

// For plain values (texts, numbers): the value itself, after the index, since two values can clean alike.
inline auto ValueCaseNames() {
    return [](const auto& info) { return std::to_string(info.index) + "_" + CaseNameDetail::Part(info.param); };
}

}  // namespace Korvane::Testing
