// Small actions that record what the runtime calls on them, and a fixture that writes machines as content and
// runs them on fresh objects.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/signal.h"
#include "platform/fsm/fsm_action.h"
#include "platform/fsm/state_machine.h"
#include "platform/reflect/type_builder.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {

// Every lifecycle call of every RecordAction, as "label.Call", in call order.
inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

class RecordAction final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<RecordAction>& type) {
        type.Field("label", &RecordAction::label)
            .Field("sendOnEnter", &RecordAction::sendOnEnter)
            .Field("sendOnUpdate", &RecordAction::sendOnUpdate)
            .Field("finishOnEnter", &RecordAction::finishOnEnter)
            .Field("finishAfterUpdates", &RecordAction::finishAfterUpdates)
            .Field("fixedUpdate", &RecordAction::fixedUpdate)
            .Field("destroyOwner", &RecordAction::destroyOwner)
            .Field("throwOnUpdate", &RecordAction::throwOnUpdate);
    }

    std::string label = "?";
    Platform::FsmEvent sendOnEnter;
    Platform::FsmEvent sendOnUpdate;
    bool finishOnEnter = false;
    int finishAfterUpdates = -1;
    bool fixedUpdate = false;
    std::string destroyOwner;  // "", "deferred" or "immediate", on the first update
    bool throwOnUpdate = false;

protected:
    void OnPreprocess() override {
        Log("Preprocess");
        if (fixedUpdate) RequestFixedUpdate();
    }
    void OnEnter() override {
        Log("Enter");
        _updates = 0;
        SendEvent(sendOnEnter);
        if (finishOnEnter) Finish();
    }
    void OnUpdate() override {
        Log("Update");
        ++_updates;
        if (destroyOwner == "deferred") Platform::Object::Destroy(Owner().Get());
        if (destroyOwner == "immediate") Platform::Object::DestroyImmediate(Owner().Get());
        SendEvent(sendOnUpdate);
        if (_updates == finishAfterUpdates) Finish();
        if (throwOnUpdate) throw std::runtime_error("broken action");
    }
    void OnFixedUpdate() override { Log("FixedUpdate"); }
    void OnExit() override { Log("Exit"); }

private:
    void Log(const char* call) { CallLog().push_back(label + "." + call); }
    int _updates = 0;
};

// Holds one field of every kind, for None, bindings and type checks.
class FieldsAction final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<FieldsAction>& type) {
        type.Field("amount", &FieldsAction::amount)
            .Field("count", &FieldsAction::count)
            .Field("flag", &FieldsAction::flag)
            .Field("text", &FieldsAction::text)
            .Field("where", &FieldsAction::where)
            .Field("turn", &FieldsAction::turn)
            .Field("target", &FieldsAction::target)
            .Field("thing", &FieldsAction::thing)
            .Field("list", &FieldsAction::list)
            .Field("gameObject", &FieldsAction::gameObject)
            .Field("store", &FieldsAction::store)
            .Field("done", &FieldsAction::done);
    }

    Platform::FsmFloat amount = 1.5f;
    Platform::FsmInt count;
    Platform::FsmBool flag;
    Platform::FsmString text;
    Platform::FsmVector3 where;
    Platform::FsmQuaternion turn;
    Platform::FsmSceneObject target;
    Platform::FsmObject thing;
    Platform::FsmArray list;
    Platform::FsmOwnerDefault gameObject;
    Platform::FsmFloat store;
    Platform::FsmEvent done;
};

class Marker final : public Platform::Behaviour {};

// Looks up a Marker on its target at every update and records whether it found one.
class MarkerAction final : public Platform::ComponentAction<Marker> {
public:
    static void Reflect(Platform::TypeBuilder<MarkerAction>& type) { type.Field("gameObject", &MarkerAction::gameObject); }
    Platform::FsmOwnerDefault gameObject;
    std::vector<bool> found;
    Platform::Ref<Marker> Cached() const { return cachedComponent; }

protected:
    void OnUpdate() override { found.push_back(UpdateCache(gameObject.Resolve(Fsm()))); }
};

// A signal standing in for any bus a state subscribes to.
inline Platform::Signal<int>& TestBus() {
    static Platform::Signal<int> bus;
    return bus;
}

// At enter: a routine that counts frames and a subscription to the test bus, both owned by the visit.
class VisitResourcesAction final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<VisitResourcesAction>&) {}
    int frames = 0;
    int heard = 0;
    int cleanups = 0;
    Platform::RoutineHandle routine;

protected:
    void OnEnter() override {
        Platform::Ref<VisitResourcesAction> self{this};
        routine = StartRoutine(Count(self));
        Track(Platform::ScopedConnection(TestBus(), TestBus().Add([self](int) {
            if (self) ++self->heard;
        })));
        AtExit([self] {
            if (self) ++self->cleanups;
        });
    }

private:
    static Platform::Routine Count(Platform::Ref<VisitResourcesAction> self) {
        while (true) {
            co_await Platform::NextFrame{};
            if (!self) co_return;
            ++self->frames;
        }
    }
};

// Subscribes to the test bus at enter without handing the subscription to its visit, and sends "Back" from it:
// the shape of a late callback that outlives its state.
class LateSenderAction final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<LateSenderAction>&) {}

protected:
    void OnEnter() override {
        Platform::Ref<LateSenderAction> self{this};
        TestBus().Add([self](int) {
            if (self) self->SendEvent("Back");
        });
    }
};

KORVANE_REGISTER_FSM_ACTION(LateSenderAction, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(RecordAction, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(FieldsAction, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(MarkerAction, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(VisitResourcesAction, Platform::FsmAction);

class FsmTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        CallLog().clear();
        TestBus().Clear();
    }

    // Writes fsm/<name>.fsm.json with the given members after $id, $type and name.
    void WriteMachine(const std::string& name, const std::string& members) {
        Write("fsm/" + name + ".fsm.json", "{ \"$id\": \"fsm/" + name + "\", \"$type\": \"StateMachineAsset\", \"name\": \"" +
                                               name + "\", " + members + " }");
    }

    Platform::StateMachineAsset* Load(const std::string& name) {
        if (!Platform::Content::IsMounted()) Platform::Content::Mount(root);
        return dynamic_cast<Platform::StateMachineAsset*>(Platform::Content::LoadAsset("fsm/" + name));
    }

    // A new object running the machine, enabled at once (its updates start with the next frame).
    Platform::StateMachine& Run(const std::string& machine, bool restartOnEnable = true,
                                const std::string& objectName = "Enemy") {
        Platform::SceneObject* object = Platform::SceneObject::Create(objectName);
        object->SetActive(false);
        auto* fsm = object->AddComponent<Platform::StateMachine>();
        fsm->asset = Load(machine);
        fsm->restartOnEnable = restartOnEnable;
        object->SetActive(true);
        return *fsm;
    }

    // The log entries from the first one that starts with `from` on.
    static std::vector<std::string> LogSince(const std::string& from) {
        auto& log = CallLog();
        auto it = std::find(log.begin(), log.end(), from);
        return {it, log.end()};
    }
};

}  // namespace Korvane::Testing
