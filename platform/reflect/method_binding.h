// Argument kinds and Value conversions for methods called by name from content.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/ref.h"
#include "platform/core/value.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Platform {

// Lets methods with ordinary C++ signatures be called with type-erased Value arguments. ArgKindOf
// maps a parameter type to a kind at compile time, ToValue packs an argument by that kind and
// FromValue unpacks it on the receiving side. MakeMethod wraps a member pointer in a MethodDesc,
// whose call goes through CallWith to check the object and the argument count before converting
// arguments by position.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

// References and const are stripped first, so const std::string& is a String. The bool test must
// precede the integral one, which would also accept it. Types that match nothing become Dynamic,
// which FromValue rejects at compile time.
template <class P>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_same_v<D, Vector2>) return ArgKind::Vector2;
    else if constexpr (std::is_same_v<D, Vector3>) return ArgKind::Vector3;
    else if constexpr (std::is_same_v<D, Color>) return ArgKind::Color;
    else if constexpr (IsRef<D>::value) return ArgKind::Object;
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>)
        return ArgKind::Object;
    else return ArgKind::Dynamic;
}

// A Ref and a raw object pointer share the Object kind but are unwrapped differently, so the Ref
// test comes first. Constness of a pointed-to object is dropped, because the Value holds a plain
// Ref<Object>.
template <class P>
Value ToValue(const P& value) {
    using D = std::remove_cvref_t<P>;
    constexpr ArgKind kind = ArgKindOf<D>();
    if constexpr (kind == ArgKind::Bool) return Value{value};
    else if constexpr (kind == ArgKind::Int) {
        // A 64-bit integer keeps its width; smaller integers, and enums of any size, travel as
        // 32-bit.
        if constexpr (sizeof(D) > 4 && !std::is_enum_v<D>) return Value{static_cast<std::int64_t>(value)};
        else return Value{static_cast<std::int32_t>(value)};
    } else if constexpr (kind == ArgKind::Float) return Value{static_cast<float>(value)};
    else if constexpr (kind == ArgKind::String) return Value{std::string(value)};
    else if constexpr (kind == ArgKind::Vector2 || kind == ArgKind::Vector3 || kind == ArgKind::Color) return Value{value};
    else if constexpr (IsRef<D>::value) return Value{Ref<Object>(value.Get())};
    else if constexpr (kind == ArgKind::Object) return Value{Ref<Object>(const_cast<Object*>(static_cast<const Object*>(value)))};
    else return Value{};  // not expressible: methods never take it
}

namespace Detail {
double NumberOf(const Value& value);
std::string StringOf(const Value& value);
Object* ObjectOf(const Value& value);
}  // namespace Detail

// Tolerant of int/float mixes; a wrong kind yields the parameter's default.
template <class P>
std::remove_cvref_t<P> FromValue(const Value& value) {
    using D = std::remove_cvref_t<P>;
    constexpr ArgKind kind = ArgKindOf<D>();
    // Stops the build when a method with such a parameter is registered, rather than failing when
    // content calls it.
    static_assert(kind != ArgKind::Dynamic, "this parameter type can't be called from content");
    if constexpr (kind == ArgKind::Bool) {
        const bool* b = std::get_if<bool>(&value);
        // Only a stored bool counts; a number yields false.
        return b != nullptr && *b;
    } else if constexpr (kind == ArgKind::Int || kind == ArgKind::Float) {
        return static_cast<D>(Detail::NumberOf(value));
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        const std::string* s = std::get_if<std::string>(&value);
        // The view borrows the string inside the Value, so it is valid only while that argument
        // lives.
        return s != nullptr ? std::string_view(*s) : std::string_view();
    } else if constexpr (kind == ArgKind::String) {
        return Detail::StringOf(value);
    } else if constexpr (kind == ArgKind::Vector2 || kind == ArgKind::Vector3 || kind == ArgKind::Color) {
        const D* v = std::get_if<D>(&value);
        return v != nullptr ? *v : D{};
    } else if constexpr (IsRef<D>::value) {
        // An object of another type becomes an empty reference here, and a null pointer in the
        // branch below, so called methods must expect null.
        return D(dynamic_cast<typename IsRef<D>::Target*>(Detail::ObjectOf(value)));
    } else {
        return dynamic_cast<D>(Detail::ObjectOf(value));
    }
}

namespace Detail {
// Does nothing when the object isn't a T or there are too few arguments. Surplus ones are ignored:
// a method with one parameter given two arguments uses args[0]. T is the registered class and C
// the one declaring the method, possibly a base of T.
template <class T, class C, class M, class... P, std::size_t... I>
void CallWith(Object& self, M method, std::span<const Value> args, std::index_sequence<I...>) {
    auto* typed = dynamic_cast<T*>(&self);
    if (typed == nullptr || args.size() < sizeof...(P)) return;
    (static_cast<C&>(*typed).*method)(FromValue<P>(args[I])...);
}
}  // namespace Detail

// M is the full member pointer type, which lets const and non-const methods share this code.
template <class T, class C, class M, class... P>
MethodDesc MakeMethod(std::string name, M method) {
    MethodDesc desc;
    desc.name = std::move(name);
    desc.params = {ArgKindOf<P>()...};
    // Captures the member pointer by value, so the descriptor depends on nothing from the
    // registration call.
    desc.call = [method](Object& self, std::span<const Value> args) {
        Detail::CallWith<T, C, M, P...>(self, method, args, std::index_sequence_for<P...>{});
    };
    return desc;
}

}  // namespace Korvane::Platform
