// One frame of state-machine updates (200 machines, one state of 5 updating actions each) against a plain loop
// of the same virtual calls on the same actions.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ratio.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/fsm/state_machine.h"
#include "platform/reflect/type_builder.h"

using namespace Korvane::Platform;

namespace {

// Boots an engine with 200 machines sharing one asset, then times their update phase against a
// bare loop over the same actions. World gathers the action pointers while it builds the machines,
// and both sides of the ratio make 200 x 5 = 1000 OnUpdate calls. The machines hold the actions,
// so the pointers are good only until World's destructor shuts the engine down.
constexpr int kMachines = 200;
constexpr int kActionsPerState = 5;

// Not final, so neither loop can see through the virtual call.
class TickAction : public FsmAction {
public:
    static void Reflect(TypeBuilder<TickAction>&) {}
    std::uint64_t ticks = 0;
    // Passing the counter to DoNotOptimize keeps the increment from being dropped, and so small a
    // body leaves mostly call overhead to measure.
    void OnUpdate() override { benchmark::DoNotOptimize(++ticks); }
};

nlohmann::json MachineFile() {
    nlohmann::json actions = nlohmann::json::array();
    for (int i = 0; i < kActionsPerState; ++i) actions.push_back({{"type", "TickAction"}});
    return {{"$id", "fsm/Bench"},
            {"$type", "StateMachineAsset"},
            {"name", "Bench"},
            {"start", "Run"},
            {"states", {{{"name", "Run"}, {"actions", actions}}}}};
}

struct World {
    std::vector<TickAction*> actions;
    World() {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        StateMachineAsset& asset = StateMachineAsset::FromJson(MachineFile(), "fsm/Bench.fsm.json");
        for (int i = 0; i < kMachines; ++i) {
            SceneObject* object = SceneObject::Create("Enemy");
            // Inactive while the machine is added and given its asset, so that activation finds
            // the asset already set.
            object->SetActive(false);
            auto* fsm = object->AddComponent<StateMachine>();
            fsm->asset = Ref<StateMachineAsset>(&asset);
            object->SetActive(true);
            // The unchecked cast holds because MachineFile lists nothing but TickAction; another
            // action type there would break it.
            for (const auto& action : fsm->ActionsOf(0)) actions.push_back(static_cast<TickAction*>(action.get()));
        }
        Engine::Current().TimeData().fixedDeltaTime = 0;
        Engine::Current().RunFrame(1.f / 60);  // every machine has started
    }
    ~World() { Engine::Shutdown(); }
};

}  // namespace

KORVANE_REGISTER_FSM_ACTION(TickAction, FsmAction);

KORVANE_RATIO(FsmUpdate, "fsm: 200 machines x 5 actions, one frame / virtual-call loop", 2.0) {
    World world;
    StateMachines& machines = Engine::Current().Subsystem<StateMachines>();
    std::vector<TickAction*> plain = world.actions;
    benchmark::DoNotOptimize(plain.data());
    ratio.Compare([&] { machines.OnPhase(FramePhase::Update); },
                  [&] {
                      for (TickAction* action : plain) action->OnUpdate();
                  });
}

KORVANE_BENCH_MAIN()
