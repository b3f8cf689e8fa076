/*
 * Turns game events into a falling target count and signals OnTargetCompleted while that count is
 * zero or less. InitializeRules sets the type and count, and FindTargetsAndStartMissionTracking
 * then subscribes, so the count has to be in place before the first event lowers it. The
 * elimination rule hears one global enemy-death event, while the destruction rule watches the
 * health of each tagged object it finds. In debug mode key X strikes the targets themselves, so
 * the count still moves through the ordinary handlers.
 */
#include "world/targets/target_type_rules.h"

#include <algorithm>
#include <limits>

#include "characters/attributes.h"
#include "characters/main_character_controller.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/streams/stream.h"
#include "services/analytics/analytics.h"
#include "services/notifications/debug_manager.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::World {

using Characters::Attributes;
using Characters::MainCharacterController;
using HelpfulScripts::DataAssets::AttributeNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::Tags::TagExtensions;
using HelpfulScripts::Tags::TaggedObjectSet;
using Platform::Ref;
using Utils::Analytics;

namespace {

// The objects under a tag now, so that a walk survives deaths and destructions it causes.
std::vector<Ref<Platform::SceneObject>> Snapshot(const char* tagName) {
    std::vector<Ref<Platform::SceneObject>> objects;
    const TaggedObjectSet* set = nullptr;
    // A tag without a set gives an empty list, so callers simply loop over nothing.
    if (!TagExtensions::TryFindAllWithTag(tagName, set) || set == nullptr) return objects;
    for (Platform::SceneObject* object : *set)
        if (object != nullptr) objects.emplace_back(object);
    return objects;
}

}  // namespace

// ---- base ----

void TargetTypeRules::Reflect(Platform::TypeBuilder<TargetTypeRules>& type) {
    type.Field("_missionIcon", &TargetTypeRules::_missionIcon)
        .Field("_iconColor", &TargetTypeRules::_iconColor);
}

// The overrides call this first. The type value goes out with this message and with every later
// count change, which ties both to the same HUD row.
void TargetTypeRules::InitializeRules(int targetTypeID, int targetsCount) {
    _targetTypeID = targetTypeID;
    _targetsCount = targetsCount;
    EventController::Raise<EventMessage::SetMissionType>(_targetTypeID, _targetsCount, _missionIcon.Get(),
                                                         _iconColor);
}

void TargetTypeRules::OnMissionComplete() {
    if (OnTargetCompleted.HasSubscribers()) OnTargetCompleted.Invoke();
}

// Only lowers and broadcasts the count; the calling handler tests it afterwards and decides
// whether to report completion.
void TargetTypeRules::CountTarget() {
    // Counting on below zero is how the flow hears every further target; at the bottom of int the count
    // stays put, still used up, instead of wrapping to a count no kill would ever end.
    if (_targetsCount > std::numeric_limits<int>::min()) --_targetsCount;
    EventController::Raise<EventMessage::ChangeMissionTypeTargetsCount>(_targetTypeID, _targetsCount);
}

void TargetTypeRules::ListenForDebugKey(void (*onKeyX)(TargetTypeRules& self)) {
    // Debug mode is read once, here. Turning it on later has no effect until InitializeRules runs
    // again.
    const auto* debug = Utils::DebugManager::Instance();
    if (debug == nullptr || !debug->DebugMode()) return;
    Ref<TargetTypeRules> self(this);
    // Dropping the previous stream keeps one key listener after a repeated InitializeRules; with
    // two, one press would run the action twice.
    _debugStream.Dispose();
    _debugStream = Platform::Streams::UpdateOf(Ref<Platform::Object>(this), Platform::StreamGate::Always)
                       .Subscribe([self, onKeyX](const Platform::Unit&) {
                           if (TargetTypeRules* rule = self.Get();
                               rule != nullptr && Platform::Input::GetKeyDown(Platform::KeyCode::X))
                               onKeyX(*rule);
                       });
}

// ---- elimination ----

void EliminationTargetRules::Reflect(Platform::TypeBuilder<EliminationTargetRules>& /*type*/) {}

void EliminationTargetRules::InitializeRules(int targetTypeID, int targetsCount) {
    TargetTypeRules::InitializeRules(targetTypeID, targetsCount);
    // The kill tally lives in shared analytics data, not in this object, so it is set back to zero
    // for each initialization.
    Analytics::DynamicData.Set(kEnemiesKilled, Platform::Value{std::int32_t{0}});
    ListenForDebugKey(&EliminationTargetRules::KillAllEnemies);
}

