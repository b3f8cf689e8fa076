// How bus arguments are described and carried. A chain's signature is a list of descriptors, one per
// parameter; a raise is checked against it before any handler runs. Types are canonicalised first, so a
// C++ literal cannot miss its chain by accident: text of any spelling travels as std::string, double as
// float, and a Ref<T> or T* of an engine class as T*.
#pragma once

#include <nlohmann/json.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

// One argument during a raise: the typed value, and for object references the object itself.
struct BusArg {
    const void* value = nullptr;
    Platform::Object* object = nullptr;
};

// One parameter type. Object references (engine classes) accept a raise of a derived class; every other
// type, text included, must match exactly.
struct BusType {
    std::type_index cpp;
    bool reference = false;
    bool text = false;
    bool root = false;  // Platform::Object itself
    std::string (*printName)() = nullptr;

    std::string Name() const { return printName(); }
};

// Whether a raise declared with `raised` may call a chain declared with `declared` (same place).
bool Accepts(const BusType& declared, const BusType& raised);
bool Accepts(std::span<const BusType* const> declared, std::span<const BusType* const> raised);
std::string DemangledShortName(const std::type_info& type);

namespace Detail {

template <class T>
struct ObjectTarget {
    using type = void;
};
template <class T>
struct ObjectTarget<Platform::Ref<T>> {
    using type = T;
};
template <class T>
    requires std::is_base_of_v<Platform::Object, T>
struct ObjectTarget<T*> {
    using type = T;
};

template <class P>
struct Canonical {
    using D = std::decay_t<P>;
    using Target = typename ObjectTarget<D>::type;
    using type = std::conditional_t<
        !std::is_void_v<Target>, std::remove_cv_t<Target>*,
        std::conditional_t<std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                               std::is_same_v<D, std::string_view>,
                           std::string, std::conditional_t<std::is_same_v<D, double>, float, D>>>;
};

}  // namespace Detail

template <class P>
using CanonicalT = typename Detail::Canonical<P>::type;

template <class C>
constexpr bool kIsObjectArg = std::is_pointer_v<C> && std::is_base_of_v<Platform::Object, std::remove_pointer_t<C>>;

template <class C>
std::string BusTypeName() {
    if constexpr (kIsObjectArg<C>) {
        using T = std::remove_pointer_t<C>;
        const Platform::TypeInfo* info = Platform::TypeRegistry::Find(typeid(T));
        if (info != nullptr && info->IsRegistered()) return info->name;
        if constexpr (std::is_same_v<T, Platform::Object>) return "object";
        return DemangledShortName(typeid(T));
    } else if constexpr (std::is_same_v<C, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<C, std::int32_t>) {
        return "int";
    } else if constexpr (std::is_same_v<C, float>) {
        return "float";
    } else if constexpr (std::is_same_v<C, std::string>) {
        return "string";
    } else {
        return DemangledShortName(typeid(C));
    }
}

// The descriptor of a canonical type: one per type for the process, so equality is pointer equality.
template <class C>
const BusType* BusTypeOf() {
    static const BusType type{typeid(C), kIsObjectArg<C> || std::is_same_v<C, std::string>,
                              std::is_same_v<C, std::string>,
                              std::is_same_v<C, Platform::Object*>, &BusTypeName<C>};
    return &type;
}

// Raise side: the canonical form of an argument (a reference to it when it already is canonical).
template <class A>
decltype(auto) Canonicalise(const A& a) {
    using C = CanonicalT<A>;
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<C, D>) {
        return (a);
    } else if constexpr (kIsObjectArg<C>) {
        if constexpr (std::is_pointer_v<D>) return const_cast<C>(a);
        else return static_cast<C>(a.Get());
    } else {
        return C(a);
    }
}

template <class C>
BusArg MakeBusArg(const C& value) {
    if constexpr (kIsObjectArg<C>) {
        return BusArg{&value, static_cast<Platform::Object*>(value)};
    } else {
        return BusArg{&value, nullptr};
    }
}

// A raised argument as the run trace shows it: numbers, text and truth values as they are, enumerations by
// number (content stores the numbers), engine objects by name and id, anything else by its kind.
template <class C>
nlohmann::json DescribeBusArg(const C& value) {
    if constexpr (std::is_same_v<C, bool> || std::is_arithmetic_v<C> || std::is_same_v<C, std::string>) {
        return value;
    } else if constexpr (std::is_enum_v<C>) {
        return static_cast<long long>(value);
    } else if constexpr (kIsObjectArg<C>) {
        const Platform::Object* object = static_cast<const Platform::Object*>(value);
        if (object == nullptr) return nullptr;
        return nlohmann::json{{"name", object->name()}, {"id", object->GetInstanceID()}};
    } else if constexpr (requires { value.x; value.y; value.z; }) {
        return nlohmann::json::array({value.x, value.y, value.z});
    } else if constexpr (requires { value.x; value.y; }) {
        return nlohmann::json::array({value.x, value.y});
    } else if constexpr (requires { value.r; value.g; value.b; value.a; }) {
        return nlohmann::json::array({value.r, value.g, value.b, value.a});
    } else {
        return "(value)";
    }
}

// Handler side: the parameter as the handler takes it. An object parameter receives the raised object
// (the chain check made sure it is of the parameter's class).
template <class P>
decltype(auto) FromBusArg(const BusArg& arg) {
    using C = CanonicalT<P>;
    using D = std::decay_t<P>;
    static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                  "bus handlers take their arguments by value or by const reference");
    if constexpr (kIsObjectArg<C>) {
        C typed = static_cast<C>(arg.object);
        if constexpr (std::is_pointer_v<D>) return typed;
        else return D(typed);
    } else {
        return *static_cast<const C*>(arg.value);
    }
}

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
