// Registration of a class with the type registry. Next to the class:
//
//   static void Reflect(Platform::TypeBuilder<LevelManager>& type) {
//       type.Field("_levelCompleteDelay", &LevelManager::_levelCompleteDelay)
//           .Method("ShowLevelCompleted", &LevelManager::ShowLevelCompleted)
//           .ExecutionOrder(-100);
//   }
//
// and at namespace scope in the .cpp: KORVANE_REGISTER_COMPONENT(LevelManager, Platform::Behaviour);
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/reflect/field_io.h"
#include "platform/reflect/method_binding.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Platform {

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    // A designer field by the exact name content writes. The member may belong to a base of T.
    template <class C, class F>
    TypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
        FieldDesc desc;
        desc.name = std::move(name);
        desc.typeName = FieldTypeName<F>();
        desc.read = [member](void* self, const Json& value, LoadContext& context) {
            F parsed = Self(self)->*member;  // a failed read keeps the default
            if (ReadValue(value, parsed, context)) Self(self)->*member = std::move(parsed);
        };
        desc.copy = [member](void* dst, const void* src) {
            CopyValue(Self(dst)->*member, Self(const_cast<void*>(src))->*member);
        };
        desc.remap = [member](void* self, const CloneMap& map) { RemapValue(Self(self)->*member, map); };
        _info.fields.push_back(std::move(desc));
        return *this;
    }

    // A designer field behind an accessor pair (engine state such as Behaviour.enabled).
    template <class C, class G, class S>
    TypeBuilder& Property(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
        static_assert(std::is_base_of_v<C, T>, "the property must belong to the class or a base");
        using F = std::remove_cvref_t<G>;
        FieldDesc desc;
        desc.name = std::move(name);
        desc.typeName = FieldTypeName<F>();
        desc.read = [getter, setter](void* self, const Json& value, LoadContext& context) {
            F parsed = (Self(self)->*getter)();
            if (ReadValue(value, parsed, context)) (Self(self)->*setter)(std::move(parsed));
        };
        desc.copy = [getter, setter](void* dst, const void* src) {
            (Self(dst)->*setter)((Self(const_cast<void*>(src))->*getter)());
        };
        desc.remap = [](void*, const CloneMap&) {};
        _info.fields.push_back(std::move(desc));
        return *this;
    }

    // A method scene events and clip events may call; one name may be registered with several signatures.
    template <class R, class C, class... P>
    TypeBuilder& Method(std::string name, R (C::*method)(P...)) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the class or a base");
        _info.methods.push_back(MakeMethod<T, C, R (C::*)(P...), P...>(std::move(name), method));
        return *this;
    }
    template <class R, class C, class... P>
    TypeBuilder& Method(std::string name, R (C::*method)(P...) const) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the class or a base");
        _info.methods.push_back(MakeMethod<T, C, R (C::*)(P...) const, P...>(std::move(name), method));
        return *this;
    }

    // The asset reads its whole file through this member instead of the field walk.
    TypeBuilder& ReadsWholeFile(void (T::*read)(const Json& file, LoadContext& context)) {
        _info.readFile = [read](Object& self, const Json& file, LoadContext& context) {
            (static_cast<T&>(self).*read)(file, context);
        };
        return *this;
    }

    // Checks a loaded component (parts it cannot work without); `korvane validate` reports what it finds.
    TypeBuilder& ChecksWhenLoaded(void (T::*check)(LoadContext& context) const) {
        _info.checkLoaded = [check](const Object& self, LoadContext& context) {
            (static_cast<const T&>(self).*check)(context);
        };
        return *this;
    }

    // Ordering of creation steps, start passes and per-frame calls against other types (-500 ... 0 ...).
    TypeBuilder& ExecutionOrder(int order) {
        _info.executionOrder = order;
        return *this;
    }

    TypeInfo& Info() { return _info; }

