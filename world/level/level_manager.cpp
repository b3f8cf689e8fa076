/*
 * Carries a mission from scene start to its result popup as a chain of callbacks. Start picks the
 * mission and hands over to SetLevelSettings, which registers the target rules and then begins an
 * asynchronous load. The end of that load leads to OnLevelCreated or OnLevelLoadFailed, and the
 * completion of the targets to OnAllTargetsCompleted. Earnings arrive in between over the event
 * bus and are read at the end, first for the save and later for the popup. The steps up to the
 * save dereference _currentMissionInfo unchecked, so Start has to set it first.
 */
#include "world/level/level_manager.h"
#include "platform/math/mathf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "characters/main_character_controller.h"
#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "game_data/mission_info.h"
#include "game_data/player_info.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/instantiate.h"
#include "platform/core/scene.h"
#include "platform/log/debug.h"
#include "platform/random/random.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "services/analytics/analytics.h"
#include "services/store/in_app_review.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/gameplay/gameplay_helpers.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/utils/sound_manager.h"
#include "world/targets/target_type_rules.h"

namespace Korvane::Scripts::World {

using DataAssets::MissionInfo;
using HelpfulScripts::DataAssets::CurrencyTypes;
using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;
using HelpfulScripts::Utils::RandomAmountObjectThrower;
using Utils::Analytics;
using Utils::GameValues;
using Utils::GameValuesKeys;
using namespace Platform;

void LevelManager::Reflect(TypeBuilder<LevelManager>& type) {
    type.Field("_navMesh", &LevelManager::_navMesh)
        .Field("_gameMusic", &LevelManager::_gameMusic)
        .Field("_onLevelCreated", &LevelManager::_onLevelCreated);
}

// The subscriptions must match OnDisable one for one, or a disabled manager would go on receiving
// messages. Currency raised while the component is disabled is not added to the level's earnings.
void LevelManager::OnEnable() {
    EventController::Subscribe<EventMessage::AddSoftCurrency>(this, &LevelManager::OnAddSoftCurrency);
    EventController::Subscribe<EventMessage::AddHardCurrency>(this, &LevelManager::OnAddHardCurrency);
    EventController::Subscribe<EventMessage::SetLevelCompleteDelay>(this,
                                                                    &LevelManager::SetLevelCompleteDelay);
}

void LevelManager::OnDisable() {
    EventController::Unsubscribe<EventMessage::AddSoftCurrency>(this, &LevelManager::OnAddSoftCurrency);
    EventController::Unsubscribe<EventMessage::AddHardCurrency>(this, &LevelManager::OnAddHardCurrency);
    EventController::Unsubscribe<EventMessage::SetLevelCompleteDelay>(this,
                                                                      &LevelManager::SetLevelCompleteDelay);
}

void LevelManager::OnDestroy() { _flow.Kill(); }

void LevelManager::Start() {
    Time::SetTargetFrameRate(kTargetFrameRate);
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::MissionInfos* missions = container != nullptr ? container->MissionInfos() : nullptr;
    MissionInfo* mission = missions != nullptr ? missions->CurrentMissionInfo() : nullptr;
    // A missing container, mission list or current mission all end here. No rules are registered
    // and no load is started, so the callbacks that dereference the mission cannot run.
    if (mission == nullptr) {
        Debug::LogError("[LevelManager]: There is no current mission, the level is not built");
        return;
    }
    _missionInfos = Ref<DataAssets::MissionInfos>(missions);
    _currentMissionInfo = Ref<MissionInfo>(mission);
    LevelFlow::StartLevel(_gameMusic.Get());
    LevelFlow::SendProgressionStart(std::to_string(mission->LevelID));
    SetLevelSettings();
}

void LevelManager::SetLevelSettings() {
    const MissionInfo& mission = *_currentMissionInfo;
    // The callbacks below can run long after this method returns, when the manager may already be
    // gone. They hold a Ref and ask it for the manager when they run, where a captured raw pointer
    // could dangle.
    Ref<LevelManager> self(this);
    // The rules are built before the level is requested, while tracking waits for OnLevelCreated,
    // so the rules exist by the time the template's objects appear.
    _flow.BuildRules(*this, "LevelManager", mission.LevelID, _missionInfos->TargetTypeTemplates(),
                     mission.TargetTypes(), mission.TargetCounts, [self] {
                         if (LevelManager* manager = self.Get()) manager->OnAllTargetsCompleted();
                     });

    const AssetReference& level = mission.LevelTemplate();
    // An invalid key leaves by the same exit as a failed load, without a load being started.
    if (!level.RuntimeKeyIsValid()) {
        OnLevelLoadFailed("the mission names no level template");
        return;
    }
    AssetHandle<SceneObject> handle = Assets::InstantiateAsync(level);
    handle.Completed([self](AssetHandle<SceneObject>& done) {
        LevelManager* manager = self.Get();
        if (manager == nullptr) return;
        // A succeeded status with an empty result still counts as a failure, since there would be
        // no level to track or spread the reward over.
        if (done.Status() != AsyncOperationStatus::Succeeded || !done.Result())
            manager->OnLevelLoadFailed(done.OperationException());
        else
            manager->OnLevelCreated();
    });
}

void LevelManager::OnLevelLoadFailed(const std::string& error) {
    const MissionInfo& mission = *_currentMissionInfo;
    LevelFlow::LeaveFailedLevel("LevelManager", mission.LevelID, mission.LevelTemplate().guid, error,
                                sceneObject().scene() != nullptr ? sceneObject().scene()->name() : std::string());
}

// Runs once the template's objects are in the scene, which the steps below depend on: the nav mesh
// is built from them and the reward spread looks up enemies by tag. The player is requested only
// after the nav mesh is built, and the fader lifts after that request.
void LevelManager::OnLevelCreated() {
    _isLevelCreated = true;
    if (NavMeshSurface* surface = _navMesh.Get()) (void)surface->BuildNavMesh();
    _flow.StartTracking();
    AssignSoftCurrency(_currentMissionInfo->SoftCurrencyReward);
    EventController::Raise<EventMessage::SpawnPlayer>();
    EventController::Raise<EventMessage::HideSceneLoaderFader>();
    if (_onLevelCreated.HasAny()) _onLevelCreated.Invoke();
}

// Hands out the reward in two passes: a random base for each thrower, then the rest one unit at a
// time to random throwers. With a reward of 10 and three enemies that all have throwers, the base
// limit is 3; draws of 2, 1 and 2 leave 5, and five single picks bring the total to exactly 10.
void LevelManager::AssignSoftCurrency(int reward) {
    std::vector<Ref<SceneObject>> enemies;
    const HelpfulScripts::Tags::TaggedObjectSet* set = nullptr;
    if (HelpfulScripts::Tags::TagExtensions::TryFindAllWithTag(kEnemiesTag, set) && set != nullptr)
        for (SceneObject* enemy : *set)
            if (enemy != nullptr) enemies.emplace_back(enemy);
    std::vector<RandomAmountObjectThrower*> throwers;
    for (const Ref<SceneObject>& enemy : enemies)
        if (auto* thrower = enemy->GetComponentInChildren<RandomAmountObjectThrower>(true))
            throwers.push_back(thrower);
    // Counts every enemy, including those without a thrower, so the base limit can be lower than
    // the throwers alone would allow. With a reward of 10, five enemies and two throwers the limit
    // is 2, the bases take at most 4, and the second pass places the remaining 6 or more.
    const auto n = static_cast<int>(enemies.size());
    if (n == 0 || throwers.empty()) return;  // nothing to spread over; never a share of a division by zero

    if (reward > kMaxSpreadSoftReward) {
        Debug::LogError(fmt::format("[LevelManager]: The soft reward passes the cap and is spread as the cap | "
                                    "reward = {0}, cap = {1}",
                                    reward, kMaxSpreadSoftReward));
        reward = kMaxSpreadSoftReward;
    }
    int left = reward;
    // The base pass needs more units than enemies, which keeps the limit at 1 or above and the
    // random range valid. There is at most one thrower per enemy, so the bases together cannot
    // exceed the reward and left does not go negative.
    if (n < left) {
        const int per = static_cast<int>(std::floor(static_cast<double>(reward) / n));
        for (RandomAmountObjectThrower* thrower : throwers) {
            const int amount = Random::Range(1, per);
            thrower->SetMinMaxAmount(amount, amount);
            left -= amount;
        }
    }
    // A zero or negative reward skips both passes and leaves the throwers' amounts as they were.
    for (; left > 0; --left) {
        RandomAmountObjectThrower* picked =
            throwers[static_cast<std::size_t>(Random::Range(0, static_cast<int>(throwers.size())))];
        // Minimum and maximum are set to the same number, so the maximum read back is the
        // thrower's current amount and adding one moves exactly one unit.
        const int amount = picked->GetMaxAmount() + 1;
        picked->SetMinMaxAmount(amount, amount);
    }
}

// The results are saved at once, before the end delay, so leaving during the delay does not lose
// the completion. The popup follows only when the end sequence has run.
void LevelManager::OnAllTargetsCompleted() {
    const MissionInfo& mission = *_currentMissionInfo;
    CheckInAppReview(mission.LevelID, _levelCompleteDelay);
    (void)SaveMissionResults(mission, _softCurrencyEarned, _hardCurrencyEarned);
    Ref<LevelManager> self(this);
    _flow.RunEndSequence(*this, _levelCompleteDelay, [self] {
        if (LevelManager* manager = self.Get()) manager->ShowLevelCompleted();
    });
}

void LevelManager::ShowLevelCompleted() {
    // The amounts as they stand now: currency picked up during the delay shows, though it was not saved.
    const int experience = _currentMissionInfo ? _currentMissionInfo->ExpReward : 0;
    LevelFlow::ShowResult(PopupNames::LevelCompletedPopup,
                          PopupArgs{Value{std::int32_t{_softCurrencyEarned}}, Value{std::int32_t{_hardCurrencyEarned}},
                                    Value{std::int32_t{experience}}});
}

// Works in two stages across completions: while no review is ready it requests one, and a later
// completion can launch it. The saved flag is set only after a launch that reports 0, so a failed
// launch can be tried again.
void LevelManager::CheckInAppReview(int levelID, float levelCompleteDelay) {
    if (SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsInAppReviewWasLaunched), false)) return;
    // Not bound to the level: the prompt may come after the player left it, and needs nothing of it.
    Sequence review = Tw::Sequence();
    review.AppendInterval(levelCompleteDelay + kReviewExtraSeconds).AppendCallback([levelID] {
        // Levels 0 to 2 ask for nothing; level 3 is the first that can.
        if (levelID <= kLastLevelWithoutReview) return;
        if (Utils::InAppReview::IsReadyForLaunch) {
            Utils::InAppReview::LaunchReview([](int code) {
                if (code == 0)
                    (void)SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsInAppReviewWasLaunched),
                                              true);
                else
                    Analytics::SendErrorEvent(ErrorSeverity::Error,
                                              Analytics::EventName::InAppReviewLaunchError);
            });
        } else {
            Utils::InAppReview::RequestReview([](int code) {
                if (code != 0)
                    Analytics::SendErrorEvent(ErrorSeverity::Error,
                                              Analytics::EventName::InAppReviewRequestError);
            });
        }
    });
    // Lets the wait run on unscaled time, so freezing the level at its end does not hold the
    // prompt back.
    review.SetUpdate(true);
}

