/*
 * Pins down how world-state flags move quests between their states, which messages a finished
 * quest raises, and how the managers and a scene component connect the two; dialogues and flag
 * checks follow at the end. Each test writes its assets as JSON, mounts the folder and then works
 * on the live objects it gets from Content. A quest follows its flags once InitializeQuest has
 * run, called by the test or through the quest manager's wake; some tests set or check the state
 * by hand instead. Messages go through EventController, so RecordCompletions has to be called
 * before the step whose messages matter.
 */
#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game_data/dialogue.h"
#include "game_data/quest.h"
#include "game_data/world_state.h"
#include "platform/core/scene.h"
#include "platform/core/value.h"
#include "tests/platform/content/content_fixture.h"
#include "toolkit/data_assets/data_assets_behaviour_notifier.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Scripts::DataAssets;
using Platform::Content;
using Platform::LocalizedString;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using QuestState = Quest::QuestState;
using Scripts::HelpfulScripts::DataAssets::PopupNames;

class QuestsTest : public ContentTest {
protected:
    // `completed` is the value stored in the asset, which is what the flag holds after loading
    // until something sets, clears or resets it.
    void Flag(const std::string& name, bool completed) {
        Write("data/flags/" + name + ".asset.json", nlohmann::json{{"$id", "data/flags/" + name},
                                                                   {"$type", "WorldState"},
                                                                   {"fields", {{"_completed", completed}}}}
                                                        .dump());
    }
    // Keeps the order of the names. No names give an empty list, which a quest does not treat like
    // a missing field.
    static nlohmann::json Refs(const std::vector<std::string>& flags) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& f : flags) list.push_back({{"$asset", "data/flags/" + f}});
        return list;
    }
    void Asset(const std::string& id, const std::string& type, const nlohmann::json& fields) {
        Write(id + ".asset.json", nlohmann::json{{"$id", id}, {"$type", type}, {"fields", fields}}.dump());
    }
    // A missing asset and one of another type both end in null: the failure is recorded with the
    // id, but the test goes on. Loading an id again yields the same live object, and tests rely on
    // this to change a flag that a quest already follows.
    template <class T>
    T* Load(const std::string& id) {
        auto* asset = dynamic_cast<T*>(Content::LoadAsset(id));
        EXPECT_NE(asset, nullptr) << id;
        return asset;
    }
    void Mount() {
        ASSERT_TRUE(Content::Mount(root));
        // Content errors stop the test's setup here, so a mistyped asset shows up with its message
        // and not as a puzzling state later on.
        ASSERT_EQ(Content::ErrorCount(), 0) << OnlyError();
    }

    // Every completion message the quests of these tests raise, in order.
    void RecordCompletions() {
        // The listeners append to one list, so the order across the three kinds of message can be
        // checked too. The prefix tells which kind an entry came from.
        EventController::AddListener(EventMessage::OnQuestComplete,
                                     std::function<void(LocalizedString)>([this](LocalizedString name) {
                                         raised.push_back("complete:" + name.entry);
                                     }));
        EventController::AddListener(EventMessage::AddSoftCurrency,
                                     std::function<void(int)>([this](int amount) {
                                         raised.push_back(fmt::format("soft:{0}", amount));
                                     }));
        EventController::AddListener(
            EventMessage::TalkingHeadShow,
            std::function<void(std::string)>([this](std::string text) { raised.push_back("head:" + text); }));
    }
    // Builds the fields of a quest that raises its name, two amounts and a text on completion. The
    // two amounts share one message and differ only in value, 5 and 7, so both their order and a
    // lost entry would show.
    static nlohmann::json PayingQuest(const nlohmann::json& start, const nlohmann::json& complete) {
        nlohmann::json fields = {
            {"_questName", {{"table", "Quests"}, {"entry", "FindTheKey"}}},
            {"_onQuestCompleteEventsInt",
             {{{"_eventMessage", static_cast<int>(EventMessage::AddSoftCurrency)}, {"_parameter", 5}},
              {{"_eventMessage", static_cast<int>(EventMessage::AddSoftCurrency)}, {"_parameter", 7}}}},
            {"_onQuestCompleteEventsString",
             {{{"_eventMessage", static_cast<int>(EventMessage::TalkingHeadShow)},
               {"_parameter", "well done"}}}}};
        // Null leaves the field out, whereas an empty array is written as an empty list. The quest
        // tells the two apart: without a complete list it never finishes, with an empty one it
        // finishes at once.
        if (!start.is_null()) fields["_questStartStates"] = start;
        if (!complete.is_null()) fields["_questCompleteStates"] = complete;
        return fields;
    }

    std::vector<std::string> raised;
};

