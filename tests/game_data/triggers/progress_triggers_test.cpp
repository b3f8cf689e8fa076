/*
 * Runs three scene components through real frames and checks how they react to saved progress: one
 * switches an object by mission number, one silences the reward of a boss already beaten, one
 * reports whether a chest was opened before. Bosses and chests share a two-step rule. Their own
 * call only notes the defeat or opening, and the LevelCompleted event then writes it to SaveStore,
 * so a lost level leaves no trace. The tests therefore control the order of call, frames, scene
 * load and event.
 */
#include <string>
#include <vector>

#include "game_data/activation_tracker_by_level_id.h"
#include "game_data/boss_completion_checker.h"
#include "game_data/chest_opening_checker.h"
#include "game_data/game_values.h"
#include "platform/core/find.h"
#include "platform/core/scene.h"
#include "platform/save/save_store.h"
#include "tests/platform/content/content_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/gameplay/gameplay_helpers.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::Game::ActivationTrackerByLevelID;
using Scripts::Game::BossCompletionChecker;
using Scripts::Game::ChestOpeningChecker;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::Utils::RandomAmountObjectThrower;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;

constexpr float kDt = 1.f / 60;

class ProgressTriggersTest : public ContentTest {
protected:
    // At kDt a count of 60 is one second of game time.
    void Frames(int count) { Engine::Current().RunFrames(count, kDt); }
    template <class T>
    static std::vector<T*> All() {
        std::vector<T*> found;
        FindObjectsOfType(found);
        return found;
    }
    // A key that was never written reads as false, the same as a stored false.
    static bool Saved(const std::string& key) { return SaveStore::LoadBool(key, false); }
};

TEST_F(ProgressTriggersTest, TheTrackerShowsItsObjectFromItsMissionOnEachTimeItIsEnabled) {
    struct Case {
        int saved;  // -2: key absent
        int threshold;
        bool shown;
    };
    // The object shows when the saved mission is at least the threshold: 3 against 3 shows, 3
    // against 4 hides. A missing key counts as mission 0, so it meets threshold 0, while a stored
    // -1 does not.
    const Case cases[] = {{-2, 0, true}, {-2, 1, false}, {-1, 0, false}, {3, 3, true}, {3, 4, false}};
    for (const Case& c : cases) {
        // The store lives through the whole loop, so the previous case's value has to go first.
        SaveStore::DeleteKey(GameValuesKeys::Key(GameValues::LastOpenedLevelID));
        if (c.saved != -2) {
            ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), c.saved));
        }
        auto* shown = SceneObject::Create("Shown");
        // Starts in the opposite state, so a tracker that did nothing would fail the case.
        shown->SetActive(!c.shown);
        auto* holder = SceneObject::Create("Tracker");
        // Kept inactive until both fields are set, because the tracker acts on them when it is
        // enabled.
        holder->SetActive(false);
        auto* tracker = holder->AddComponent<ActivationTrackerByLevelID>();
        tracker->_sceneObjectToActivate = Ref<SceneObject>(shown);
        tracker->_levelIDToActivate = c.threshold;
        holder->SetActive(true);
        EXPECT_EQ(shown->activeSelf(), c.shown) << "saved " << c.saved << ", from mission " << c.threshold;
    }

    // Progress made while the tracker was off shows on the next enable.
    auto* shown = SceneObject::Create("Later");
    auto* tracker = SceneObject::Create("Tracker")->AddComponent<ActivationTrackerByLevelID>();
    tracker->_levelIDToActivate = 5;
    tracker->_sceneObjectToActivate = Ref<SceneObject>(shown);
    // The fields were set after the tracker joined an active object; switching it off and on gives
    // it an enable that sees them.
    tracker->SetEnabled(false);
    tracker->SetEnabled(true);
    EXPECT_FALSE(shown->activeSelf());
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), 5));
    tracker->SetEnabled(false);
    tracker->SetEnabled(true);
    EXPECT_TRUE(shown->activeSelf());
}

