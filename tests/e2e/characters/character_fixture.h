// Characters built in code on a flat floor, with the bundled content mounted for their sounds. Frames are one
// physics step each.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "characters/attributes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_clip_monitor.h"
#include "characters/motor_input_character.h"
#include "characters/motor_inventory_equipment.h"
#include "characters/trigger_characters_container.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_source.h"
#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Characters::Testing {

using Platform::MovementMode;
using Platform::RotationMode;
using Platform::SceneObject;
using Platform::Vector3;
using Mode = MainCharacterController::CustomMovementModeType;

// Every SwitchAbilities value raised while it is enabled.
class AbilitySwitchRecorder final : public Platform::Behaviour {
public:
    std::vector<bool> values;
    void OnSwitch(bool value) { values.push_back(value); }

protected:
    // Subscribing here and unsubscribing in OnDisable keeps the two paired, so no subscription is
    // left behind on a disabled recorder. Values raised before the recorder is created are not in
    // the list, which lets a test leave out the events of its own setup.
    void OnEnable() override {
        HelpfulScripts::EventSystem::EventController::Subscribe<
            HelpfulScripts::EventSystem::EventMessage::SwitchAbilities>(this,
                                                                        &AbilitySwitchRecorder::OnSwitch);
    }
    void OnDisable() override {
        HelpfulScripts::EventSystem::EventController::Unsubscribe<
            HelpfulScripts::EventSystem::EventMessage::SwitchAbilities>(this,
                                                                        &AbilitySwitchRecorder::OnSwitch);
    }
};

// The pointers are borrowed from components of one scene object, which owns them. They stay usable
// only as long as those components do, so a test that reads them after a death first keeps the
// body from being stripped.
struct Rig {
    MainCharacterController* controller = nullptr;
    Attributes* attributes = nullptr;
    MotorClipMonitor* monitor = nullptr;
    MotorInventoryEquipment* equipment = nullptr;
    Platform::AudioSource* voice = nullptr;
};

class CharacterTest : public Korvane::Testing::EngineTest {
protected:
    // 1/64 is exact in binary, so steps add up without rounding: 32 steps are exactly 0.5 s and 64
    // are exactly 1 s. The step counts in the tests rely on this.
    static constexpr float kDt = 1.f / 64;

    void SetUp() override {
        EngineTest::SetUp();
        // The fixed step equals the frame time that Simulate passes on, which is what makes one
        // frame one physics step.
        Platform::Time::SetFixedDeltaTime(kDt);
        // Without the environment variable the content folder is looked for under the current
        // working directory. A failed mount ends SetUp here, before the clips are made.
        const char* source = std::getenv("KORVANE_SOURCE_DIR");
        ASSERT_TRUE(
            Platform::Content::Mount(std::filesystem::path(source != nullptr ? source : ".") / "content"));
        // The lengths decide when the end callbacks of the one-shot clips are due: the get-up at
        // 0.5 s is 32 steps. Climb and airborne loop, so they have no natural end.
        falling = Transition("Fall", 0.6f);
        laying = Transition("Lie", 1.f);
        getUp = Transition("GetUp", 0.5f);
        climb = Transition("Climb", 1.f, true);
        airborne = Transition("Airborne", 1.f, true);
    }

    // The clip needs only a name, a length and a loop flag, because the tests depend on when it
    // ends and not on how it looks.
    static Platform::ClipTransition Transition(const std::string& name, float length, bool loop = false) {
        Platform::ClipTransition transition;
        transition.clip =
            Platform::Ref<Platform::AnimationClip>(&Platform::AnimationClip::Create(name, length, loop));
        return transition;
    }

