// Reading designer values from JSON, copying them into a clone and remapping references inside a clone.
// Included by type_builder.h; the kinds a field may have are exactly the branches of ReadValue.
#pragma once

#include <array>
#include <concepts>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/core/component.h"
#include "platform/core/instantiate.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/math/math_types.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/method_binding.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Platform {

// Turns JSON written by designers into C++ values, picking the reader at compile time from the
// field's type, and gives the same fields the copy and remap steps that cloning needs. ReadValue
// is the hub: it hands leaf types to the non-template readers, calls itself for optionals and
// vector elements, and walks records through the read functions of their FieldDesc. Errors go to
// the LoadContext, whose path PointerScope extends for each array index and record key. CopyValue
// carries designer data into the clone, and RemapValue then works in place on the clone's values,
// so it must follow the copy.
template <class T>
class TypeBuilder;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSceneEvent : std::false_type {};
template <class... A>
struct IsSceneEvent<SceneEvent<A...>> : std::true_type {};

// A plain struct with `static void Reflect(TypeBuilder<R>&)`: a nested record inside a field.
template <class T>
concept ReflectedRecord = !std::is_base_of_v<Object, T> && requires(TypeBuilder<T>& b) { T::Reflect(b); };

// A value type of a module above this one that reads itself (the state machine's variable-or-literal fields):
// `bool ReadField(const Json&, LoadContext&)` and `static std::string FieldTypeName()`.
template <class T>
concept SelfReadingField = requires(T& t, const Json& j, LoadContext& c) {
    { t.ReadField(j, c) } -> std::same_as<bool>;
    { T::FieldTypeName() } -> std::convertible_to<std::string>;
};

// Declared ahead because ReadValue and RemapValue need a record's field table, while the
// definition needs TypeBuilder, whose header includes this one.
template <class R>
const TypeInfo& RecordType();  // type_builder.h

// ---- non-template readers (field_io.cpp); each reports its own error and returns false ----
std::string DescribeJson(const Json& value);  // short text of a value for messages
bool ReadBool(const Json& value, bool& out, LoadContext& context);
// ReadValue passes the target type's own limits as min and max, and its narrowing cast relies on a
// true result meaning that the number lies between them.
bool ReadInteger(const Json& value, long long& out, long long min, long long max, LoadContext& context);
bool ReadDouble(const Json& value, double& out, LoadContext& context);
bool ReadReal(const Json& value, float& out, LoadContext& context);  // finite and inside float's range
bool ReadReal(const Json& value, double& out, LoadContext& context);
bool ReadString(const Json& value, std::string& out, LoadContext& context);
bool ReadFloats(const Json& value, float* out, int count, int minCount, LoadContext& context);
bool ReadQuaternion(const Json& value, Quaternion& out, LoadContext& context);
bool ReadLayerMask(const Json& value, LayerMask& out, LoadContext& context);
bool ReadLocalizedString(const Json& value, LocalizedString& out, LoadContext& context);
bool ReadAssetReference(const Json& value, AssetReference& out, LoadContext& context);
// On success isName tells which output counts: name when it is true, number when it is false.
bool ReadEnumName(const Json& value, std::string& name, long long& number, bool& isName, LoadContext& context);
// The thing a reference names: a SceneObject for $obj, a Component for $comp, the asset for $asset; null for
// a null reference. False (with the error) when it can't be resolved.
bool ReadReference(const Json& value, Object*& out, LoadContext& context);
// Narrows a resolved reference to a type: a scene object stands for its first component of that type.
Object* NarrowReference(Object* target, const std::function<bool(const Object&)>& isWanted);

// One resolved persistent call of a scene event.
struct PersistentBinding {
    // Used by the callable itself; the event's PersistentCall holds a second copy, and the two
    // must be changed together.
    Ref<Object> target;
    std::string description;  // "Type.Method"
    // Takes the target by reference, so the null check has to happen before the call.
    std::function<void(Object&, std::span<const Value>)> call;
    // The arguments passed when dynamic is false; the event's own arguments are then ignored.
    std::vector<Value> constant;
    bool dynamic = false;
};
// Returns nothing, so a caller can't tell from the result whether some call was rejected; it just
// gets whatever ended up in out.
void ReadPersistentCalls(const Json& value, std::span<const ArgKind> eventArgs, std::vector<PersistentBinding>& out,
                         LoadContext& context);

// The callable stored in a SceneEvent; a named type so a clone can find and re-target it.
template <class... A>
struct PersistentInvoker {
    PersistentBinding binding;
    void operator()(A... a) const {
        // Fetched on each raise rather than once at load, and a null target turns the call into a
        // no-op.
        Object* target = binding.target.Get();
        if (target == nullptr) return;
        if (binding.dynamic) {
            // The span points into this local array, so the called function must not keep it after
            // returning.
            const std::array<Value, sizeof...(A)> args{ToValue(a)...};
            binding.call(*target, std::span<const Value>(args.data(), args.size()));
        } else {
            binding.call(*target, binding.constant);
        }
    }
};