class BossTest : public ProgressTriggersTest {
protected:
    // A boss object carrying the checker and its reward thrower (3 to 5 coins).
    BossCompletionChecker& MakeBoss(const std::string& name) {
        auto* boss = SceneObject::Create(name);
        // Inactive while it is wired up, so the checker does not start before it has its thrower
        // and the listener. The object's name matters, as it becomes the end of the save key.
        boss->SetActive(false);
        thrower = boss->AddComponent<RandomAmountObjectThrower>();
        thrower->SetMinMaxAmount(3, 5);
        auto* checker = boss->AddComponent<BossCompletionChecker>();
        checker->_thrower = Ref<RandomAmountObjectThrower>(thrower);
        checker->_bossAlreadyCompleted.AddListener([this] { ++alreadyCompleted; });
        boss->SetActive(true);
        return *checker;
    }
    // Points to the thrower of the boss made last; a second MakeBoss overwrites it. The counter
    // below adds up over every boss of the test.
    RandomAmountObjectThrower* thrower = nullptr;
    int alreadyCompleted = 0;
};

TEST_F(BossTest, ABeatenBossPaysNothingASecondAfterItsFirstFrame) {
    ASSERT_TRUE(SaveStore::SaveBool("IsBossWasCompletedBossRoot", true));
    MakeBoss("BossRoot");
    Frames(30);
    EXPECT_EQ(alreadyCompleted, 0);
    EXPECT_EQ(thrower->GetMaxAmount(), 5);
    // The check waits one second. The first 30 frames end at half a second with nothing changed,
    // and these 40 bring the total to about 1.17 seconds. The 120 frames further down show that it
    // does not repeat.
    Frames(40);
    EXPECT_EQ(alreadyCompleted, 1);
    EXPECT_EQ(thrower->GetMinAmount(), 0);
    EXPECT_EQ(thrower->GetMaxAmount(), 0);
    Frames(120);
    EXPECT_EQ(alreadyCompleted, 1);
}

TEST_F(BossTest, ARenamedBossHasForgottenItsCompletion) {
    ASSERT_TRUE(SaveStore::SaveBool("IsBossWasCompletedBossRoot", true));
    MakeBoss("BossRoot2");
    // One and a half seconds, well past the check. It looked for a key ending in BossRoot2, which
    // was never saved.
    Frames(90);
    EXPECT_EQ(alreadyCompleted, 0);
    EXPECT_EQ(thrower->GetMaxAmount(), 5);
}

// A boss beaten in a level that is then lost must still pay on the retry; its body is removed before the
// level ends, and the defeat counts all the same.
TEST_F(BossTest, TheDefeatIsSavedOnlyWhenTheLevelIsCompleted) {
    BossCompletionChecker& boss = MakeBoss("BossRoot");
    Frames(2);
    boss.OnBossCompleted();
    // The reference is not used after this, since the frames below remove the object. The noted
    // defeat must outlive the component to be saved by the event.
    Object::Destroy(&boss.sceneObject());
    Frames(2);
    EXPECT_FALSE(Saved("IsBossWasCompletedBossRoot"));
    EventController::Raise<EventMessage::LevelCompleted>();
    EXPECT_TRUE(Saved("IsBossWasCompletedBossRoot"));

    // Needs a new name, because the key of BossRoot is already saved. It was never defeated, so
    // the same event must not write a key for it.
    BossCompletionChecker& untouched = MakeBoss("OtherBoss");
    Frames(2);
    EventController::Raise<EventMessage::LevelCompleted>();
    EXPECT_FALSE(Saved(untouched.Key()));
}

