// A target rule counts one kind of mission target for the level flow and reports each time its count is used
// up; the HUD row it feeds is addressed by the target-type value. The flows latch the reports: a rule keeps
// counting (and reporting) below zero, down to the lowest int, where the count stays.
#pragma once

#include <vector>

#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/streams/disposable.h"

namespace Korvane::Scripts::Characters {
class Attributes;
class MainCharacterController;
}  // namespace Korvane::Scripts::Characters

namespace Korvane::Scripts::World {

class TargetTypeRules : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<TargetTypeRules>& type);

    // Stores the entry's type value and count and tells the HUD (SetMissionType).
    virtual void InitializeRules(int targetTypeID, int targetsCount);
    // Called once by the flow when the level content exists.
    virtual void FindTargetsAndStartMissionTracking() {}
    virtual void OnMissionComplete();

    int TargetTypeID() const { return _targetTypeID; }
    int TargetsCount() const { return _targetsCount; }

    Platform::Signal<> OnTargetCompleted;

    Platform::Ref<Platform::Sprite> _missionIcon;
    Platform::Color _iconColor{1.f, 1.f, 1.f, 1.f};

protected:
    // Debug mode only: runs `onKeyX` on each frame in which key X went down, until this rule is destroyed.
    void ListenForDebugKey(void (*onKeyX)(TargetTypeRules& self));
    // Lowers the count by one, tells the HUD, and reports when the count is used up.
    void CountTarget();

    int _targetTypeID = 0;
    int _targetsCount = 0;

private:
    Platform::Disposable _debugStream;
};

// Every enemy death counts, whichever enemy died.
class EliminationTargetRules final : public TargetTypeRules {
public:
    static constexpr const char* kEnemiesKilled = "EnemiesKilled";
    static constexpr const char* kEnemiesTag = "EnemiesTag";

    static void Reflect(Platform::TypeBuilder<EliminationTargetRules>& type);

    void InitializeRules(int targetTypeID, int targetsCount) override;
    void FindTargetsAndStartMissionTracking() override;
    void OnEnemyDeath(Characters::MainCharacterController* enemy);

protected:
    void OnDestroy() override;

private:
    static void KillAllEnemies(TargetTypeRules& self);
    bool _tracking = false;
};

// Marked objects ("DestroyTargetTag") count once, the first time their health comes within 5 % of zero.
class DestructionTargetRules final : public TargetTypeRules {
public:
    static constexpr const char* kDestroyTargetTag = "DestroyTargetTag";

    static void Reflect(Platform::TypeBuilder<DestructionTargetRules>& type);

    void InitializeRules(int targetTypeID, int targetsCount) override;
    void FindTargetsAndStartMissionTracking() override;
    void OnTargetDestroy(Characters::Attributes* target);

    std::size_t TrackedCount() const { return _targets.size(); }

private:
    static void DestroyAllTargets(TargetTypeRules& self);
    std::vector<Platform::Ref<Characters::Attributes>> _targets;
};

}  // namespace Korvane::Scripts::World