template <class T>
bool ReadValue(const Json& value, T& out, LoadContext& context);

// A null reference is a valid value that clears out and returns true. An unresolved or wrongly
// typed one returns false and leaves out untouched.
template <class T>
bool ReadRef(const Json& value, Ref<T>& out, LoadContext& context) {
    Object* target = nullptr;
    if (!ReadReference(value, target, context)) return false;
    if (target == nullptr) {
        out = Ref<T>{};
        return true;
    }
    Object* narrowed = NarrowReference(target, [](const Object& o) {
        // Every object is an Object: asking dynamic_cast would compare a reference's address with null.
        if constexpr (std::is_same_v<T, Object>) {
            (void)o;
            return true;
        } else {
            return dynamic_cast<const T*>(&o) != nullptr;
        }
    });
    if (narrowed == nullptr) {
        context.Error(DescribeJson(value) + " is not a " + TypeNameOf<T>());
        return false;
    }
    // The static_cast relies on NarrowReference returning only an object that passed the test
    // above.
    out = Ref<T>(static_cast<T*>(narrowed));
    return true;
}

// Returns true whatever the content held, so a bad call in the list doesn't make the caller
// discard the others.
template <class... A>
bool ReadSceneEvent(const Json& value, SceneEvent<A...>& out, LoadContext& context) {
    // The event's signature as kinds, for matching methods against it: SceneEvent<int, bool> gives
    // {Int, Bool}.
    static constexpr std::array<ArgKind, sizeof...(A)> kArgs{ArgKindOf<A>()...};
    std::vector<PersistentBinding> calls;
    ReadPersistentCalls(value, kArgs, calls, context);
    // The event may arrive holding the calls of the field's current value; clearing makes the
    // content replace them instead of adding to them.
    out.ClearPersistentCalls();
    for (PersistentBinding& b : calls) {
        typename SceneEvent<A...>::PersistentCall call;
        // Target and description are copied before b is moved into the invoker below; after that
        // move b must not be read.
        call.target = b.target;
        call.description = b.description;
        call.call = PersistentInvoker<A...>{std::move(b)};
        out.AddPersistentCall(std::move(call));
    }
    return true;
}

// The order of the branches matters: bool is also an integral type, so it has to be caught first.
// Except for records, which keep the members that content doesn't mention, a successful read
// replaces the old value. After a failure out may be partly changed, as with vectors, so a caller
// that wants the old value back must read into a copy, as TypeBuilder::Field does.
template <class T>
bool ReadValue(const Json& value, T& out, LoadContext& context) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(value, out, context);
    } else if constexpr (std::is_enum_v<T>) {
        std::string name;
        long long number = 0;
        bool isName = false;
        if (!ReadEnumName(value, name, number, isName, context)) return false;
        if (!isName) {
            out = static_cast<T>(number);
            return true;
        }
        // An enum without a name table accepts only numbers; a name given for it falls through to
        // the error.
        if constexpr (NamedEnum<T>) {
            if (TryParse(name, out)) return true;
        }
        context.Error("no member named " + DescribeJson(value));
        return false;
    } else if constexpr (std::is_integral_v<T>) {
        long long number = 0;
        constexpr auto kMax = std::numeric_limits<T>::max();
        // ReadInteger takes its bounds as long long, which can't hold the top of a 64-bit unsigned
        // type. For that type the limit becomes 9223372036854775807, while an 8-bit unsigned type
        // keeps 255. Comparing as unsigned long long avoids a signed overflow in the test itself.
        constexpr long long kClampedMax = static_cast<unsigned long long>(kMax) > static_cast<unsigned long long>(
                                                                                  std::numeric_limits<long long>::max())
                                              ? std::numeric_limits<long long>::max()
                                              : static_cast<long long>(kMax);
        if (!ReadInteger(value, number, static_cast<long long>(std::numeric_limits<T>::min()), kClampedMax, context))
            return false;
        out = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        return ReadReal(value, out, context);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(value, out, context);
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
        // The component count comes from the size, so these types must hold nothing but floats: 12
        // bytes give 3. Passing n as both count and minimum leaves no component optional.
        constexpr int n = static_cast<int>(sizeof(T) / sizeof(float));
        float v[4] = {0, 0, 0, 0};
        if (!ReadFloats(value, v, n, n, context)) return false;
        for (int i = 0; i < n; ++i) out[i] = v[i];
        return true;
    } else if constexpr (std::is_same_v<T, Color>) {
        // The minimum count is 3, so [1, 0.5, 0] is enough, and the preset 1 serves as alpha.
        float v[4] = {0, 0, 0, 1};
        if (!ReadFloats(value, v, 4, 3, context)) return false;
        out = Color(v[0], v[1], v[2], v[3]);
        return true;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return ReadQuaternion(value, out, context);
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        return ReadLayerMask(value, out, context);
    } else if constexpr (std::is_same_v<T, LocalizedString>) {
        return ReadLocalizedString(value, out, context);
    } else if constexpr (std::is_same_v<T, AssetReference>) {
        return ReadAssetReference(value, out, context);
    } else if constexpr (IsRef<T>::value) {
        return ReadRef(value, out, context);
    } else if constexpr (IsSceneEvent<T>::value) {
        return ReadSceneEvent(value, out, context);
    } else if constexpr (IsOptional<T>::value) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        // Starts from the type's defaults, not from what the optional held, and replaces out only
        // after a successful read.
        typename T::value_type inner{};
        if (!ReadValue(value, inner, context)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (IsVector<T>::value) {
        // Content replaces the whole list, so old elements never survive; null means an empty
        // list.
        out.clear();
        if (value.is_null()) return true;
        if (!value.is_array()) {
            context.Error("expected an array, got " + DescribeJson(value));
            return false;
        }
        // A failed element doesn't stop the loop, so one load reports every bad element. If
        // element 1 of 3 fails, slots 0 and 2 are filled, slot 1 stays at its default and the
        // result is false.
        bool ok = true;
        out.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            PointerScope at(context, i);
            // Read into a local because an element of std::vector<bool> is a proxy that can't bind
            // to T&.
            typename T::value_type element{};
            if (ReadValue(value[i], element, context)) {
                out[i] = std::move(element);
            } else {
                ok = false;
            }
        }
        return ok;
    } else if constexpr (SelfReadingField<T>) {
        return out.ReadField(value, context);
    } else if constexpr (ReflectedRecord<T>) {
        if (!value.is_object()) {
            context.Error("expected an object, got " + DescribeJson(value));
            return false;
        }
        // Only keys present in the JSON are visited, so members that content leaves out keep the
        // value out came with.
        const TypeInfo& info = RecordType<T>();
        for (auto it = value.begin(); it != value.end(); ++it) {
            PointerScope at(context, it.key());
            const FieldDesc* field = info.FindField(it.key());
            if (field == nullptr) {
                context.Warning("unknown field " + DescribeJson(it.key()) + " of " + info.name);
                continue;
            }
            // The read function returns nothing: a bad member reports its own error and keeps its
            // old value, while its siblings are still read and the record counts as read.
            field->read(&out, it.value(), context);
        }
        return true;
    } else {
        // The condition depends on T, so it fires only when a field of an unsupported type is
        // instantiated, not whenever the header is included.
        static_assert(sizeof(T) == 0, "this type can't be a designer field");
        return false;
    }
}

