/*
 * Derives the state of a quest from two lists of world flags and announces each change. A flag
 * change calls CheckQuestState, which reads both lists again and passes the result to
 * SetQuestState; that stores it, signals subscribers and, on completion, raises the bus messages.
 * The manager initialises its quests and relays their signals through OnQuestChange.
 */
#include <fmt/format.h>

#include "game_data/quest.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::DataAssets {

namespace EventSystem = HelpfulScripts::EventSystem;

bool Quest::IsAllStatesCompleted(const States& worldStates) {
    if (!worldStates) return true;
    for (const auto& ref : *worldStates) {
        const WorldState* state = ref.Get();
        if (state == nullptr || !state->Completed()) return false;
    }
    return true;
}

void Quest::CheckQuestState(WorldState* /*worldState*/) {
    // A quest without start flags counts as started, so its complete flags can still finish it.
    const bool allStart = IsAllStatesCompleted(_questStartStates);
    // An absent list differs from an empty one. Without a list the quest gets no further than
    // InProgress and is not moved back; with an empty list it completes as soon as its start flags
    // are met.
    if (!_questCompleteStates) {
        if (allStart) SetQuestState(QuestState::InProgress);
        return;
    }
    if (!allStart)
        SetQuestState(QuestState::NotStarted);
    else if (!IsAllStatesCompleted(_questCompleteStates))
        SetQuestState(QuestState::InProgress);
    else
        SetQuestState(QuestState::Completed);
}

void Quest::SetQuestState(QuestState questState) {
    if (questState == _currentQuestState) return;
    // Stored before the signal, so subscribers read the new state and a nested call compares
    // against it.
    _currentQuestState = questState;
    const Platform::Ref<Quest> self{this};
    OnStateChanged.Invoke(this);
    // A subscriber may have moved the quest on; only a quest still completed pays.
    if (!self || _currentQuestState != QuestState::Completed) return;
    EventSystem::EventController::Raise<EventSystem::EventMessage::OnQuestComplete>(_questName);
    // Copies: a handler may edit or destroy this asset while the messages go out.
    const auto ints = _onQuestCompleteEventsInt;
    const auto strings = _onQuestCompleteEventsString;
    for (const auto& entry : ints) {
        if (!self) return;
        EventSystem::EventController::Invoke(entry.EventMessage(), entry.Parameter());
    }
    for (const auto& entry : strings) {
        if (!self) return;
        EventSystem::EventController::Invoke(entry.EventMessage(), entry.Parameter());
    }
}

void Quest::InitializeQuest() {
    // Set directly, without a signal, so the evaluation below starts from a known state.
    _currentQuestState = QuestState::NotStarted;
    const auto subscribe = [this](const States& states, const char* field) {
        if (!states) return;
        // A copy: evaluating may run handlers that edit the lists.
        const std::vector<Platform::Ref<WorldState>> list = *states;
        // A quest with no usable flag in either list is not evaluated here and stays NotStarted.
        for (std::size_t i = 0; i < list.size(); ++i) {
            WorldState* state = list[i].Get();
            if (state == nullptr) {
                Platform::Debug::LogError(
                    fmt::format("[Quest]: A world state of the quest is missing and never completes "
                                "| quest = {0} | field = {1} | index = {2}",
                                name(), field, i));
                continue;
            }
            state->OnStateChanged.Add(this, &Quest::CheckQuestState);
            // One call reads both lists, so if all flags are already set the first call goes
            // straight to Completed and the later ones change nothing.
            CheckQuestState(state);
        }
    };
    subscribe(_questStartStates, "_questStartStates");
    subscribe(_questCompleteStates, "_questCompleteStates");
}

void QuestManager::OnAwake() {
    if (WorldStatesManager* manager = _worldStatesManager.Get()) manager->OnWorldStateChanged.Clear();
    const Platform::Ref<Platform::Object> owner{static_cast<Platform::Object*>(this)};
    // Iterates over a copy because initialising a quest can run handlers that edit _quests.
    for (const auto& ref : std::vector<Platform::Ref<Quest>>(_quests)) {
        Quest* quest = ref.Get();
        if (quest == nullptr) continue;
        quest->InitializeQuest();
        // Added after InitializeQuest, so this relay does not pass on changes made during that
        // first evaluation; a listener must read the starting state from the quest.
        quest->OnStateChanged.Add([this](Quest* changed) { OnQuestChange.Invoke(changed); }, owner);
    }
}

// Clears the relays as well as outside subscribers, so a later OnAwake does not stack a second
// relay on a quest.
void QuestManager::OnApplicationQuit() {
    OnQuestChange.Clear();
    for (const auto& ref : _quests)
        if (Quest* quest = ref.Get()) quest->OnStateChanged.Clear();
}

KORVANE_REGISTER_DATA_ASSET(Quest, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(QuestManager, HelpfulScripts::DataAssets::DataAssetNotifiable);

}  // namespace Korvane::Scripts::DataAssets
