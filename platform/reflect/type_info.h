// The type registry: every class content names, by the name content uses, with its base, factory, execution
// order, designer fields and the methods scene events may call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace Korvane::Platform {

class LoadContext;
struct CloneMap;

using Json = nlohmann::json;

// Action: a step of a designer state machine, made by the machine from its file (never a component or asset).
enum class TypeKind { Object, SceneObject, Component, DataAsset, Asset, Record, Action };

// The argument kinds a callable method takes; a constant in content must match one of them.
enum class ArgKind { None, Bool, Int, Float, String, Object, Vector2, Vector3, Color, Dynamic };
const char* ArgKindName(ArgKind kind);

// One designer field. `self` is an Object* for object types and the record itself for records.
struct FieldDesc {
    std::string name;      // exactly as content writes it, underscores and misspellings included
    std::string typeName;  // for diagnostics: "float", "Ref<Transform>", "SceneEvent"
    std::function<void(void* self, const Json& value, LoadContext& context)> read;
    std::function<void(void* dst, const void* src)> copy;
    std::function<void(void* self, const CloneMap& map)> remap;  // references into a cloned subtree
};

struct MethodDesc {
    std::string name;
    std::vector<ArgKind> params;  // empty: no argument
    std::function<void(Object& self, std::span<const Value> args)> call;
    // The single argument's kind, None for no argument, Dynamic for two or more.
    ArgKind Arg() const { return params.empty() ? ArgKind::None : params.size() == 1 ? params[0] : ArgKind::Dynamic; }
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    TypeKind kind = TypeKind::Object;
    int executionOrder = 0;
    PerFrameCall perFrameCalls = PerFrameCall::All;  // for behaviours: the per-frame calls the class overrides
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Object>()> create;  // null for abstract or engine-made types
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;
    // A data asset whose file is more than a bag of fields (a state machine) reads the whole file itself.
    std::function<void(Object& self, const Json& file, LoadContext& context)> readFile;
    // A component's own check once content has set its fields (and a template's overrides): reports through
    // the context, which stands at the component. The nearest one up the base chain runs.
    std::function<void(const Object& self, LoadContext& context)> checkLoaded;
    bool provisional = false;  // a record named after its C++ type until its registration line runs

    bool IsRegistered() const { return !name.empty(); }
    bool IsA(const TypeInfo& other) const;  // itself or a base
    bool IsA(std::string_view typeName) const;
    const FieldDesc* FindField(std::string_view fieldName) const;  // own fields, then the bases'
    // Exact argument kinds first; an int constant may also reach a float parameter.
    const MethodDesc* FindMethod(std::string_view methodName, std::span<const ArgKind> args) const;
    bool HasMethod(std::string_view methodName) const;
    // A new instance with its type and (for behaviours) execution order set; null when not creatable.
    std::unique_ptr<Object> Create() const;
    // Every field of the chain, bases first.
    void ForEachField(const std::function<void(const FieldDesc&)>& visit) const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo& Of() {
        return Entry(typeid(T));
    }
    // "is class A derived from class B" by registered names; false when either is unknown.
    static bool IsDerived(std::string_view derived, std::string_view base);
    // The registered type of a live object: its own, else the built-in entry for its C++ class.
    static const TypeInfo* TypeOf(const Object& object);
    static std::vector<const TypeInfo*> All();

    // The entry for a C++ type, created empty on first mention so a derived class may register first.
    static TypeInfo& Entry(std::type_index type);
    // Gives an entry its name; a second registration under another class logs an error.
    static void Name(TypeInfo& info, std::string name);
};

// The content name of a C++ type for messages: its registered name, else "object".
template <class T>
std::string TypeNameOf() {
    const TypeInfo* info = TypeRegistry::Find(typeid(T));
    return info != nullptr && info->IsRegistered() ? info->name : std::string("object");
}

}  // namespace Korvane::Platform