    // The size goes to the collider and the transform is only moved, so the box spans half its
    // size to each side of the centre.
    static Platform::BoxCollider& Box(const std::string& name, Vector3 center, Vector3 size) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(center);
        auto* box = o->AddComponent<Platform::BoxCollider>();
        box->size = size;
        return *box;
    }
    static void Floor(float extent = 40.f) {
        // With a height of 1 and its centre at y = -0.5, the floor has its top at exactly y = 0.
        // The default extent of 40 reaches from -20 to 20 on x and z.
        Box("Floor", Vector3(0.f, -0.5f, 0.f), Vector3(extent, 1.f, extent));
    }

    // Built inactive so every designer value is in place before the creation step, as content does.
    Rig Character(const std::string& name, Vector3 position, bool player = false, float health = 100.f) {
        Rig rig;
        SceneObject* o = SceneObject::Create(name);
        o->SetActive(false);
        o->transform().SetPosition(position);
        rig.attributes = o->AddComponent<Attributes>();
        Attributes::Attribute h;
        h._name = AttributeNames::Health;
        h._value = health;
        // The maximum stays 100 whatever the starting health is, so a character can be created
        // already hurt.
        h._maxValue = 100.f;
        rig.attributes->_attributes = {h};
        auto* clips = o->AddComponent<Platform::ClipPlayer>();
        rig.monitor = o->AddComponent<MotorClipMonitor>();
        rig.monitor->_clipComponent = clips;
        rig.monitor->_falling = airborne;
        rig.equipment = o->AddComponent<MotorInventoryEquipment>();
        rig.voice = o->AddComponent<Platform::AudioSource>();
        rig.voice->playOnAwake = false;
        MainCharacterController* c = o->AddComponent<MainCharacterController>();
        rig.controller = c;
        // The monitor and the controller point at each other. The monitor is added first, so its
        // side of the link can be filled in only once the controller exists.
        rig.monitor->_characterController = c;
        c->maxWalkSpeed = 5.f;
        c->rotationRate = 540.f;
        c->mass = 2.f;
        c->gravity = Vector3(0.f, -20.f, 0.f);
        c->_attributes = rig.attributes;
        c->_clipMonitor = rig.monitor;
        c->_equipment = rig.equipment;
        c->_audioSource = rig.voice;
        // Half a second of lying is 32 steps; tests that need a longer or fixed state change this
        // value afterwards.
        c->_layingTime = 0.5f;
        // Back and front share the same clips, so the timing of a knock-down is the same whichever
        // way the character falls.
        c->_fallingBack = c->_fallingForward = falling;
        c->_layingBack = c->_layingForward = laying;
        c->_getUpFromBack = c->_getUpFromForward = getUp;
        c->_ladderClimb = climb;
        // This component is the only difference between a player and any other character built
        // here, and it has to be attached before activation.
        if (player) o->AddComponent<MotorInputCharacter>();
        o->SetActive(true);
        return rig;
    }

    // A static trigger sphere at the origin that lists the characters of every layer inside it.
    static TriggerCharactersContainer& Zone(float radius) {
        SceneObject* o = SceneObject::Create("Zone");
        o->SetActive(false);
        auto* sphere = o->AddComponent<Platform::SphereCollider>();
        sphere->radius = radius;
        sphere->SetIsTrigger(true);
        auto* container = o->AddComponent<TriggerCharactersContainer>();
        // The value -1 has every bit set, so no layer is filtered out. It is set while the object
        // is inactive, before the container can see its first character.
        container->_layerMask = Platform::LayerMask{-1};
        o->SetActive(true);
        return *container;
    }

    void Simulate(int steps) { Step(steps, kDt); }
    // Steps until the predicate holds; false when it never did.
    bool SimulateUntil(const std::function<bool()>& done, int maxSteps = 640) {
        // The condition is tested before each step, so one that already holds costs no simulation.
        // The extra test after the loop catches a condition that became true in the very last
        // step. The default of 640 steps is 10 s.
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            Simulate(1);
        }
        return done();
    }

    // SetUp fills these before a character can be built from them. Airborne goes to the clip
    // monitor and the other four to the controller.
    Platform::ClipTransition falling, laying, getUp, climb, airborne;
};

}  // namespace Korvane::Scripts::Characters::Testing