void EliminationTargetRules::KillAllEnemies(TargetTypeRules& /*self*/) {
    std::vector<Ref<Platform::SceneObject>> enemies = Snapshot(kEnemiesTag);
    for (auto it = enemies.rbegin(); it != enemies.rend(); ++it) {
        Platform::SceneObject* enemy = it->Get();
        if (enemy == nullptr) continue;
        // Tagged objects without a controller, and enemies already dead, are skipped.
        if (auto* controller = enemy->GetComponent<MainCharacterController>();
            controller != nullptr && !controller->IsDead())
            controller->TakeDamage(0.f, Platform::Vector3{0.f, 0.f, 0.f}, false, false, false, true);
    }
}

void EliminationTargetRules::FindTargetsAndStartMissionTracking() {
    TargetTypeRules::FindTargetsAndStartMissionTracking();
    if (_tracking) return;  // one subscription, however often the flow asks
    _tracking = true;
    EventController::AddListener(EventMessage::OnEnemyDeath, this, &EliminationTargetRules::OnEnemyDeath,
                                 "EliminationTargetRules.OnEnemyDeath");
}

// Removal repeats the event, object, method and label used when subscribing, so change both calls
// together. A rule that never started tracking has nothing to remove.
void EliminationTargetRules::OnDestroy() {
    if (!_tracking) return;
    _tracking = false;
    EventController::RemoveListener(EventMessage::OnEnemyDeath, this, &EliminationTargetRules::OnEnemyDeath,
                                    "EliminationTargetRules.OnEnemyDeath");
}

void EliminationTargetRules::OnEnemyDeath(MainCharacterController* /*enemy*/) {
    CountTarget();
    // The tally is raised before completion is reported, so a subscriber to OnTargetCompleted
    // reads a number that includes this kill.
    Analytics::DynamicData.Set(
        kEnemiesKilled, Platform::Value{std::int32_t{Analytics::DynamicData.GetInt(kEnemiesKilled) + 1}});
    // With a count of 2, the first death leaves 1 and stays quiet, the second leaves 0 and
    // reports, and a third leaves -1 and reports again.
    if (_targetsCount <= 0) OnMissionComplete();
}

// ---- destruction ----

void DestructionTargetRules::Reflect(Platform::TypeBuilder<DestructionTargetRules>& /*type*/) {}

void DestructionTargetRules::InitializeRules(int targetTypeID, int targetsCount) {
    TargetTypeRules::InitializeRules(targetTypeID, targetsCount);
    ListenForDebugKey(&DestructionTargetRules::DestroyAllTargets);
}

// The cast holds because only this class's InitializeRules registers the function, and the key
// stream passes back the same rule.
void DestructionTargetRules::DestroyAllTargets(TargetTypeRules& self) {
    // A copy: each fall reports and leaves the list while this walks it.
    const std::vector<Ref<Attributes>> targets = static_cast<DestructionTargetRules&>(self)._targets;
    // Zero health meets the condition set in FindTargetsAndStartMissionTracking, so the fall is
    // counted by OnTargetDestroy and not here. Targets that are already gone are skipped.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (Attributes* target = it->Get()) target->SetAttributeValue(AttributeNames::Health, 0.f);
}

void DestructionTargetRules::FindTargetsAndStartMissionTracking() {
    TargetTypeRules::FindTargetsAndStartMissionTracking();
    _targets.clear();
    // Tagged objects without Attributes are not tracked. The number found does not alter the
    // count, which comes from InitializeRules alone.
    for (const Ref<Platform::SceneObject>& object : Snapshot(kDestroyTargetTag))
        if (auto* attributes = object->GetComponent<Attributes>()) _targets.emplace_back(attributes);

    Ref<DestructionTargetRules> self(this);
    for (const Ref<Attributes>& target : _targets) {
        // The callback holds Refs and resolves them when it fires, since the rule or the target
        // may be gone by then.
        target->ListenToCertainPercent(AttributeNames::Health, 0.f, Attributes::ConditionType::Equals, false,
                                       true, [self, target] {
                                           if (DestructionTargetRules* rule = self.Get())
                                               rule->OnTargetDestroy(target.Get());
                                       });
    }
}

// Being in the list is what makes a target count once: its first report removes the entry, and a
// repeated or null one finds no match and returns.
void DestructionTargetRules::OnTargetDestroy(Attributes* target) {
    const auto it = std::find_if(_targets.begin(), _targets.end(), [target](const Ref<Attributes>& t) {
        return target != nullptr && t.Get() == target;
    });
    if (it == _targets.end()) return;
    // Erasing before counting means that code reached through the messages below sees the list
    // without this target, and a nested report for it is ignored.
    _targets.erase(it);
    CountTarget();
    if (_targetsCount <= 0) OnMissionComplete();
}

KORVANE_REGISTER_COMPONENT(TargetTypeRules, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(EliminationTargetRules, TargetTypeRules);
KORVANE_REGISTER_COMPONENT(DestructionTargetRules, TargetTypeRules);

}  // namespace Korvane::Scripts::World
