/*
 * Makes machine variables from a kind chosen at run time and fills them from JSON. FsmVarType
 * drives it: a content name is parsed to a kind, MakeFsmVariable picks the matching
 * FsmVariable<T>, and ReadFsmVariableValue later switches on the stored kind to get back to the
 * same T. Arrays have their own reader, which FsmVar fields use as well, because each element
 * picks its Value alternative from its JSON type.
 */
#include "platform/fsm/fsm_variable.h"

#include <array>

#include "platform/reflect/field_io.h"

namespace Korvane::Platform {

namespace {
// Indexed by the enumerator's value in both directions, so the order must match FsmVarType: Bool
// is 2 and kTypeNames[2] is "bool". A new kind needs its name at the same place.
constexpr std::array<const char*, 9> kTypeNames = {"float",      "int",         "bool",   "string", "vector3",
                                                   "quaternion", "sceneObject", "object", "array"};

template <class T>
bool ReadInto(const Json& value, FsmVariableBase& variable, LoadContext& context) {
    // Parsed into a local first: on failure the variable keeps its old value and its None flag,
    // and on success SetValue clears that flag. The static_cast below is valid only because the
    // caller picks T from variable.Type().
    T parsed = FsmZero<T>();
    bool ok;
    if constexpr (std::is_same_v<T, FsmArrayValue>) {
        ok = ReadFsmArray(value, parsed, context);
    } else {
        ok = ReadValue(value, parsed, context);
    }
    if (ok) static_cast<FsmVariable<T>&>(variable).SetValue(std::move(parsed));
    return ok;
}
}  // namespace

const char* FsmVarTypeName(FsmVarType type) { return kTypeNames[static_cast<std::size_t>(type)]; }

// The match is exact, including case, and out is left untouched when no name fits.
bool TryParseFsmVarType(std::string_view name, FsmVarType& out) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        if (name == kTypeNames[i]) {
            out = static_cast<FsmVarType>(i);
            return true;
        }
    }
    return false;
}

std::string FsmVarTypeList() {
    std::string list;
    for (const char* name : kTypeNames) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

std::unique_ptr<FsmVariableBase> MakeFsmVariable(std::string name, FsmVarType type) {
    switch (type) {
        case FsmVarType::Float: return std::make_unique<FsmVariable<float>>(std::move(name));
        case FsmVarType::Int: return std::make_unique<FsmVariable<int>>(std::move(name));
        case FsmVarType::Bool: return std::make_unique<FsmVariable<bool>>(std::move(name));
        case FsmVarType::String: return std::make_unique<FsmVariable<std::string>>(std::move(name));
        case FsmVarType::Vector3: return std::make_unique<FsmVariable<Vector3>>(std::move(name));
        case FsmVarType::Quaternion: return std::make_unique<FsmVariable<Quaternion>>(std::move(name));
        case FsmVarType::SceneObject: return std::make_unique<FsmVariable<Ref<SceneObject>>>(std::move(name));
        case FsmVarType::Object: return std::make_unique<FsmVariable<Ref<Object>>>(std::move(name));
        case FsmVarType::Array: return std::make_unique<FsmVariable<FsmArrayValue>>(std::move(name));
    }
    // Reached only by a value outside the enumerators.
    return nullptr;
}

bool ReadFsmVariableValue(const Json& value, FsmVariableBase& variable, LoadContext& context) {
    // Handled before the switch so that null means None for every kind; an array variable would
    // otherwise get an empty array and count as holding a value.
    if (value.is_null()) {
        variable.SetNone();
        return true;
    }
    switch (variable.Type()) {
        case FsmVarType::Float: return ReadInto<float>(value, variable, context);
        case FsmVarType::Int: return ReadInto<int>(value, variable, context);
        case FsmVarType::Bool: return ReadInto<bool>(value, variable, context);
        case FsmVarType::String: return ReadInto<std::string>(value, variable, context);
        case FsmVarType::Vector3: return ReadInto<Vector3>(value, variable, context);
        case FsmVarType::Quaternion: return ReadInto<Quaternion>(value, variable, context);
        case FsmVarType::SceneObject: return ReadInto<Ref<SceneObject>>(value, variable, context);
        case FsmVarType::Object: return ReadInto<Ref<Object>>(value, variable, context);
        case FsmVarType::Array: return ReadInto<FsmArrayValue>(value, variable, context);
    }
    return false;
}

// A bad element is reported and skipped while the rest are still read, so after a false return out
// holds only the good elements, with their positions shifted. Callers here parse into a local and
// drop it on failure.
bool ReadFsmArray(const Json& value, FsmArrayValue& out, LoadContext& context) {
    out.clear();
    if (value.is_null()) return true;
    if (!value.is_array()) {
        context.Error("expected an array, got " + DescribeJson(value));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        PointerScope at(context, i);
        const Json& element = value[i];
        if (element.is_null()) {
            out.emplace_back(std::monostate{});
        } else if (element.is_boolean()) {
            out.emplace_back(element.get<bool>());
        } else if (element.is_number_integer()) {
            long long number = 0;
            if (ReadInteger(element, number, INT32_MIN, INT32_MAX, context)) {
                out.emplace_back(static_cast<std::int32_t>(number));
            } else {
                ok = false;
            }
        } else if (element.is_number()) {
            // Stored as float, not double, since readers of a Value tell the two kinds apart.
            out.emplace_back(element.get<float>());
        } else if (element.is_string()) {
            out.emplace_back(element.get<std::string>());
        } else if (element.is_array()) {
            // A nested array is read as a Vector3, so an array cannot hold further lists.
            Vector3 v{0.f};
            if (ReadValue(element, v, context)) {
                out.emplace_back(v);
            } else {
                ok = false;
            }
        } else {
            // JSON objects end up here and are read as references.
            Object* target = nullptr;
            if (ReadReference(element, target, context)) {
                out.emplace_back(Ref<Object>(target));
            } else {
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace Korvane::Platform
