/*
 * Reads the action fields that need more than a plain literal: variable bindings, the target of an
 * action and event names. The FsmFieldDetail helpers serve FsmVar::ReadField, which tests for
 * None, then for a binding, and only then asks BindingName for the name and the machine context.
 * Problems are reported to the LoadContext, with PointerScope marking the member being read.
 */
#include "platform/fsm/fsm_fields.h"

#include "platform/fsm/state_machine.h"

namespace Korvane::Platform {

namespace FsmFieldDetail {

// Extra members still count as a binding, so {"var": "Speed", "x": 1} reaches BindingName and gets
// its error there instead of being read as a literal.
bool IsBinding(const Json& value) { return value.is_object() && value.contains("var"); }

bool IsNone(const Json& value) {
    return value.is_null() || (value.is_object() && value.size() == 1 && value.contains("none") &&
                               value["none"].is_boolean() && value["none"].get<bool>());
}

bool BindingName(const Json& value, LoadContext& context, std::string& name, FsmLoadContext*& fsm) {
    if (value.size() != 1) {
        context.Error("a binding is {\"var\": \"Name\"} alone, got " + DescribeJson(value));
        return false;
    }
    PointerScope at(context, "var");
    if (!value["var"].is_string() || value["var"].get<std::string>().empty()) {
        context.Error("expected a variable name, got " + DescribeJson(value["var"]));
        return false;
    }
    fsm = dynamic_cast<FsmLoadContext*>(&context);
    if (fsm == nullptr) {
        context.Error("a variable binding is only possible inside a state machine");
        return false;
    }
    name = value["var"].get<std::string>();
    return true;
}

}  // namespace FsmFieldDetail

Ref<SceneObject> FsmOwnerDefault::Resolve(const StateMachine& fsm) const {
    if (useOwner) return Ref<SceneObject>(&fsm.sceneObject());
    if (sceneObject.IsNone()) return {};
    return sceneObject.Value();
}

bool FsmOwnerDefault::ReadField(const Json& value, LoadContext& context) {
    if (value.is_null()) {
        *this = FsmOwnerDefault{};
        return true;
    }
    if (!value.is_object()) {
        context.Error("expected {\"owner\": true} or {\"object\": ...}, got " + DescribeJson(value));
        return false;
    }
    // Filled aside and moved over *this only on success, so a bad member leaves the old target in
    // place.
    FsmOwnerDefault parsed;
    bool ok = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        PointerScope at(context, it.key());
        if (it.key() == "owner") {
            // The read stands left of && so that it still runs, and reports, after an earlier
            // member has failed.
            ok = ReadBool(it.value(), parsed.useOwner, context) && ok;
        } else if (it.key() == "object") {
            parsed.useOwner = false;
            ok = parsed.sceneObject.ReadField(it.value(), context) && ok;
        } else {
            context.Error("unknown member " + DescribeJson(it.key()) + " of an owner-default target");
            ok = false;
        }
    }
    // Json iterates its members in key order, so "object" clears useOwner before "owner" is read:
    // owner true beside an object ends up true here and is refused, while owner false beside an
    // object passes.
    if (value.contains("owner") && value.contains("object") && parsed.useOwner) {
        PointerScope at(context, "object");
        context.Error("an owner-default target is either the owner or an object, not both");
        return false;
    }
    if (!ok) return false;
    *this = std::move(parsed);
    return true;
}

bool FsmEvent::ReadField(const Json& value, LoadContext& context) {
    if (value.is_null()) {
        name.clear();
        return true;
    }
    if (!value.is_string()) {
        context.Error("expected an event name, got " + DescribeJson(value));
        return false;
    }
    name = value.get<std::string>();
    if (auto* fsm = dynamic_cast<FsmLoadContext*>(&context); fsm != nullptr && !name.empty()) fsm->CheckEvent(name);
    return true;
}

}  // namespace Korvane::Platform
