/*
 * Start stores the current dungeon, and SetLevelSettings turns it into target rules and an
 * asynchronous content load. From there callbacks drive the level: the finished load leads to
 * OnLevelGenerated, the completed targets to OnAllTargetsCompleted, and the end sequence to
 * ShowLevelCompleted. Each callback holds a Ref to the manager and does nothing for a manager that
 * is gone. The completion delay arrives separately over the bus.
 */
#include "world/dungeon/dungeon_manager.h"
#include "platform/math/mathf.h"

#include <string>

#include <fmt/format.h>

#include "game_data/asset_container.h"
#include "game_data/dungeon_info.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/assets/assets.h"
#include "platform/core/scene.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "services/analytics/analytics.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "world/level/level_manager.h"

namespace Korvane::Scripts::World {

using DataAssets::DungeonInfo;
using DataAssets::DungeonLevel;
using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;
using Utils::Analytics;
using Utils::GameValues;
using Utils::GameValuesKeys;
using namespace Platform;

void DungeonManager::Reflect(TypeBuilder<DungeonManager>& type) {
    type.Field("_navMesh", &DungeonManager::_navMesh).Field("_gameMusic", &DungeonManager::_gameMusic);
}

// Currency picked up in a dungeon is not counted: the level pays its configured amounts.
void DungeonManager::OnEnable() {
    // The delay stays 0 until this message arrives; OnAllTargetsCompleted hands on whatever value
    // is held at that moment.
    EventController::Subscribe<EventMessage::SetLevelCompleteDelay>(this, &DungeonManager::SetLevelCompleteDelay);
}

void DungeonManager::OnDisable() {
    EventController::Unsubscribe<EventMessage::SetLevelCompleteDelay>(this,
                                                                      &DungeonManager::SetLevelCompleteDelay);
}

void DungeonManager::OnDestroy() { _flow.Kill(); }

std::string DungeonManager::LevelText(int levelID) {
    return fmt::format("{0}_{1}", ToString(Analytics::EventParameters::Dungeon), levelID);
}

void DungeonManager::Start() {
    Time::SetTargetFrameRate(LevelFlow::kTargetFrameRate);
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::DungeonInfos* dungeons = container != nullptr ? container->DungeonInfos() : nullptr;
    DungeonInfo* dungeon = dungeons != nullptr ? dungeons->CurrentDungeonInfo() : nullptr;
    // SetLevelSettings dereferences both the dungeon and its current level unchecked, so a missing
    // one has to end the start here.
    if (dungeon == nullptr || dungeon->CurrentDungeonLevel() == nullptr) {
        // The scene was loaded without the dungeon list's start: there is nothing to play here.
        Debug::LogError("[DungeonManager]: No current dungeon");
        EventController::Raise<EventMessage::LoadScene>(std::string(LevelFlow::kMapScene));
        return;
    }
    // Must be set before SetLevelSettings, which reads the dungeon from this field and not from a
    // parameter.
    _currentDungeonInfo = Ref<DungeonInfo>(dungeon);
    LevelFlow::StartLevel(_gameMusic.Get());
    LevelFlow::SendProgressionStart(LevelText(dungeon->CurrentDungeonLevel()->LevelID));
    SetLevelSettings();
}

void DungeonManager::SetLevelSettings() {
    const DungeonInfo& dungeon = *_currentDungeonInfo;
    const int levelID = dungeon.CurrentDungeonLevel()->LevelID;
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::DungeonInfos* dungeons = container != nullptr ? container->DungeonInfos() : nullptr;
    // An empty list for BuildRules when the container or its dungeon list is missing; being
    // static, it outlives this call.
    static const std::vector<Ref<SceneObject>> kNoTemplates;
    Ref<DungeonManager> self(this);
    _flow.BuildRules(*this, "DungeonManager", levelID,
                     dungeons != nullptr ? dungeons->TargetTypeTemplates() : kNoTemplates, dungeon.TargetTypes(),
                     dungeon.TargetCounts(), [self] {
                         if (DungeonManager* manager = self.Get()) manager->OnAllTargetsCompleted();
                     });

    const AssetReference& content = dungeon.ContentTemplateFor(*dungeon.CurrentDungeonLevel());
    const std::string sceneName = sceneObject().scene() != nullptr ? sceneObject().scene()->name() : std::string();
    // Without a valid key no load starts, so OnLevelGenerated does not run and no player spawn is
    // requested.
    if (!content.RuntimeKeyIsValid()) {
        LevelFlow::LeaveFailedLevel("DungeonManager", levelID, content.guid, "the dungeon names no content template",
                                    sceneName);
        return;
    }
    AssetHandle<SceneObject> handle = Assets::InstantiateAsync(content);
    // The callback can run after this method has returned, so the id, guid and scene name are
    // captured by value. A load that reports success but has no result is treated as failed too.
    handle.Completed([self, levelID, guid = content.guid, sceneName](AssetHandle<SceneObject>& done) {
        DungeonManager* manager = self.Get();
        if (manager == nullptr) return;
        if (done.Status() != AsyncOperationStatus::Succeeded || !done.Result())
            LevelFlow::LeaveFailedLevel("DungeonManager", levelID, guid, done.OperationException(), sceneName);
        else
            manager->OnLevelGenerated();
    });
}

void DungeonManager::OnLevelGenerated() {
    _isLevelGenerated = true;
    // The bake waits until the content is instantiated, so that the content can be part of it, and
    // it precedes the player's spawn. Its result is ignored: the level starts either way.
    if (NavMeshSurface* surface = _navMesh.Get()) (void)surface->BuildNavMesh();
    _flow.StartTracking();
    EventController::Raise<EventMessage::SpawnPlayer>();
    EventController::Raise<EventMessage::HideSceneLoaderFader>();
}

void DungeonManager::OnAllTargetsCompleted() {
    const DungeonInfo* dungeon = _currentDungeonInfo.Get();
    // With no dungeon or level left, nothing is saved and the end sequence does not start.
    if (dungeon == nullptr || dungeon->CurrentDungeonLevel() == nullptr) return;
    (void)SaveMissionResults(*dungeon, *dungeon->CurrentDungeonLevel());
    Ref<DungeonManager> self(this);
    // The results are saved before this sequence starts, so leaving the game during the delay does
    // not cost the player a written reward.
    _flow.RunEndSequence(*this, _levelCompleteDelay, [self] {
        if (DungeonManager* manager = self.Get()) manager->ShowLevelCompleted();
    });
}

void DungeonManager::ShowLevelCompleted() {
    const DungeonInfo* dungeon = _currentDungeonInfo.Get();
    const DungeonLevel* level = dungeon != nullptr ? dungeon->CurrentDungeonLevel() : nullptr;
    PopupArgs args;
    // The popup is raised even when the level can no longer be found, just without an argument.
    if (level != nullptr) args.emplace_back(Boxed::Of(*level));
    LevelFlow::ShowResult(PopupNames::DungeonLevelCompletedPopup, std::move(args));
}

bool DungeonManager::SaveMissionResults(const DungeonInfo& dungeon, const DungeonLevel& level) {
    bool ok = true;
    {
        // One batch: a crash never leaves the level completed without its next level, currencies or experience.
        auto batch = SaveStore::BeginBatch();
        // The call stands to the left of && here and below, so each write is attempted even after
        // an earlier one failed. With ok first, one failure would skip all the later writes.
        ok = Utils::Helpers::SetDungeonLevelCompleted(dungeon, level, true) && ok;
        const auto& levels = dungeon.DungeonLevels();
        // Level ids double as indexes into the level list. With five levels, id 3 makes level 4
        // current, while id 4 gives 5, which is out of range and leaves the current level as it
        // was. The sum is widened first so that the largest int does not overflow.
        const long long next = static_cast<long long>(level.LevelID) + 1;
        if (next >= 0 && next < static_cast<long long>(levels.size()))
            ok = Utils::Helpers::SetDungeonCurrentLevel(dungeon, levels[static_cast<std::size_t>(next)]) && ok;
        const std::string soft = GameValuesKeys::Key(GameValues::SoftCurrency);
        // A balance that was never stored counts as 0. A stored 120 with a reward of 50 is written
        // as 170.
        ok = SaveStore::SaveInt(soft, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(soft, 0),
                                                                 level.SoftCurrencyRewardAmount())) &&
             ok;
        const std::string hard = GameValuesKeys::Key(GameValues::HardCurrency);
        ok = SaveStore::SaveInt(hard, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(hard, 0),
                                                                 level.HardCurrencyRewardAmount())) &&
             ok;
        // This is the new total, not the gain: SaveExpPointsAndLevel is given the stored points
        // plus the level's reward.
        const int experience = Platform::Mathf::SaturatedAdd(
            SaveStore::LoadInt(GameValuesKeys::Key(GameValues::ExpPoints), 0), level.ExpReward());
        ok = Utils::Helpers::SaveExpPointsAndLevel(experience) && ok;
        // The commit is attempted even if a write above was refused; the method then still returns
        // false.
        ok = batch.Commit() && ok;
    }
    // Sent after the batch's scope has closed, whatever ok holds; the return value alone tells the
    // caller about the save.
    Analytics::SendProgressionEvent(ProgressionStatus::Complete, LevelText(level.LevelID));
    return ok;
}

KORVANE_REGISTER_COMPONENT(DungeonManager, Platform::Behaviour);

}  // namespace Korvane::Scripts::World