// Adds the given earnings to the stored totals, so a second call for the same completion would pay
// them out twice.
bool LevelManager::SaveMissionResults(const MissionInfo& mission, int softEarned, int hardEarned) {
    bool ok = true;
    {
        // One batch: a crash never leaves the completion without its currencies, experience or level.
        auto batch = SaveStore::BeginBatch();
        // The save call stands to the left of the && so that it runs even after an earlier
        // failure. With ok first, one refused write would skip the writes after it.
        ok = SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, mission.LevelID), true) &&
             ok;
        const std::string lastOpened = GameValuesKeys::Key(GameValues::LastOpenedLevelID);
        // The stored ID only moves up: finishing level 2 again with 5 stored leaves 5, so a replay
        // does not take back progress on the map.
        if (mission.LevelID >= SaveStore::LoadInt(lastOpened, 0))
            ok = SaveStore::SaveInt(lastOpened, mission.LevelID) && ok;
        const std::string soft = GameValuesKeys::Key(GameValues::SoftCurrency);
        ok = SaveStore::SaveInt(soft, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(soft, 0), softEarned)) && ok;
        const std::string hard = GameValuesKeys::Key(GameValues::HardCurrency);
        ok = SaveStore::SaveInt(hard, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(hard, 0), hardEarned)) && ok;
        // The new total is passed on, not the gain, because the helper derives the level from the
        // same number it saves.
        const int experience = Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(GameValuesKeys::Key(GameValues::ExpPoints), 0),
                                            mission.ExpReward);
        ok = Utils::Helpers::SaveExpPointsAndLevel(experience) && ok;
        ok = batch.Commit() && ok;
    }
    // A write the disk refused is the store's to log, once, and the results stand in memory until a write
    // carries them.
    Analytics::SendProgressionEvent(ProgressionStatus::Complete, std::to_string(mission.LevelID));
    Analytics::SendResourceEvent(ResourceFlowType::Source, ToString(CurrencyTypes::Soft),
                                 static_cast<float>(softEarned), "Currency",
                                 fmt::format("Level_{0}", mission.LevelID));
    return ok;
}

KORVANE_REGISTER_COMPONENT(LevelManager, Platform::Behaviour);

}  // namespace Korvane::Scripts::World
