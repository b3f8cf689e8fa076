// Quests turn sets of world flags into a three-step progress the quest HUD shows, and raise configured bus
// messages when they complete. The manager initialises them at the start scene's wake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game_data/world_state.h"
#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/not_unloadable_data_asset.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/event_parameter.h"

namespace Korvane::Scripts::DataAssets {

#define KORVANE_QUEST_STATE(X) X(NotStarted, 0) X(InProgress, 1) X(Completed, 2)
KORVANE_ENUM(QuestQuestState, std::int32_t, KORVANE_QUEST_STATE)

class Quest : public Platform::DataAsset {
public:
    using QuestState = QuestQuestState;
    using States = std::optional<std::vector<Platform::Ref<WorldState>>>;

    const Platform::LocalizedString& QuestName() const { return _questName; }
    const Platform::LocalizedString& QuestDescription() const { return _questDescription; }
    QuestState CurrentQuestState() const { return _currentQuestState; }
    void CurrentQuestState(QuestState state) { _currentQuestState = state; }

    // Subscribes to every listed flag (a flag listed twice is subscribed twice; equal states are ignored) and
    // evaluates once per flag, so a quest whose flags are already set reaches its state here.
    virtual void InitializeQuest();
    virtual void SetQuestState(QuestState questState);

    // The argument is only there to fit the flags' callback: the quest reads all its flags again.
    void CheckQuestState(WorldState* worldState);
    // True for an empty or absent list; a missing flag counts as not completed.
    static bool IsAllStatesCompleted(const States& worldStates);

    Platform::Signal<Quest*> OnStateChanged;

    static void Reflect(Platform::TypeBuilder<Quest>& type) {
        type.Field("_questName", &Quest::_questName)
            .Field("_questDescription", &Quest::_questDescription)
            .Field("_questStartStates", &Quest::_questStartStates)
            .Field("_questCompleteStates", &Quest::_questCompleteStates)
            .Field("_onQuestCompleteEventsInt", &Quest::_onQuestCompleteEventsInt)
            .Field("_onQuestCompleteEventsString", &Quest::_onQuestCompleteEventsString);
    }

private:
    Platform::LocalizedString _questName;
    Platform::LocalizedString _questDescription;
    States _questStartStates;
    States _questCompleteStates;
    std::vector<HelpfulScripts::EventSystem::EventParameter<int>> _onQuestCompleteEventsInt;
    std::vector<HelpfulScripts::EventSystem::EventParameter<std::string>> _onQuestCompleteEventsString;
    QuestState _currentQuestState = QuestState::NotStarted;
};

class QuestManager final : public HelpfulScripts::DataAssets::DataAssetNotifiable {
public:
    const std::vector<Platform::Ref<Quest>>& Quests() const { return _quests; }

    // The quest HUD subscribes while enabled.
    Platform::Signal<Quest*> OnQuestChange;

    void OnAwake() override;
    void OnStart() override {}
    void OnApplicationQuit() override;
    void OnResetValues() override {}

    static void Reflect(Platform::TypeBuilder<QuestManager>& type) {
        type.Field("_worldStatesManager", &QuestManager::_worldStatesManager)
            .Field("_quests", &QuestManager::_quests);
    }

private:
    Platform::Ref<WorldStatesManager> _worldStatesManager;
    std::vector<Platform::Ref<Quest>> _quests;
};

}  // namespace Korvane::Scripts::DataAssets

namespace Korvane::Scripts::HelpfulScripts::EventSystem {
template <>
struct MessageTraits<EventMessage::OnQuestComplete> {
    using Args = ArgList<Platform::LocalizedString>;
};
}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
