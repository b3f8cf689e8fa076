// Typed attribute values of item definitions and items: int, float, bool, text, or a reference to an engine
// object (a data asset such as the weapon's catalogue entry). Content writes each as a one-member object:
// {"Damage": {"float": 10}, "Info": {"object": {"$asset": "data/weapons/Pistol"}}}.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/core/ref.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Platform {

class LoadContext;

using AttributeValue = std::variant<int, float, bool, std::string, Ref<Object>>;
using AttributeMap = std::map<std::string, AttributeValue, std::less<>>;

namespace AttributeAccess {

template <class T>
struct IsRefType : std::false_type {};
template <class U>
struct IsRefType<Ref<U>> : std::true_type {
    using Target = U;
};

// Exact kind only: an int attribute never reads as a float, so a content typo shows up as the default.
template <class T>
bool TryGet(const AttributeMap& map, std::string_view name, T& out) {
    auto it = map.find(name);
    if (it == map.end()) return false;
    if constexpr (IsRefType<T>::value) {
        const auto* ref = std::get_if<Ref<Object>>(&it->second);
        if (ref == nullptr) return false;
        T narrowed = ref->template As<typename IsRefType<T>::Target>();
        if (!ref->IsEmpty() && !narrowed) return false;  // another type of object
        out = narrowed;
        return true;
    } else {
        static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                          std::is_same_v<T, std::string>,
                      "attributes are int, float, bool, std::string or Ref<T>");
        const auto* value = std::get_if<T>(&it->second);
        if (value == nullptr) return false;
        out = *value;
        return true;
    }
}

template <class T>
AttributeValue Box(const T& value) {
    if constexpr (IsRefType<T>::value) return AttributeValue(Ref<Object>(value.Get()));
    else return AttributeValue(value);
}

// Reads a content map of attributes into `out`; every bad entry is reported and skipped.
bool Read(const Json& value, AttributeMap& out, LoadContext& context);

}  // namespace AttributeAccess

}  // namespace Korvane::Platform
