// Enum name tables from one list per enum. The numbers are explicit because content and save files store them.
//
//   #define POPUP_NAMES(X) X(None, 0) X(MissionPopup, 1) X(ShopPopup, 7)
//   KORVANE_ENUM(PopupNames, int, POPUP_NAMES)
//
// declares `enum class PopupNames : int` and its table; Platform::ToString, TryParse, IsDefined and Values
// find the table by argument-dependent lookup, so the enum may live in any namespace.
#pragma once

#include <charconv>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Korvane::Platform {

template <class E>
struct EnumMember {
    E value;
    std::string_view name;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { KorvaneEnumMembers(e) } -> std::convertible_to<std::span<const EnumMember<E>>>;
};

template <NamedEnum E>
std::span<const EnumMember<E>> EnumMembers() {
    return KorvaneEnumMembers(E{});
}

// The member's name, or the number for a value no member has.
template <NamedEnum E>
std::string ToString(E value) {
    for (const auto& m : EnumMembers<E>())
        if (m.value == value) return std::string(m.name);
    return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
}

template <NamedEnum E>
bool IsDefined(E value) {
    for (const auto& m : EnumMembers<E>())
        if (m.value == value) return true;
    return false;
}

// A member name (exact case) or a number; any number is accepted, defined or not.
template <NamedEnum E>
bool TryParse(std::string_view text, E& out) {
    for (const auto& m : EnumMembers<E>())
        if (m.name == text) {
            out = m.value;
            return true;
        }
    long long number = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (ec != std::errc() || ptr != end || text.empty()) return false;
    out = static_cast<E>(static_cast<std::underlying_type_t<E>>(number));
    return true;
}

}  // namespace Korvane::Platform

#define KORVANE_ENUM_DECLARE_MEMBER_(Member, number) Member = number,
#define KORVANE_ENUM_TABLE_ENTRY_(Member, number) ::Korvane::Platform::EnumMember<KorvaneEnumType_>{KorvaneEnumType_::Member, #Member},

// The table of an enum declared elsewhere (same list shape).
#define KORVANE_ENUM_NAMES(Name, LIST)                                                                 \
    [[maybe_unused]] inline std::span<const ::Korvane::Platform::EnumMember<Name>> KorvaneEnumMembers(Name) { \
        using KorvaneEnumType_ = Name;                                                                 \
        static constexpr ::Korvane::Platform::EnumMember<Name> kMembers[] = {LIST(KORVANE_ENUM_TABLE_ENTRY_)}; \
        return kMembers;                                                                               \
    }

#define KORVANE_ENUM(Name, Underlying, LIST)                  \
    enum class Name : Underlying { LIST(KORVANE_ENUM_DECLARE_MEMBER_) }; \
    KORVANE_ENUM_NAMES(Name, LIST)
