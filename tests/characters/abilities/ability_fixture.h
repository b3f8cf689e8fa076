// Characters and abilities built in code on a flat floor (no bundled content), with the tags the abilities
// test and a recorder of the lock messages. Frames are one physics step each.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/abilities/character_ability.h"
#include "characters/attributes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_clip_monitor.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Abilities::Testing {

using Platform::MovementMode;
using Platform::SceneObject;
using Platform::Vector3;
using Mode = MainCharacterController::CustomMovementModeType;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

// Every lock and reload message raised while it is enabled.
class LockRecorder final : public Platform::Behaviour {
public:
    // Values are kept in order of arrival, so a test can check the sequence of locks and releases
    // and not just the last state.
    std::vector<bool> locks;
    std::vector<int> reloads;
    void OnLock(bool value) { locks.push_back(value); }
    // Only the slot is kept; the duration that comes with the message is dropped.
    void OnReload(int slot, float /*seconds*/) { reloads.push_back(slot); }

protected:
    // Each subscription made here has its match in OnDisable, with the same handler, so a disabled
    // recorder leaves no handler behind.
    void OnEnable() override {
        EventController::Subscribe<EventMessage::IsOneOfAbilityUsing>(this, &LockRecorder::OnLock);
        EventController::Subscribe<EventMessage::ReloadAbility>(this, &LockRecorder::OnReload);
    }
    void OnDisable() override {
        EventController::Unsubscribe<EventMessage::IsOneOfAbilityUsing>(this, &LockRecorder::OnLock);
        EventController::Unsubscribe<EventMessage::ReloadAbility>(this, &LockRecorder::OnReload);
    }
};

// Plain pointers into one built character. They own nothing, so copying a rig still refers to the
// same character, and they must not be used once its object is destroyed.
struct Rig {
    MainCharacterController* controller = nullptr;
    Attributes* attributes = nullptr;
    MotorClipMonitor* monitor = nullptr;
    MotorInventoryEquipment* equipment = nullptr;
    Platform::ClipPlayer* clips = nullptr;
    SceneObject* object = nullptr;
};

class AbilityTest : public Korvane::Testing::EngineTest {
protected:
    // A power of two is exact in binary, so adding up steps brings no rounding error: 64 steps
    // make exactly one second.
    static constexpr float kDt = 1.f / 64;

    // A derived fixture must call this before it builds anything: characters copy the clips made
    // here, and tagging looks names up in the map filled here. The recorder comes last but still
    // before any ability, so it hears their first messages.
    void SetUp() override {
        EngineTest::SetUp();
        Platform::Time::SetFixedDeltaTime(kDt);
        falling = Transition("Fall", 0.6f);
        laying = Transition("Lie", 1.f);
        getUp = Transition("GetUp", 0.5f);
        airborne = Transition("Airborne", 1.f, true);
        for (const char* name : {"KickableTag", "CharacterTag", "EnemiesTag", "AlliesTag", "DamagableTag",
                                 "PlayerLeftHand", "PlayerRightHand", "Player"})
            tags[name] = NewTag(name);
        SceneObject* r = SceneObject::Create("Recorder");
        recorder = r->AddComponent<LockRecorder>();
    }
    void TearDown() override {
        // Input is fed through static calls, so a key still held by one test is let go before the
        // next one starts.
        Platform::InputFeed::ReleaseAll();
        EngineTest::TearDown();
    }

    // The engine takes ownership of the tag, and the returned pointer is only borrowed.
    HelpfulScripts::Tags::Tag* NewTag(const std::string& name) {
        auto owned = std::make_unique<HelpfulScripts::Tags::Tag>();
        owned->SetName(name);
        return &engine().Own(std::move(owned));
    }
    // Adds to the tags an object already has, creating the list on first use. A name that SetUp
    // did not register makes the lookup throw, so a misspelt tag fails the test instead of being
    // ignored. Repeated names are appended again.
    void Tag(SceneObject& o, std::initializer_list<const char*> names) {
        auto* list = o.GetComponent<HelpfulScripts::Tags::Tags>();
        if (list == nullptr) list = o.AddComponent<HelpfulScripts::Tags::Tags>();
        for (const char* name : names) list->tags.emplace_back(tags.at(name));
    }

    static Platform::ClipTransition Transition(const std::string& name, float length, bool loop = false,
                                               std::vector<Platform::ClipEvent> events = {}) {
        Platform::ClipTransition transition;
        transition.clip = Platform::Ref<Platform::AnimationClip>(
            &Platform::AnimationClip::Create(name, length, loop, std::move(events)));
        // Without a fade there is no blend time to add, so tests can reckon with the clip's length
        // alone.
        transition.fadeDuration = 0;
        return transition;
    }

