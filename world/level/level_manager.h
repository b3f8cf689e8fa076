// The controller of a mission's level scene. It builds one target rule per target entry, instantiates the
// mission's level template, starts tracking, spreads the soft reward over the enemies' drops, has the hero
// spawned, and, once every target is complete, saves the results in one batch, freezes the level and shows
// the level-completed popup. That end runs once per level and dies with the manager: nothing of it reaches
// the next scene. A level template that cannot be made sends the player back to the map.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mathf.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/tween.h"
#include "toolkit/data_assets/audio_element.h"
#include "world/level/level_flow.h"

namespace Korvane::Scripts::DataAssets {
class MissionInfo;
class MissionInfos;
}  // namespace Korvane::Scripts::DataAssets

namespace Korvane::Scripts::World {

class TargetTypeRules;

class LevelManager final : public Platform::Behaviour {
public:
    static constexpr int kTargetFrameRate = LevelFlow::kTargetFrameRate;
    static constexpr float kFreezeSeconds = LevelFlow::kFreezeSeconds;
    static constexpr float kReviewExtraSeconds = 2.f;
    static constexpr int kLastLevelWithoutReview = 2;
    static constexpr const char* kEnemiesTag = "EnemiesTag";
    static constexpr const char* kMapScene = "MapScene";

    static void Reflect(Platform::TypeBuilder<LevelManager>& type);

    // Bus handlers, subscribed while enabled. The sums saturate at the int range, as the saved sums do: a
    // content amount near the limit never wraps the level's earnings negative.
    void OnAddSoftCurrency(int value) { _softCurrencyEarned = Platform::Mathf::SaturatedAdd(_softCurrencyEarned, value); }
    void OnAddHardCurrency(int value) { _hardCurrencyEarned = Platform::Mathf::SaturatedAdd(_hardCurrencyEarned, value); }
    void SetLevelCompleteDelay(float value) { _levelCompleteDelay = value; }

    int SoftCurrencyEarned() const { return _softCurrencyEarned; }
    int HardCurrencyEarned() const { return _hardCurrencyEarned; }
    float LevelCompleteDelay() const { return _levelCompleteDelay; }
    bool IsCompleted() const { return _flow.IsCompleted(); }
    bool IsLevelCreated() const { return _isLevelCreated; }
    const std::vector<Platform::Ref<TargetTypeRules>>& Rules() const { return _flow.Rules(); }

    // The soft reward spread: the amounts of the enemies' drop throwers. Public for its rule's tests. The
    // spread draws once per unit, so a reward past kMaxSpreadSoftReward is spread as that much, logged
    // (`korvane validate` refuses such a table row).
    static constexpr int kMaxSpreadSoftReward = 10000;
    static void AssignSoftCurrency(int reward);
    // The results of a completed mission, in one save batch; false when the batch could not be written.
    static bool SaveMissionResults(const DataAssets::MissionInfo& mission, int softEarned, int hardEarned);
    // The store review, asked for about delay + 2 s of real time after the completion of a later mission.
    static void CheckInAppReview(int levelID, float levelCompleteDelay);

    Platform::Ref<Platform::NavMeshSurface> _navMesh;
    Platform::Ref<DataAssets::AudioElement> _gameMusic;
    Platform::SceneEvent<> _onLevelCreated;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetLevelSettings();
    void OnLevelCreated();
    void OnLevelLoadFailed(const std::string& error);
    void OnAllTargetsCompleted();
    void ShowLevelCompleted();

    // The rules, the completion latch and the end sequence, shared with the dungeon flow.
    LevelFlow _flow;
    Platform::Ref<DataAssets::MissionInfo> _currentMissionInfo;
    Platform::Ref<DataAssets::MissionInfos> _missionInfos;
    int _softCurrencyEarned = 0;
    int _hardCurrencyEarned = 0;
    float _levelCompleteDelay = 0;
    bool _isLevelCreated = false;
};

}  // namespace Korvane::Scripts::World