private:
    static T* Self(void* p) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(static_cast<Object*>(p));
        } else {
            return static_cast<T*>(p);
        }
    }

    template <class F>
    static std::string FieldTypeName() {
        if constexpr (IsRef<F>::value) return "Ref<" + TypeNameOf<typename IsRef<F>::Target>() + ">";
        else if constexpr (IsSceneEvent<F>::value) return "SceneEvent";
        else if constexpr (IsOptional<F>::value) return "optional array";
        else if constexpr (IsVector<F>::value) return "array";
        else if constexpr (std::is_same_v<F, bool>) return "bool";
        else if constexpr (std::is_enum_v<F>) return "enum";
        else if constexpr (std::is_integral_v<F>) return "int";
        else if constexpr (std::is_floating_point_v<F>) return "float";
        else if constexpr (std::is_same_v<F, std::string>) return "string";
        else if constexpr (SelfReadingField<F>) return F::FieldTypeName();
        else return "value";
    }

    TypeInfo& _info;
};

namespace Detail {
// Throws nothing; logs a clash of names. Returns true so it can initialise a static.
template <class T, class Base>
bool RegisterType(std::string_view qualifiedName, TypeKind kind) {
    static_assert(std::is_same_v<Base, void> || std::is_base_of_v<Base, T>, "Base must be a base of the class");
    TypeInfo& info = TypeRegistry::Entry(typeid(T));
    const std::size_t colon = qualifiedName.rfind(':');
    std::string name(colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1));
    if (info.IsRegistered()) {
        // A record first met as a field carries a provisional name until its registration line runs.
        if (info.provisional && kind == TypeKind::Record && name != typeid(T).name()) {
            TypeRegistry::Name(info, std::move(name));
            info.provisional = false;
        }
        return true;
    }
    TypeRegistry::Name(info, std::move(name));
    info.provisional = qualifiedName == typeid(T).name();
    info.kind = kind;
    if constexpr (!std::is_same_v<Base, void>) info.base = &TypeRegistry::Entry(typeid(Base));
    info.executionOrder = ExecutionOrderOf<T>();
    if constexpr (std::is_base_of_v<Behaviour, T>) info.perFrameCalls = Behaviour::PerFrameCallsOf<T>();
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
    }
    if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
        TypeBuilder<T> builder(info);
        T::Reflect(builder);
    }
    return true;
}
}  // namespace Detail

// Records register on first use too, so a nested record needs no registration line of its own.
template <class R>
const TypeInfo& RecordType() {
    static const bool registered = Detail::RegisterType<R, void>(typeid(R).name(), TypeKind::Record);
    (void)registered;
    return TypeRegistry::Of<R>();
}

}  // namespace Korvane::Platform

#define KORVANE_REFLECT_CONCAT_(a, b) a##b
#define KORVANE_REFLECT_CONCAT(a, b) KORVANE_REFLECT_CONCAT_(a, b)
#define KORVANE_REGISTER_TYPE_(T, Base, Name, Kind)                                                          \
    [[maybe_unused]] static const bool KORVANE_REFLECT_CONCAT(korvaneRegistered_, __LINE__) =              \
        ::Korvane::Platform::Detail::RegisterType<T, Base>(Name, Kind)

// Content creates these by name ("LevelManager"); the name is the class name without its namespace.
#define KORVANE_REGISTER_COMPONENT(T, Base) KORVANE_REGISTER_TYPE_(T, Base, #T, ::Korvane::Platform::TypeKind::Component)
#define KORVANE_REGISTER_DATA_ASSET(T, Base) KORVANE_REGISTER_TYPE_(T, Base, #T, ::Korvane::Platform::TypeKind::DataAsset)
// Media and other loader-made assets (AudioClip, Sprite ...).
#define KORVANE_REGISTER_ASSET(T, Base) KORVANE_REGISTER_TYPE_(T, Base, #T, ::Korvane::Platform::TypeKind::Asset)
// A state-machine action; content names it in a machine's action list.
#define KORVANE_REGISTER_FSM_ACTION(T, Base) KORVANE_REGISTER_TYPE_(T, Base, #T, ::Korvane::Platform::TypeKind::Action)
#define KORVANE_REGISTER_RECORD(T) KORVANE_REGISTER_TYPE_(T, void, #T, ::Korvane::Platform::TypeKind::Record)
// Closed generics and aliases need their content name spelled out: ("VariableInt").
#define KORVANE_REGISTER_COMPONENT_AS(T, Base, Name) \
    KORVANE_REGISTER_TYPE_(T, Base, Name, ::Korvane::Platform::TypeKind::Component)
#define KORVANE_REGISTER_DATA_ASSET_AS(T, Base, Name) \
    KORVANE_REGISTER_TYPE_(T, Base, Name, ::Korvane::Platform::TypeKind::DataAsset)
