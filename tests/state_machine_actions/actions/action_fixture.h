// Machines written as content and run on characters built in code, on a floor with a navigation mesh.
#pragma once

#include <string>

#include "characters/attributes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/fsm/state_machine.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "tests/platform/fsm/fsm_fixture.h"

namespace Korvane::Scripts::StateMachineActions::Testing {

using Characters::MainCharacterController;
using Platform::SceneObject;
using Platform::StateMachine;
using Platform::Vector3;

// A test first writes its machine with OneState, then builds an object and hands it to Machine,
// which loads the content and activates the object. Activation enters the first state, so whatever
// the actions read at enter has to be set before that call.
class ActionTest : public Korvane::Testing::FsmTest {
protected:
    // Frames and physics share this step, so 60 frames make one second and each frame brings about
    // one physics step.
    static constexpr float kDt = 1.f / 60;

    void SetUp() override {
        FsmTest::SetUp();
        Platform::Time::SetFixedDeltaTime(kDt);
        // The generator is given the address of a member, so TearDown has to take it away again
        // before the fixture is destroyed.
        Platform::Random::SetSourceForTests(&random);
    }
    void TearDown() override {
        Platform::Random::SetSourceForTests(nullptr);
        FsmTest::TearDown();
    }

    static Platform::BoxCollider& Box(const std::string& name, Vector3 center, Vector3 size) {
        SceneObject* o = SceneObject::Create(name);
        // The position is the centre and the size the full extent: the floor at y = -0.5 with
        // height 1 therefore has its top at y = 0.
        o->transform().SetPosition(center);
        auto* box = o->AddComponent<Platform::BoxCollider>();
        box->size = size;
        return *box;
    }
    // A 40 x 40 floor around the origin; `wall` adds a wall across x = 0 from z = -2 to z = 12.
    static void Level(bool wall = false) {
        Box("Floor", Vector3(0.f, -0.5f, 0.f), Vector3(40.f, 1.f, 40.f));
        if (wall) Box("Wall", Vector3(0.f, 1.f, 5.f), Vector3(1.f, 2.f, 14.f));
        // Comes after the boxes, because the mesh is built from the colliders that exist when
        // BuildNavMesh is called.
        SceneObject* navigation = SceneObject::Create("Navigation");
        ASSERT_TRUE(navigation->AddComponent<Platform::NavMeshSurface>()->BuildNavMesh());
    }

    // A character with its agent, inactive until `Start` so the machine is in place first.
    SceneObject& Character(const std::string& name, Vector3 position) {
        SceneObject* o = SceneObject::Create(name);
        o->SetActive(false);
        o->transform().SetPosition(position);
        o->AddComponent<Characters::Attributes>();
        o->AddComponent<Characters::MotorInventoryEquipment>();
        auto* agent = o->AddComponent<Platform::NavMeshAgent>();
        // Agent and controller get the same speed of 5, so a walking character moves alike under
        // both.
        agent->speed = 5.f;
        auto* controller = o->AddComponent<MainCharacterController>();
        controller->maxWalkSpeed = 5.f;
        // Links that content would normally fill in are set by hand here, before the controller
        // wakes.
        controller->_equipment = o->GetComponent<Characters::MotorInventoryEquipment>();
        controller->_attributes = o->GetComponent<Characters::Attributes>();
        return *o;
    }
    // `target` goes into the machine's "Target" variable before its first state is entered.
    StateMachine& Machine(SceneObject& object, const std::string& machine, SceneObject* target = nullptr) {
        auto* fsm = object.AddComponent<StateMachine>();
        // The variables come with the asset, so it has to be assigned before "Target" can be
        // looked up.
        fsm->asset = Load(machine);
        EXPECT_NE(fsm->asset.Get(), nullptr) << machine;
        if (target != nullptr)
            fsm->FindVariable<Platform::Ref<SceneObject>>("Target")->SetValue(
                Platform::Ref<SceneObject>(target));
        // The first state is entered inside this call. A machine whose actions finish at once may
        // already be in its next state on return.
        object.SetActive(true);
        return *fsm;
    }
    // One state running the given actions, with transitions on the listed events to an empty state "Done".
    void OneState(const std::string& name, const std::string& actions,
                  const std::string& events = "\"FINISHED\"") {
        std::string transitions;
        // The list holds names already in JSON quotes, separated by commas without spaces. For
        // "Leave","Played" the loop cuts out each quoted name as it stands and writes two
        // transitions to Done; an empty list writes none.
        std::string list = events;
        std::size_t start = 0;
        while (start < list.size()) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            if (!transitions.empty()) transitions += ",";
            transitions += "{\"event\": " + list.substr(start, end - start) + ", \"to\": \"Done\"}";
            start = end + 1;
        }
        // Each machine declares all five variables, used or not, so actions can refer to them by
        // name. "Again" leads back from Done to Run, which lets a test visit the same action
        // twice.
        WriteMachine(name,
                     "\"start\": \"Run\", \"variables\": [{\"name\": \"Target\", \"type\": \"sceneObject\"},"
                     "{\"name\": \"Seen\", \"type\": \"bool\"}, {\"name\": \"Value\", \"type\": \"float\"},"
                     "{\"name\": \"Vector\", \"type\": \"vector3\"},"
                     "{\"name\": \"Key\", \"type\": \"string\"}],"
                     "\"states\": [{\"name\": \"Run\", \"actions\": [" +
                         actions + "], \"transitions\": [" + transitions +
                         "]}, {\"name\": \"Done\", \"actions\": [{\"type\": \"RecordAction\", "
                         "\"fields\": {\"label\": \"done\"}}], \"transitions\": [{\"event\": \"Again\", "
                         "\"to\": \"Run\"}]}]");
    }
    // State 0 is Run, the start state. The cast is to a reference, so asking for the wrong type
    // throws instead of giving null.
    template <class A>
    A& ActionOf(StateMachine& fsm, int index = 0) {
        return dynamic_cast<A&>(*fsm.ActionsOf(0).at(index));
    }
    void Frames(int count) { Step(count, kDt); }

    // Must outlive the time between SetUp and TearDown, while the platform draws from it.
    Platform::ScriptedRandomSource random;
};

}  // namespace Korvane::Scripts::StateMachineActions::Testing