TEST_F(BossTest, ABossDestroyedBeforeItsCheckDoesNothing) {
    ASSERT_TRUE(SaveStore::SaveBool("IsBossWasCompletedBossRoot", true));
    BossCompletionChecker& boss = MakeBoss("BossRoot");
    Frames(2);
    // Two frames in, the check is still pending; the saved completion means it would have fired
    // had the boss stayed.
    Object::Destroy(&boss.sceneObject());
    Frames(90);
    EXPECT_EQ(alreadyCompleted, 0);
}

// The probe beside each active chest logs "add0;" for not opened and "add1;" for already opened.
// The inactive chest must take no number, and the nested one shows that children are counted too.
constexpr const char* kChests = R"({"$id": "scenes/Level", "$type": "Scene", "name": "Level", "objects": [
    {"id": "a", "name": "ChestA", "components": [{"type": "ChestOpeningChecker", "id": "ca", "fields": {
        "_onChestWasNotOpened": [{"target": {"$obj": "a"}, "component": "Probe", "method": "Add", "arg": {"int": 0}}],
        "_onChestWasAlreadyOpened": [{"target": {"$obj": "a"}, "component": "Probe", "method": "Add", "arg": {"int": 1}}]}},
        {"type": "Probe"}]},
    {"id": "off", "name": "Disabled", "active": false, "components": [{"type": "ChestOpeningChecker"}]},
    {"id": "g", "name": "Group", "children": [
        {"id": "b", "name": "ChestB", "components": [{"type": "ChestOpeningChecker", "id": "cb", "fields": {
            "_onChestWasNotOpened": [{"target": {"$obj": "b"}, "component": "Probe", "method": "Add", "arg": {"int": 0}}],
            "_onChestWasAlreadyOpened": [{"target": {"$obj": "b"}, "component": "Probe", "method": "Add", "arg": {"int": 1}}]}},
            {"type": "Probe"}]}]}]})";

class ChestsTest : public ProgressTriggersTest {
protected:
    // Loading replaces the scene, so pointers and probe logs from the previous load are gone and
    // the list is fetched anew. The frame lets the chests raise their events. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void LoadLevel() {
        SceneManager::LoadSceneNow("Level");
        Frames(1);
        chests = All<ChestOpeningChecker>();
        ASSERT_EQ(chests.size(), 2u);
    }
    static std::string Events(const ChestOpeningChecker& chest) { return chest.sceneObject().GetComponent<Probe>()->log; }
    std::vector<ChestOpeningChecker*> chests;
};

TEST_F(ChestsTest, ChestsKeepTheirNumbersAcrossLoadsAndOnlyACompletedLevelRemembersAnOpening) {
    Write("scenes/Level.scene.json", kChests);
    ASSERT_TRUE(Content::Mount(root));
    // The level number ends the chest key: index 0 in level 4 gives "IsChestWasOpened04", and
    // index 1 gives "IsChestWasOpened14".
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastPlayedLevelID), 4));

    LoadLevel();
    EXPECT_EQ(chests[0]->sceneObject().name(), "ChestA");
    EXPECT_EQ(chests[0]->ChestIndex(), 0);
    EXPECT_EQ(chests[1]->ChestIndex(), 1);
    EXPECT_EQ(Events(*chests[0]), "add0;");

    // Opened, then the level is lost: nothing is remembered.
    chests[0]->ChestWasOpened();
    LoadLevel();
    EXPECT_EQ(Events(*chests[0]), "add0;");

    chests[0]->ChestWasOpened();
    EventController::Raise<EventMessage::LevelCompleted>();
    EXPECT_TRUE(Saved("IsChestWasOpened04"));
    EXPECT_FALSE(Saved("IsChestWasOpened14"));

    LoadLevel();
    // An opened chest still takes its number. If it were skipped, ChestB would become 0 and read
    // the wrong key.
    EXPECT_EQ(chests[0]->ChestIndex(), 0);
    EXPECT_EQ(Events(*chests[0]), "add1;");
    EXPECT_EQ(Events(*chests[1]), "add0;");
}

}  // namespace
}  // namespace Korvane::Testing