TEST_F(QuestsTest, AFlagNotifiesOnlyWhenItChangesAndClearsSilently) {
    Flag("door", false);
    Mount();
    WorldState* door = Load<WorldState>("data/flags/door");
    int notified = 0;
    door->OnStateChanged.Add([&](WorldState* state) {
        EXPECT_EQ(state, door);
        EXPECT_TRUE(state->Completed()) << "the flag is set before anyone hears of it";
        ++notified;
    });
    door->SetCompleted();
    // The flag is already set, so this second call changes nothing and the count stays at 1.
    door->SetCompleted();
    EXPECT_EQ(notified, 1);
    door->ClearFlag();
    EXPECT_FALSE(door->Completed());
    EXPECT_EQ(notified, 1);
    // The silent clear has put the flag back, which makes this a real change again and brings the
    // count to 2.
    door->SetCompleted();
    EXPECT_EQ(notified, 2);
}

TEST_F(QuestsTest, TheStatesManagerResetsSilentlyForwardsChangesAndLetsGoAtQuit) {
    Flag("a", true);
    Flag("b", true);
    Asset("data/States", "WorldStatesManager", {{"_states", Refs({"a", "b"})}});
    // No _states field at all, so States() is an empty optional and not an empty list; the three
    // lifecycle calls below have to cope with that.
    Asset("data/NoStates", "WorldStatesManager", nlohmann::json::object());
    Mount();
    auto* manager = Load<WorldStatesManager>("data/States");
    auto* absent = Load<WorldStatesManager>("data/NoStates");
    WorldState* a = Load<WorldState>("data/flags/a");
    int heard = 0;
    // Subscribes to the flag itself, while `forwarded` further down listens to the manager.
    // Comparing the two shows what passes through the manager and what does not.
    a->OnStateChanged.Add([&](WorldState*) { ++heard; });

    absent->OnResetValues();
    absent->OnAwake();
    absent->OnApplicationQuit();
    EXPECT_FALSE(absent->States().has_value());
    EXPECT_TRUE(a->Completed()) << "a manager without a list touches nothing";

    // Both flags are set in their assets, so the reset really changes them. It clears without
    // notifying, hence `heard` is still 0.
    manager->OnResetValues();
    EXPECT_FALSE(a->Completed());
    EXPECT_FALSE(Load<WorldState>("data/flags/b")->Completed());
    EXPECT_EQ(heard, 0);

    std::vector<WorldState*> forwarded;
    manager->OnWorldStateChanged.Add([&](WorldState* state) { forwarded.push_back(state); });
    // From its wake on the manager listens to its flags and passes their changes on; the reset
    // before it does not depend on that.
    manager->OnAwake();
    a->SetCompleted();
    EXPECT_EQ(forwarded, std::vector<WorldState*>{a});
    EXPECT_EQ(heard, 1);

    manager->OnApplicationQuit();
    // Clearing comes first so that the next SetCompleted is a real change; on a flag that is still
    // set, silence would prove nothing.
    a->ClearFlag();
    a->SetCompleted();
    EXPECT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(heard, 1) << "quit drops every subscriber of the flag";
}