    static Platform::BoxCollider& Box(const std::string& name, Vector3 center, Vector3 size) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(center);
        auto* box = o->AddComponent<Platform::BoxCollider>();
        box->size = size;
        return *box;
    }
    // The box is 1 high and centred at -0.5, which puts its top at y = 0. Characters placed at y =
    // 0.01 therefore start just above it.
    static void Floor(float extent = 40.f) { Box("Floor", Vector3(0.f, -0.5f, 0.f), Vector3(extent, 1.f, extent)); }

    // A loose dynamic crate with the given tags.
    Platform::Rigidbody& Crate(const std::string& name, Vector3 at, std::initializer_list<const char*> tagNames) {
        SceneObject* o = SceneObject::Create(name);
        // The crate stays inactive until its size, body and tags are set, so it never takes part
        // in the scene half built.
        o->SetActive(false);
        o->transform().SetPosition(at);
        o->AddComponent<Platform::BoxCollider>()->size = Vector3(0.5f);
        auto* body = o->AddComponent<Platform::Rigidbody>();
        Tag(*o, tagNames);
        o->SetActive(true);
        return *body;
    }

    // Built inactive so every designer value is in place before the creation step, as content does.
    Rig Character(const std::string& name, Vector3 position, float health = 100.f,
                  std::initializer_list<const char*> tagNames = {"CharacterTag", "KickableTag"}) {
        Rig rig;
        SceneObject* o = SceneObject::Create(name);
        rig.object = o;
        o->SetActive(false);
        o->transform().SetPosition(position);
        rig.attributes = o->AddComponent<Attributes>();
        Attributes::Attribute h;
        // The maximum stays 100 whatever the starting health, so passing 30 gives a wounded
        // character with 30 of 100.
        h._name = AttributeNames::Health;
        h._value = health;
        h._maxValue = 100.f;
        rig.attributes->_attributes = {h};
        rig.clips = o->AddComponent<Platform::ClipPlayer>();
        rig.clips->SetLayerCount(3);
        rig.monitor = o->AddComponent<MotorClipMonitor>();
        rig.monitor->_clipComponent = rig.clips;
        rig.monitor->_falling = airborne;
        rig.equipment = o->AddComponent<MotorInventoryEquipment>();
        auto* voice = o->AddComponent<Platform::AudioSource>();
        // Set while the object is inactive, so that switching it on does not start a sound.
        voice->playOnAwake = false;
        MainCharacterController* c = o->AddComponent<MainCharacterController>();
        rig.controller = c;
        // The monitor and the controller refer to each other, so this link has to wait until the
        // controller has been added.
        rig.monitor->_characterController = c;
        c->maxWalkSpeed = 5.f;
        c->rotationRate = 540.f;
        c->mass = 2.f;
        c->gravity = Vector3(0.f, -20.f, 0.f);
        c->_attributes = rig.attributes;
        c->_clipMonitor = rig.monitor;
        c->_equipment = rig.equipment;
        c->_audioSource = voice;
        c->_layingTime = 0.5f;
        // The tests read the hero after it died; a dead body otherwise removes itself 0.2 s after it lies.
        c->_removeUnusedComponents = false;
        // Both directions share one clip, so the timing of a fall does not depend on which way the
        // character goes down.
        c->_fallingBack = c->_fallingForward = falling;
        c->_layingBack = c->_layingForward = laying;
        c->_getUpFromBack = c->_getUpFromForward = getUp;
        Tag(*o, tagNames);
        o->SetActive(true);
        return rig;
    }

    // An ability object as a child of the hero, set up by the given function before its creation step.
    template <class A>
    A& Ability(Rig& hero, int slot, const std::function<void(A&)>& setUp = {}) {
        SceneObject* o = SceneObject::Create(std::string("Ability") + std::to_string(slot));
        o->SetActive(false);
        o->transform().SetParent(&hero.object->transform(), false);
        A* ability = o->template AddComponent<A>();
        // The test's values go in while the object is inactive. Only after it is switched on is
        // the ability bound to the hero and to the slot, the same number that a test later passes
        // to Use.
        if (setUp) setUp(*ability);
        o->SetActive(true);
        ability->InitializeAbility(hero.controller, slot);
        return *ability;
    }

    // The message is broadcast and names no hero, only the slot.
    static void Use(int slot) { EventController::Raise<EventMessage::UseAbility>(slot); }
    void Simulate(int steps) { Step(steps, kDt); }
    // Rounds to the nearest whole step: 0.5 s gives 32 steps, and 0.3 s is 19.2 and so gives 19.
    void Seconds(float seconds) { Simulate(static_cast<int>(seconds / kDt + 0.5f)); }
    // The condition is tested before each step, so one that already holds costs no frame, and once
    // more after the last step. The default limit of 640 steps is 10 simulated seconds; running
    // out returns false, which callers should assert on.
    bool SimulateUntil(const std::function<bool()>& done, int maxSteps = 640) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            Simulate(1);
        }
        return done();
    }
    // Settles a character on the floor and waits until it walks.
    void Settle() { Simulate(4); }

    // Borrowed pointers by name; the engine owns the tags.
    std::map<std::string, HelpfulScripts::Tags::Tag*> tags;
    LockRecorder* recorder = nullptr;
    // Copied into each character as it is built, so a test that wants other timings must change
    // them before calling Character.
    Platform::ClipTransition falling, laying, getUp, airborne;
};

}  // namespace Korvane::Scripts::Characters::Abilities::Testing
