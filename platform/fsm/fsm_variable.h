// The typed variables of one state machine: what actions read and write through their bound fields, and what
// outside code reaches with StateMachine::FindVariable.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/value.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

class LoadContext;

// The kinds a machine variable may have; the content spelling is FsmVarTypeName.
enum class FsmVarType { Float, Int, Bool, String, Vector3, Quaternion, SceneObject, Object, Array };

const char* FsmVarTypeName(FsmVarType type);  // "float", "int", ..., "sceneObject", "object", "array"
bool TryParseFsmVarType(std::string_view name, FsmVarType& out);
std::string FsmVarTypeList();  // every content spelling, for error messages

using FsmArrayValue = std::vector<Value>;

// What a variable or an unset field reads: zero, and the identity rotation (a zero quaternion is no rotation).
template <class T>
T FsmZero() {
    if constexpr (std::is_same_v<T, Quaternion>) {
        return QuaternionIdentity();
    } else {
        return T{};
    }
}

// The C++ value type of each kind, and the name `korvane types` shows for a field of it.
template <class T>
struct FsmTypeOf;
#define KORVANE_FSM_TYPE(T, Kind, FieldName)                    \
    template <>                                                 \
    struct FsmTypeOf<T> {                                       \
        static constexpr FsmVarType kType = FsmVarType::Kind;   \
        static constexpr const char* kFieldName = FieldName;    \
    }
KORVANE_FSM_TYPE(float, Float, "FsmFloat");
KORVANE_FSM_TYPE(int, Int, "FsmInt");
KORVANE_FSM_TYPE(bool, Bool, "FsmBool");
KORVANE_FSM_TYPE(std::string, String, "FsmString");
KORVANE_FSM_TYPE(Vector3, Vector3, "FsmVector3");
KORVANE_FSM_TYPE(Quaternion, Quaternion, "FsmQuaternion");
KORVANE_FSM_TYPE(Ref<SceneObject>, SceneObject, "FsmSceneObject");
KORVANE_FSM_TYPE(Ref<Object>, Object, "FsmObject");
KORVANE_FSM_TYPE(FsmArrayValue, Array, "FsmArray");
#undef KORVANE_FSM_TYPE

// One variable. None means "holds no value yet" (declared without one, or set to None); its Value() then reads
// the type's zero.
class FsmVariableBase {
public:
    FsmVariableBase(std::string name, FsmVarType type) : _name(std::move(name)), _type(type) {}
    virtual ~FsmVariableBase() = default;
    FsmVariableBase(const FsmVariableBase&) = default;
    FsmVariableBase& operator=(const FsmVariableBase&) = delete;

    const std::string& Name() const { return _name; }
    FsmVarType Type() const { return _type; }
    bool IsNone() const { return _none; }
    virtual void SetNone() = 0;
    virtual std::unique_ptr<FsmVariableBase> Clone() const = 0;

protected:
    bool _none = true;

private:
    std::string _name;
    FsmVarType _type;
};

template <class T>
class FsmVariable final : public FsmVariableBase {
public:
    explicit FsmVariable(std::string name) : FsmVariableBase(std::move(name), FsmTypeOf<T>::kType) {}

    const T& Value() const { return _value; }
    void SetValue(T value) {
        _value = std::move(value);
        _none = false;
    }
    void SetNone() override {
        _value = FsmZero<T>();
        _none = true;
    }
    std::unique_ptr<FsmVariableBase> Clone() const override { return std::make_unique<FsmVariable>(*this); }

private:
    T _value = FsmZero<T>();
};

// Makes a variable of a kind, holding no value.
std::unique_ptr<FsmVariableBase> MakeFsmVariable(std::string name, FsmVarType type);
// Reads a literal of a variable's kind into it (a variable's initial value in content); false with the error.
bool ReadFsmVariableValue(const nlohmann::json& value, FsmVariableBase& variable, LoadContext& context);
// An array literal: null, bools, integers, numbers, strings, [x, y, z] and references, element by element.
bool ReadFsmArray(const nlohmann::json& value, FsmArrayValue& out, LoadContext& context);

}  // namespace Korvane::Platform