// Flags: "on" is set, "off" is not. A list is absent (null here), empty, partial (on, off) or all (on).
TEST_F(QuestsTest, QuestStateFollowsItsFlags) {
    Flag("on", true);
    Flag("off", false);
    const nlohmann::json absent = nullptr;
    const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json partial = Refs({"on", "off"});
    const nlohmann::json all = Refs({"on"});
    // One evaluation of one quest: the two lists it is written with, the state it is put in and
    // the state that CheckQuestState must leave it in.
    struct Row {
        const char* label;
        nlohmann::json start;
        nlohmann::json complete;
        QuestState before;
        QuestState after;
        // 1 where `before` and `after` differ and 0 where they are equal: an evaluation that keeps
        // the state is silent.
        int notifications;
    };
    // A missing or empty start list counts as met. With the start met, a complete list that is
    // fully set or empty gives Completed, and a missing or partial one gives InProgress. An unmet
    // start wins over a complete list that is set, so the quest is NotStarted; but a quest without
    // a complete list that is already InProgress stays there. A completed quest whose flags still
    // hold stays completed.
    const std::vector<Row> rows = {
        {"no lists", absent, absent, QuestState::NotStarted, QuestState::InProgress, 1},
        {"no start, complete unset", absent, partial, QuestState::NotStarted, QuestState::InProgress, 1},
        {"no start, complete set", absent, all, QuestState::NotStarted, QuestState::Completed, 1},
        {"no start, empty complete", absent, empty, QuestState::InProgress, QuestState::Completed, 1},
        {"empty start, no complete", empty, absent, QuestState::NotStarted, QuestState::InProgress, 1},
        {"start unset, no complete", partial, absent, QuestState::NotStarted, QuestState::NotStarted, 0},
        {"start unset, no complete, in progress", partial, absent, QuestState::InProgress,
         QuestState::InProgress, 0},
        {"start set, no complete", all, absent, QuestState::NotStarted, QuestState::InProgress, 1},
        {"start unset, complete set", partial, all, QuestState::NotStarted, QuestState::NotStarted, 0},
        {"start cleared while in progress", partial, partial, QuestState::InProgress, QuestState::NotStarted,
         1},
        {"start set, complete unset", all, partial, QuestState::NotStarted, QuestState::InProgress, 1},
        {"start set, complete set", all, all, QuestState::InProgress, QuestState::Completed, 1},
        {"already completed", all, all, QuestState::Completed, QuestState::Completed, 0},
        {"start set, empty complete", all, empty, QuestState::NotStarted, QuestState::Completed, 1},
        {"both empty", empty, empty, QuestState::NotStarted, QuestState::Completed, 1},
    };
    // Each row gets a quest of its own, q0 to q14, so no state or subscriber carries over from one
    // case to the next. They are written before the one Mount below.
    for (std::size_t i = 0; i < rows.size(); ++i)
        Asset(fmt::format("data/q{0}", i), "Quest", PayingQuest(rows[i].start, rows[i].complete));
    Mount();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].label);
        Quest* quest = Load<Quest>(fmt::format("data/q{0}", i));
        // Puts the starting state in place before the subscriber is added, so the count covers the
        // evaluation alone.
        quest->CurrentQuestState(rows[i].before);
        int notifications = 0;
        quest->OnStateChanged.Add([&](Quest* q) {
            EXPECT_EQ(q, quest);
            ++notifications;
        });
        // InitializeQuest is left out on purpose, as it would start from NotStarted and drop
        // `before`. The null argument names no changed flag; the result follows from the lists.
        quest->CheckQuestState(nullptr);
        EXPECT_EQ(quest->CurrentQuestState(), rows[i].after);
        EXPECT_EQ(notifications, rows[i].notifications);
    }
}

TEST_F(QuestsTest, CompletionRaisesTheNameThenTheIntsThenTheStringsAndOnlyOnAChange) {
    Asset("data/Quest", "Quest", PayingQuest(nullptr, nullptr));
    Mount();
    RecordCompletions();
    Quest* quest = Load<Quest>("data/Quest");
    quest->SetQuestState(QuestState::Completed);
    EXPECT_EQ(raised,
              (std::vector<std::string>{"complete:FindTheKey", "soft:5", "soft:7", "head:well done"}));
    raised.clear();
    // Setting the same state again is no change, and moving to InProgress is a change but no
    // completion, so neither raises a message.
    quest->SetQuestState(QuestState::Completed);
    quest->SetQuestState(QuestState::InProgress);
    EXPECT_TRUE(raised.empty());
}

TEST_F(QuestsTest, ASubscriberThatMovesTheQuestOnSuppressesTheCompletionMessages) {
    Asset("data/Quest", "Quest", PayingQuest(nullptr, nullptr));
    Mount();
    RecordCompletions();
    Quest* quest = Load<Quest>("data/Quest");
    std::vector<QuestState> seen;
    quest->OnStateChanged.Add([&](Quest* q) {
        seen.push_back(q->CurrentQuestState());
        // Changes the quest from inside its own notification. The nested call notifies again, now
        // with InProgress, so the condition fails and the recursion ends after two entries in
        // `seen`.
        if (q->CurrentQuestState() == QuestState::Completed) q->SetQuestState(QuestState::InProgress);
    });
    quest->SetQuestState(QuestState::Completed);
    EXPECT_EQ(seen, (std::vector<QuestState>{QuestState::Completed, QuestState::InProgress}));
    EXPECT_EQ(quest->CurrentQuestState(), QuestState::InProgress);
    // Subscribers hear of the change before the messages go out, and the quest is no longer
    // Completed when they return, so nothing is paid.
    EXPECT_TRUE(raised.empty());
}

