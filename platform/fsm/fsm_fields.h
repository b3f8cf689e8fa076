// The field kinds of state-machine actions: a variable-or-literal value (FsmFloat ... FsmArray), the
// owner-default target and a machine event. Each reads itself from content; a binding `{"var": "Name"}` is
// checked against the machine's variables when the machine file loads and tied to the instance's variable when
// a machine makes its actions.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/fsm/fsm_variable.h"
#include "platform/reflect/field_io.h"
#include "platform/reflect/load_context.h"

namespace Korvane::Platform {

class StateMachine;

// What the field readers need from a machine: its variables. The machine file's check passes a null `out`
// (there is no instance yet); a machine making its actions passes its own variable.
class FsmLoadContext : public LoadContext {
public:
    // False, with the error reported, when there is no variable of that name or it has another kind.
    virtual bool Bind(std::string_view name, FsmVarType type, FsmVariableBase*& out) = 0;
    // An event name an action sends; a name no transition takes is worth a warning.
    virtual void CheckEvent(std::string_view /*name*/) {}
};

namespace FsmFieldDetail {
// {"var": "Name"} -> the name; false (and nothing reported) when the value is not a binding.
bool IsBinding(const Json& value);
// null or {"none": true}
bool IsNone(const Json& value);
// Reports the binding's own errors (a non-string name, no machine); true with the name when it is usable.
bool BindingName(const Json& value, LoadContext& context, std::string& name, FsmLoadContext*& fsm);
}  // namespace FsmFieldDetail

// A field that is unset (None), a literal, or bound to a machine variable.
template <class T>
class FsmVar {
public:
    using ValueType = T;

    FsmVar() = default;  // None
    template <class U>
        requires(std::constructible_from<T, U &&> && !std::same_as<std::remove_cvref_t<U>, FsmVar>)
    FsmVar(U&& value) : _value(std::forward<U>(value)), _mode(Mode::Literal) {}  // NOLINT: `FsmFloat speed = 10;`

    // Unset: neither a literal nor a binding. Actions test this for optional inputs and outputs.
    bool IsNone() const { return _mode == Mode::None; }
    bool IsBound() const { return _mode == Mode::Bound; }
    // The bound variable's name; empty for a literal or None.
    const std::string& VariableName() const { return _name; }
    // The literal, the bound variable's value, or the type's zero when None.
    const T& Value() const { return _variable != nullptr ? _variable->Value() : _value; }
    // Writes the literal or the bound variable; an unset output is not written (false).
    bool SetValue(T value) {
        if (_mode == Mode::None) return false;
        if (_mode == Mode::Bound) {
            if (_variable == nullptr) return false;
            _variable->SetValue(std::move(value));
            return true;
        }
        _value = std::move(value);
        return true;
    }
    // The bound variable itself (null for a literal or None, and while the machine file is only checked).
    FsmVariable<T>* Variable() const { return _variable; }

    bool ReadField(const Json& value, LoadContext& context) {
        if (FsmFieldDetail::IsNone(value)) {
            *this = FsmVar{};
            return true;
        }
        if (FsmFieldDetail::IsBinding(value)) {
            std::string name;
            FsmLoadContext* fsm = nullptr;
            if (!FsmFieldDetail::BindingName(value, context, name, fsm)) return false;
            FsmVariableBase* bound = nullptr;
            PointerScope at(context, "var");
            if (!fsm->Bind(name, FsmTypeOf<T>::kType, bound)) return false;
            _mode = Mode::Bound;
            _name = std::move(name);
            _variable = static_cast<FsmVariable<T>*>(bound);
            _value = FsmZero<T>();
            return true;
        }
        T literal = FsmZero<T>();
        bool ok;
        if constexpr (std::is_same_v<T, FsmArrayValue>) {
            ok = ReadFsmArray(value, literal, context);
        } else {
            ok = ReadValue(value, literal, context);
        }
        if (!ok) return false;
        _mode = Mode::Literal;
        _name.clear();
        _variable = nullptr;
        _value = std::move(literal);
        return true;
    }
    static std::string FieldTypeName() { return FsmTypeOf<T>::kFieldName; }

private:
    enum class Mode { None, Literal, Bound };
    T _value = FsmZero<T>();
    Mode _mode = Mode::None;
    std::string _name;
    FsmVariable<T>* _variable = nullptr;  // owned by the same machine as the action holding this field
};

using FsmFloat = FsmVar<float>;
using FsmInt = FsmVar<int>;
using FsmBool = FsmVar<bool>;
using FsmString = FsmVar<std::string>;
using FsmVector3 = FsmVar<Vector3>;
using FsmQuaternion = FsmVar<Quaternion>;
using FsmSceneObject = FsmVar<Ref<SceneObject>>;
using FsmObject = FsmVar<Ref<Object>>;
using FsmArray = FsmVar<FsmArrayValue>;

// The scene object an action works on: the machine's own object by default, or a scene-object value.
// Content: {"owner": true} (or null, or absent), or {"object": <scene-object field>}.
struct FsmOwnerDefault {
    bool useOwner = true;
    FsmSceneObject sceneObject;

    // Null when the named object is unset or gone.
    Ref<SceneObject> Resolve(const StateMachine& fsm) const;

    bool ReadField(const Json& value, LoadContext& context);
    static std::string FieldTypeName() { return "FsmOwnerDefault"; }
};

// A machine event by name; None when empty. Content: "EventName" or null.
struct FsmEvent {
    std::string name;

    FsmEvent() = default;
    FsmEvent(std::string eventName) : name(std::move(eventName)) {}  // NOLINT: `FsmEvent sendEvent = "Found";`
    FsmEvent(const char* eventName) : name(eventName) {}            // NOLINT
    bool IsNone() const { return name.empty(); }

    bool ReadField(const Json& value, LoadContext& context);
    static std::string FieldTypeName() { return "FsmEvent"; }
};

// Sent by the runtime when every action of the active state has finished.
inline constexpr std::string_view kFsmFinishedEvent = "FINISHED";

}  // namespace Korvane::Platform