// Persistent calls aimed inside the cloned subtree follow it to the clone.
template <class... A>
void RemapSceneEvent(SceneEvent<A...>& event, const CloneMap& map) {
    // The calls are taken out before the event is cleared, then put back one by one in the same
    // order with their new targets.
    auto calls = event.PersistentCalls();
    event.ClearPersistentCalls();
    for (auto& call : calls) {
        // target() gives null when the callable is of another type. For an invoker, the reference
        // inside the binding is the one actually called, so changing call.target alone would leave
        // the clone calling the original object.
        if (const auto* invoker = call.call.template target<PersistentInvoker<A...>>()) {
            PersistentInvoker<A...> moved = *invoker;
            moved.binding.target = map.Remap(moved.binding.target);
            call.target = moved.binding.target;
            call.call = std::move(moved);
        } else {
            // The inside of any other callable can't be reached, so only the target recorded
            // beside it is remapped.
            call.target = map.Remap(call.target);
        }
        event.AddPersistentCall(std::move(call));
    }
}

// A clone gets the designer data; a scene event's run-time listeners stay with the original.
template <class T>
void CopyValue(T& dst, const T& src) {
    if constexpr (IsSceneEvent<T>::value) {
        // Drops calls the destination already holds, so they don't run beside the copied ones. The
        // two events must be different objects, or this would empty the source.
        dst.ClearPersistentCalls();
        for (const auto& call : src.PersistentCalls()) dst.AddPersistentCall(call);
    } else {
        dst = src;
    }
}

// Descends through containers and records until it reaches references and scene events; other
// values are left as they are.
template <class T>
void RemapValue(T& value, const CloneMap& map) {
    if constexpr (IsRef<T>::value) {
        value = map.Remap(value);
    } else if constexpr (IsVector<T>::value) {
        // Elements of std::vector<bool> are proxies that auto& can't bind to, and they hold no
        // references anyway.
        if constexpr (!std::is_same_v<T, std::vector<bool>>)
            for (auto& element : value) RemapValue(element, map);
    } else if constexpr (IsOptional<T>::value) {
        if (value) RemapValue(*value, map);
    } else if constexpr (IsSceneEvent<T>::value) {
        RemapSceneEvent(value, map);
    } else if constexpr (ReflectedRecord<T>) {
        // Each field's remap function calls back into RemapValue for its member, so records nested
        // to any depth are covered.
        RecordType<T>().ForEachField([&](const FieldDesc& f) { f.remap(&value, map); });
    }
}

}  // namespace Korvane::Platform