TEST_F(QuestsTest, InitialisationReachesTheStateOfFlagsAlreadySet) {
    Flag("met", true);
    Flag("won", true);
    Flag("later", false);
    Asset("data/Done", "Quest", PayingQuest(Refs({"met"}), Refs({"won"})));
    Asset("data/Bare", "Quest", PayingQuest(nullptr, nullptr));
    Asset("data/Open", "Quest", PayingQuest(nullptr, Refs({"later"})));
    Mount();
    RecordCompletions();
    Quest* done = Load<Quest>("data/Done");
    // InitializeQuest discards this state and starts from NotStarted. Reaching Completed through
    // the flags is then a change, which is why the messages are raised.
    done->CurrentQuestState(QuestState::Completed);
    done->InitializeQuest();
    EXPECT_EQ(done->CurrentQuestState(), QuestState::Completed);
    EXPECT_EQ(raised, (std::vector<std::string>{"complete:FindTheKey", "soft:5", "soft:7", "head:well done"}))
        << "initialisation starts from NotStarted, so a finished quest pays once here";

    Quest* bare = Load<Quest>("data/Bare");
    // With neither list the quest keeps NotStarted here, although CheckQuestState on the same two
    // missing lists moves it to InProgress, as the first row of the state table shows.
    bare->InitializeQuest();
    EXPECT_EQ(bare->CurrentQuestState(), QuestState::NotStarted) << "never evaluated";

    Quest* open = Load<Quest>("data/Open");
    open->InitializeQuest();
    EXPECT_EQ(open->CurrentQuestState(), QuestState::InProgress);
    raised.clear();
    // No check by hand: the flag's notification reaches the quest because InitializeQuest
    // subscribed it.
    Load<WorldState>("data/flags/later")->SetCompleted();
    EXPECT_EQ(open->CurrentQuestState(), QuestState::Completed)
        << "a quest without start flags can still finish";
    EXPECT_EQ(raised.front(), "complete:FindTheKey");
}

TEST_F(QuestsTest, AClearedStartFlagMovesTheQuestBackOnlyAtTheNextNotification) {
    Flag("met", true);
    Flag("won", false);
    Flag("other", false);
    // Two completion flags, so that one of them can notify the quest without finishing it.
    Asset("data/Quest", "Quest", PayingQuest(Refs({"met"}), Refs({"won", "other"})));
    Mount();
    RecordCompletions();
    Quest* quest = Load<Quest>("data/Quest");
    quest->InitializeQuest();
    ASSERT_EQ(quest->CurrentQuestState(), QuestState::InProgress);
    WorldState* met = Load<WorldState>("data/flags/met");
    // Clearing is silent, so the quest does not hear of it and keeps a state its flags no longer
    // support.
    met->ClearFlag();
    EXPECT_EQ(quest->CurrentQuestState(), QuestState::InProgress);
    // Any notification makes the quest look at its lists again: "won" is now set, but the start
    // flag is not, so the quest falls back instead of moving on.
    Load<WorldState>("data/flags/won")->SetCompleted();
    EXPECT_EQ(quest->CurrentQuestState(), QuestState::NotStarted);

    // Completion is not final: a quest that falls back and finishes again pays again.
    met->SetCompleted();
    // With "met" set again and "won" still set, this last flag completes the quest for the first
    // time.
    Load<WorldState>("data/flags/other")->SetCompleted();
    ASSERT_EQ(quest->CurrentQuestState(), QuestState::Completed);
    // Both clears are silent and leave the quest Completed. Setting "other" then notifies it while
    // "met" is unset, so it falls back to NotStarted; setting "met" finishes it a second time.
    // Without the fall in between there would be no change and no second payment.
    met->ClearFlag();
    Load<WorldState>("data/flags/other")->ClearFlag();
    Load<WorldState>("data/flags/other")->SetCompleted();
    met->SetCompleted();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "complete:FindTheKey"), 2);
}

TEST_F(QuestsTest, AMissingFlagIsLoggedAndNeverCounts) {
    Flag("won", true);
    // The complete list is "won" followed by null. Its one real flag is set, yet the quest stays
    // InProgress, as the null entry counts as unset; the log names it by its index, 1.
    Asset("data/Quest", "Quest", PayingQuest(nullptr, {{{"$asset", "data/flags/won"}}, nullptr}));
    Mount();
    Quest* quest = Load<Quest>("data/Quest");
    quest->InitializeQuest();
    EXPECT_EQ(quest->CurrentQuestState(), QuestState::InProgress);
    EXPECT_TRUE(
        log->Contains("[Quest]: A world state of the quest is missing and never completes | quest = Quest | "
                      "field = _questCompleteStates | index = 1"));
}

TEST_F(QuestsTest, TheStartSceneNotifierResetsTheFlagsWakesTheQuestsAndForwardsTheirChanges) {
    Flag("met", true);
    Flag("won", false);
    Asset("data/States", "WorldStatesManager", {{"_states", Refs({"met", "won"})}});
    // An empty complete list lets the quest finish as soon as it starts. Setting "won" therefore
    // leads from NotStarted straight to Completed, which is why `changes` holds one entry and no
    // InProgress.
    Asset("data/Quest", "Quest", PayingQuest(Refs({"won"}), nlohmann::json::array()));
    Asset("data/Quests", "QuestManager",
          {{"_worldStatesManager", {{"$asset", "data/States"}}}, {"_quests", {{{"$asset", "data/Quest"}}}}});
    Write("scenes/Start.scene.json",
          R"({"$id": "scenes/Start", "$type": "Scene", "name": "Start", "objects": [
        {"id": "n", "name": "Notifier", "components": [{"type": "DataAssetsBehaviourNotifier", "fields": {
            "_dataAssets": [{"$asset": "data/States"}, {"$asset": "data/Quests"}], "_resetValuesOnAwake": true}}]}]})");
    Mount();
    RecordCompletions();
    auto* states = Load<WorldStatesManager>("data/States");
    auto* manager = Load<QuestManager>("data/Quests");
    int worldChanges = 0;
    // Added before the scene loads, so it is there when the quest manager wakes and clears these
    // subscribers. The subscriber on the quest manager below survives the same wake.
    states->OnWorldStateChanged.Add([&](WorldState*) { ++worldChanges; });
    std::vector<QuestState> changes;
    manager->OnQuestChange.Add([&](Quest* quest) { changes.push_back(quest->CurrentQuestState()); });

    // Loading the scene runs the notifier, which resets the flags and wakes the managers; the test
    // calls neither itself.
    Platform::SceneManager::LoadSceneNow("Start");
    EXPECT_FALSE(Load<WorldState>("data/flags/met")->Completed()) << "reset before the quests wake";
    Quest* quest = Load<Quest>("data/Quest");
    EXPECT_EQ(quest->CurrentQuestState(), QuestState::NotStarted);

    Load<WorldState>("data/flags/won")->SetCompleted();
    EXPECT_EQ(quest->CurrentQuestState(), QuestState::Completed);
    EXPECT_EQ(changes, std::vector<QuestState>{QuestState::Completed});
    EXPECT_EQ(worldChanges, 0) << "the quest manager's wake clears the world-state subscribers";
    EXPECT_EQ(raised.front(), "complete:FindTheKey");

    manager->OnApplicationQuit();
    states->OnApplicationQuit();
    // InProgress is chosen to tell a deaf quest from a listening one: with "won" set and an empty
    // complete list, a quest still following its flag would go to Completed. The change itself
    // also shows that the manager forwards nothing more.
    quest->SetQuestState(QuestState::InProgress);
    Load<WorldState>("data/flags/won")->ClearFlag();
    Load<WorldState>("data/flags/won")->SetCompleted();
    EXPECT_EQ(changes.size(), 1u) << "nothing is forwarded after quit";
    EXPECT_EQ(quest->CurrentQuestState(), QuestState::InProgress);
}

TEST_F(QuestsTest, ADialogueLoadsItsLinesAndAsksForTheDialoguePopupWithItself) {
    // One line with one event. The event's message is given as a number and must come out of the
    // enum as the same number.
    Asset("data/Intro", "Dialogue",
          nlohmann::json::parse(R"({"_skipable": true, "_waitForInput": false, "_dialogueEntities": [
              {"LocalizedActorName": {"table": "Actors", "entry": "Guide"},
               "LocalizedText": {"table": "Lines", "entry": "Hello"}, "TimeOnTextEnd": 1.5,
               "DialogueEvents": [{"EventName": "wave", "EventMessage": 73, "Args": ""}]}]})"));
    Mount();
    auto* dialogue = Load<Dialogue>("data/Intro");
    EXPECT_TRUE(dialogue->Skipable());
    EXPECT_FALSE(dialogue->WaitForInput());
    ASSERT_EQ(dialogue->DialogueEntities().size(), 1u);
    const auto& line = dialogue->DialogueEntities()[0];
    EXPECT_EQ(line.LocalizedActorName.entry, "Guide");
    EXPECT_EQ(line.LocalizedText.table, "Lines");
    EXPECT_FLOAT_EQ(line.TimeOnTextEnd, 1.5f);
    ASSERT_EQ(line.DialogueEvents.size(), 1u);
    EXPECT_EQ(line.DialogueEvents[0].EventName, "wave");
    EXPECT_EQ(static_cast<int>(line.DialogueEvents[0].EventMessage), 73);

    std::vector<std::pair<PopupNames, Platform::Object*>> shown;
    EventController::AddListener(
        EventMessage::ShowPopupByEnum,
        std::function<void(PopupNames, Scripts::HelpfulScripts::EventSystem::PopupArgs)>(
            [&](PopupNames name, Scripts::HelpfulScripts::EventSystem::PopupArgs args) {
                // A failed ASSERT_EQ returns from the lambda, so args[0] is not touched when the
                // list is empty; `shown` then stays empty and the size check after StartDialogue
                // fails as well.
                ASSERT_EQ(args.size(), 1u);
                shown.emplace_back(name, std::get<Platform::Ref<Platform::Object>>(args[0]).Get());
            }));
    dialogue->StartDialogue();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, PopupNames::DialoguePopup);
    // Compares addresses: the popup receives the loaded dialogue itself and not a copy of its
    // lines.
    EXPECT_EQ(shown[0].second, dialogue);
}

TEST_F(QuestsTest, AWorldStateCheckHoldsOnlyForItsExpectedValue) {
    Flag("door", false);
    Mount();
    WorldState* door = Load<WorldState>("data/flags/door");
    WorldStateCheck open{door, true};
    WorldStateCheck closed{door, false};
    // A check without a flag does not hold even when it expects false, so a missing flag is not
    // the same as an unset one.
    WorldStateCheck missing{nullptr, false};
    EXPECT_FALSE(open.Holds());
    EXPECT_TRUE(closed.Holds());
    EXPECT_FALSE(missing.Holds());
    // The checks keep a pointer to the flag and read it at each call, so the two results swap
    // without the checks being built again.
    door->SetCompleted();
    EXPECT_TRUE(open.Holds());
    EXPECT_FALSE(closed.Holds());
}

TEST_F(QuestsTest, SceneEventsSetAndClearFlagsAndStartDialogues) {
    Flag("door", false);
    // A dialogue without any fields is enough, since the test only counts the popup requests.
    Asset("data/Intro", "Dialogue", nlohmann::json::object());
    // The events of a scene component call methods on assets and not on scene objects. _onFire
    // holds two calls, so a single Invoke has to set the flag and start the dialogue.
    Write("scenes/Level.scene.json",
          R"({"$id": "scenes/Level", "$type": "Scene", "name": "Level", "objects": [
        {"id": "p", "name": "Trigger", "components": [{"type": "Probe", "fields": {
            "_onFire": [{"target": {"$asset": "data/flags/door"}, "method": "SetCompleted"},
                        {"target": {"$asset": "data/Intro"}, "method": "StartDialogue"}],
            "_onValue": [{"target": {"$asset": "data/flags/door"}, "method": "ClearFlag"}]}}]}]})");
    Mount();
    Platform::SceneManager::LoadSceneNow("Level");
    // The same object that the scene's events refer to, so their effect can be read from it
    // directly.
    WorldState* door = Load<WorldState>("data/flags/door");
    int dialogues = 0;
    EventController::AddListener(
        EventMessage::ShowPopupByEnum,
        std::function<void(PopupNames, Scripts::HelpfulScripts::EventSystem::PopupArgs)>(
            [&](PopupNames, Scripts::HelpfulScripts::EventSystem::PopupArgs) { ++dialogues; }));
    Probe* probe = Platform::SceneObject::Find("Trigger")->GetComponent<Probe>();
    probe->_onFire.Invoke();
    EXPECT_TRUE(door->Completed());
    EXPECT_EQ(dialogues, 1);
    // The event passes a value, but ClearFlag takes none here: the call still goes through and the
    // 3 is dropped.
    probe->_onValue.Invoke(3);
    EXPECT_FALSE(door->Completed());
}

}  // namespace
}  // namespace Korvane::Testing
