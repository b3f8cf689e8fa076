/*
 * Follows a level from its start to its saved result: building the mission, counting enemy deaths,
 * the delay and freeze at the end, the results write, the spread of the soft reward and the store
 * review. The flow tests write mission content, start mission 0 and run three frames before they
 * act; deaths and earnings then arrive as events. Recorders are created before the step whose
 * messages they catch. The results, reward and review tests call static LevelManager functions
 * after Mount, with no mission running. Save tests hook the store just before its rename, to count
 * writes or refuse them.
 */
#include <limits>
#include <optional>

#include "characters/main_character_controller.h"
#include "game_data/game_values.h"
#include "platform/audio/audio_source.h"
#include "platform/random/random.h"
#include "platform/save/save_store.h"
#include "platform/services/services.h"
#include "platform/services/store_services.h"
#include "platform/time/time.h"
#include "services/store/in_app_review.h"
#include "tests/world/mission/mission_fixture.h"
#include "toolkit/gameplay/gameplay_helpers.h"
#include "world/level/level_manager.h"
#include "world/targets/target_type_rules.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using EventSystem::EventController;
using EventSystem::EventMessage;
using EventSystem::PopupArgs;
using Scripts::Characters::MainCharacterController;
using Scripts::HelpfulScripts::DataAssets::PopupNames;
using Scripts::HelpfulScripts::Utils::RandomAmountObjectThrower;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;
using Scripts::World::LevelManager;

class LevelManagerTest : public MissionTest {
protected:
    // Looked up in the scene on each call, so the result is null when no manager exists. The first
    // test asserts on that before using it.
    LevelManager* Manager() { return FindFirstObjectOfType<LevelManager>(); }
    static void EnemyDies() {
        // The cast gives the null the argument type the event carries. The rules count a death
        // without a character, and a default MissionSpec is complete after three of them.
        EventController::Invoke(EventMessage::OnEnemyDeath, static_cast<MainCharacterController*>(nullptr));
    }
    // Passing -1 as the default tells a key that was never saved from one stored as 0.
    static int Int(GameValues key, int def = 0) { return SaveStore::LoadInt(GameValuesKeys::Key(key), def); }
    int SaveWrites() const { return _writes; }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    int LinesWith(std::string_view text) const {
        int count = 0;
        for (const std::string& line : log->Lines()) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // The hook runs once per write, just before the new file takes the old one's place, and
    // returning true lets the write go on. Call this after the set-up has saved its own values, or
    // those writes are counted too.
    void CountWrites() {
        engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([this] {
            ++_writes;
            return true;
        });
    }

private:
    int _writes = 0;
};

TEST_F(LevelManagerTest, TheLevelIsBuiltThenTheHeroIsSpawnedAndTheFaderHidden) {
    WriteMissionContent({MissionSpec{}});
    // The recorders have to exist before StartMission, since the messages are sent while the level
    // starts.
    Recorder<> spawn(EventMessage::SpawnPlayer);
    Recorder<> fader(EventMessage::HideSceneLoaderFader);
    Recorder<int, int, Sprite*, Color> types(EventMessage::SetMissionType);
    StartMission(0);
    Frames(3);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(Manager()->IsLevelCreated());
    EXPECT_EQ(spawn.calls.size(), 1u);
    EXPECT_EQ(fader.calls.size(), 1u);
    EXPECT_EQ(types.calls.size(), 1u);
    ASSERT_EQ(Manager()->Rules().size(), 1u);
    // Each target entry gets a rule object, placed under the manager in the hierarchy.
    EXPECT_EQ(Manager()->Rules()[0]->sceneObject().transform().parent(), &Manager()->transform());
    // The default of -1 makes this prove that the start stored a 0, not that the key is missing.
    EXPECT_EQ(Int(GameValues::FailedCount, -1), 0);
    // An empty slot sends the empty text (slots 1 and 2 are empty until start-up restores them).
    EXPECT_TRUE(log->ContainsSubstring(
        "SendProgressionEvent | progressionStatus = Start | level = 0 | customFields = "
        "{\"SelectedHeroName\":\"Hero\","
        "\"SelectedWeaponName_0\":\"Pistol\",\"SelectedWeaponName_1\":\"\",\"SelectedWeaponName_2\":\"\"}"))
        << ::testing::PrintToString(log->Lines());
}

// The parameter is the mission's level reference, the one thing that differs between the cases.
class FailedLoadTest : public LevelManagerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(FailedLoadTest, AFailedLevelLoadGoesBackToTheMap) {
    WriteMissionContent({MissionSpec{.level = GetParam()}});
    Recorder<std::string> load(EventMessage::LoadScene);
    Recorder<> spawn(EventMessage::SpawnPlayer);
    StartMission(0);
    Frames(3);
    // The mission's own start asked for "Game" first.
    ASSERT_EQ(load.calls.size(), 2u);
    EXPECT_EQ(std::get<0>(load.calls[1]), "MapScene");
    // The hero must not appear in a level that was not built.
    EXPECT_TRUE(spawn.calls.empty());
    EXPECT_TRUE(log->ContainsSubstring("[LevelManager]: Failed to load the level | level = 0"));
    EXPECT_TRUE(log->ContainsSubstring("SendErrorEvent"));
}

// A reference to nothing, no reference, and an asset that exists but is no template (so its instantiation
// is started and fails).
INSTANTIATE_TEST_SUITE_P(Levels, FailedLoadTest,
                         ::testing::Values("templates/levels/Missing", "", "data/MissionInfos"),
                         [](const auto& info) {
                             // Test names may not contain slashes or be empty, so the paths are
                             // mapped to words here.
                             if (info.param.empty()) return std::string("NoTemplate");
                             return info.param.starts_with("data/") ? std::string("NotATemplate")
                                                                    : std::string("MissingTemplate");
                         });

// The level's counted currency saturates at the int range, as the saved sums do, instead of wrapping.
TEST_F(LevelManagerTest, CountedCurrencySaturatesAtTheIntRange) {
    // The sum stops at the limit and the excess is forgotten. In the last row top + 5 stays at
    // top, and -10 then gives top - 10, not top - 5.
    struct Case {
        const char* name;
        std::vector<int> amounts;
        int expected;
    };
    const int top = std::numeric_limits<int>::max();
    const int bottom = std::numeric_limits<int>::min();
    const Case cases[] = {
        {"AddsUp", {5, 7}, 12},
        {"StopsAtTheTop", {top, 1, 100}, top},
        {"StopsAtTheBottom", {bottom, -1}, bottom},
        {"ComesBackFromTheTop", {top, 5, -10}, top - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* object = SceneObject::Create("Counter");
        object->SetActive(false);  // the handlers alone, no level flow
        auto* manager = object->AddComponent<LevelManager>();
        // Both currencies get the same amounts, so a handler that added to the wrong counter would
        // double one sum and leave the other at 0.
        for (int amount : c.amounts) {
            manager->OnAddSoftCurrency(amount);
            manager->OnAddHardCurrency(amount);
        }
        EXPECT_EQ(manager->SoftCurrencyEarned(), c.expected);
        EXPECT_EQ(manager->HardCurrencyEarned(), c.expected);
    }
}

// The freeze's time-scale and physics-step tweens take the tween library's default ease: half-way through
// its second, each value is well below half its start (a linear tween would sit at half).
TEST_F(LevelManagerTest, TheFreezeTweensTakeTheDefaultEase) {
    // A single target, so one death starts the end of the level.
    WriteMissionContent({MissionSpec{.targetCounts = {1}}});
    StartMission(0);
    Frames(3);
    // Taken before the freeze, so that later steps can be read as a fraction of the normal one.
    const float step = Time::fixedDeltaTime();
    ASSERT_GT(step, 0.f);
    EnemyDies();
    // Stops in the first frame in which the scale has moved. That frame and the 29 below make 30,
    // half of the tween's second.
    ASSERT_TRUE(engine().RunUntil([] { return Time::timeScale() < 1.f; }, 30));
    const float firstScale = Time::timeScale();
    const float firstStep = Time::fixedDeltaTime() / step;
    Frames(29);  // half a second of real time since the tweens began
    // An ease that leaves (1 - t) squared has 0.25 left at t = 0.5. The tolerance accepts 0.19 to
    // 0.31, which keeps out the 0.5 of a linear tween.
    const float scale = Time::timeScale();
    const float fixed = Time::fixedDeltaTime() / step;
    // The default ease moves fast at first, then slows: about 0.25 left half-way, against 0.5 for linear.
    EXPECT_NEAR(scale, 0.25f, 0.06f) << firstScale;
    EXPECT_NEAR(fixed, 0.25f, 0.06f) << firstStep;
}

// The hero dies in the delay after the last target: the level is already saved as won, so no failure popup.
TEST_F(LevelManagerTest, AHeroKilledDuringTheCompletionDelayQueuesNoFailurePopup) {
    WriteMissionContent({MissionSpec{}});
    // A player's hero: only a player's death asks for the failure popup.
    Write("templates/Hero.template.json", R"({"$id": "templates/Hero", "$type": "Template",
        "root": {"name": "Hero", "components": [
            {"type": "Attributes", "id": "attributes", "fields": {"_attributes": [
                {"_name": "Health", "_value": 100, "_minValue": 0, "_maxValue": 100}]}},
            {"type": "Inventory"}, {"type": "MotorInputCharacter"},
            {"type": "MainCharacterController", "fields": {"_attributes": {"$comp": "attributes"}}}]}})");
    StartMission(0);
    Frames(3);
    MainCharacterController* hero = FindFirstObjectOfType<MainCharacterController>();
    ASSERT_NE(hero, nullptr);
    // Without this the test could pass for the wrong reason: the death of a hero who is no player
    // asks for no popup anyway.
    ASSERT_TRUE(hero->IsPlayer());
    EventController::Invoke(EventMessage::SetLevelCompleteDelay, 2.f);
    // Recorded on the queue message, since that is the way a failure popup would come.
    Recorder<PopupNames, PopupArgs> queued(EventMessage::SetPopupInQueueByEnum);

    for (int death = 0; death < 3; ++death) EnemyDies();
    ASSERT_TRUE(Manager()->IsCompleted());
    Seconds(1.f);  // inside the delay: LevelCompleted is still to come
    hero->Death();
    // Long enough for the rest of the delay and the freeze, so a late request would be seen as
    // well.
    Seconds(3.f);
    EXPECT_TRUE(queued.calls.empty());
}

// A fourth death during the delay (an explosion, a spawner's enemy) must neither pay again nor end twice.
TEST_F(LevelManagerTest, CompletionRunsOnceWithAFourthDeathDuringTheDelay) {
    WriteMissionContent({MissionSpec{}});
    StartMission(0);
    Frames(3);
    EventController::Invoke(EventMessage::SetLevelCompleteDelay, 2.f);
    EventController::Invoke(EventMessage::AddSoftCurrency, 7);
    EventController::Invoke(EventMessage::AddHardCurrency, 2);
    Recorder<> completed(EventMessage::LevelCompleted);
    Recorder<PopupNames, PopupArgs> popups(EventMessage::ShowPopupByEnum);
    // Placed after the mission start, which saves values of its own, so the count covers the
    // completion alone.
    CountWrites();

    for (int death = 0; death < 3; ++death) EnemyDies();
    EXPECT_TRUE(Manager()->IsCompleted());
    EXPECT_EQ(SaveWrites(), 1);  // the whole result in one write
    EXPECT_EQ(Int(GameValues::SoftCurrency), 7);
    Seconds(1.f);
    // One second into the two-second delay, when the level is already complete but its end has not
    // been shown.
    EnemyDies();
    EventController::Invoke(EventMessage::AddSoftCurrency, 5);  // shown, not saved
    // Runs past the delay and the freeze, so a second ending would have had time to show.
    Seconds(5.f);

    EXPECT_EQ(SaveWrites(), 1);
    EXPECT_EQ(Int(GameValues::SoftCurrency), 7);
    EXPECT_EQ(Int(GameValues::HardCurrency), 2);
    EXPECT_EQ(Int(GameValues::ExpPoints), 30);
    EXPECT_EQ(LinesWith("SendProgressionEvent | progressionStatus = Complete | level = 0"), 1);
    EXPECT_EQ(completed.calls.size(), 1u);
    ASSERT_EQ(popups.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(popups.calls[0]), PopupNames::LevelCompletedPopup);
    const PopupArgs& args = std::get<1>(popups.calls[0]);
    // Asserted before the indexing below, which would read past the end of a shorter list.
    ASSERT_EQ(args.size(), 3u);
    // The popup reads the running counter when it opens, so it shows 7 + 5 = 12, while the save
    // keeps the 7 earned by the time of completion.
    EXPECT_EQ(std::get<std::int32_t>(args[0]), 12);
    EXPECT_EQ(std::get<std::int32_t>(args[1]), 2);
    EXPECT_EQ(std::get<std::int32_t>(args[2]), 30);
}

TEST_F(LevelManagerTest, TwoEntriesOfOneTypeBothHaveToReport) {
    // Both rules hear every death. The first one leaves 0 and 1 to go, so completion must count
    // entries: tracking by type would end the level here.
    WriteMissionContent({MissionSpec{.targetTypes = {0, 0}, .targetCounts = {1, 2}}});
    StartMission(0);
    Frames(3);
    EnemyDies();  // the first rule reaches 0, the second 1
    EXPECT_FALSE(Manager()->IsCompleted());
    EnemyDies();
    EXPECT_TRUE(Manager()->IsCompleted());
}

TEST_F(LevelManagerTest, AnEmptyTargetListNeverCompletes) {
    // With no entries there is no rule to report, and "none left" must not be taken for "all
    // done".
    WriteMissionContent({MissionSpec{.targetTypes = {}, .targetCounts = {}}});
    StartMission(0);
    Frames(3);
    for (int death = 0; death < 5; ++death) EnemyDies();
    EXPECT_FALSE(Manager()->IsCompleted());
}

// The delay runs on game time (a pause holds it); the freeze and the popup run on real time; the level's own
// sounds fall silent, the sound manager's keep playing; physics stops at a step of 0 and frames still run.
TEST_F(LevelManagerTest, TheEndSequenceOnScaledAndRealClocks) {
    WriteMissionContent({MissionSpec{.targetCounts = {1}}});
    StartMission(0);
    Frames(3);
    auto* levelSound = SceneObject::Create("Torch")->AddComponent<AudioSource>();
    levelSound->SetVolume(1.f);
    auto* soundManager = SceneObject::Create("SoundManager");
    // The music sits under the sound manager while the torch stands alone, which is the difference
    // the muting has to respect.
    auto* ownSound = SceneObject::Create("Music", &soundManager->transform())->AddComponent<AudioSource>();
    ownSound->SetVolume(1.f);
    EventController::Invoke(EventMessage::SetLevelCompleteDelay, 1.f);
    Recorder<> completed(EventMessage::LevelCompleted);
    Recorder<> minimap(EventMessage::HideMinimap);
    Recorder<PopupNames, PopupArgs> popups(EventMessage::ShowPopupByEnum);

    EnemyDies();
    Time::SetTimeScale(0.f);  // paused during the delay
    // Three real seconds, three times the delay. If the delay ran on real time, the torch would be
    // silent by now.
    Seconds(3.f);
    EXPECT_FLOAT_EQ(levelSound->volume(), 1.f);
    Time::SetTimeScale(1.f);
    // Takes game time 0.1 s past the one-second delay, into the freeze: the level's sounds are
    // off, but time still moves and LevelCompleted has not been raised.
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(levelSound->volume(), 0.f);
    EXPECT_FLOAT_EQ(ownSound->volume(), 1.f);
    EXPECT_TRUE(completed.calls.empty());
    EXPECT_GT(Time::timeScale(), 0.f);
    // Brings the total to 2.1 s, past the delay and the one-second freeze, so both clocks stand at
    // 0 and the closing messages have gone out.
    Seconds(1.f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.f);
    EXPECT_EQ(completed.calls.size(), 1u);
    EXPECT_EQ(minimap.calls.size(), 1u);
    EXPECT_EQ(popups.calls.size(), 1u);
    Frames(30);  // a physics step of 0 is physics stopped, not an endless loop
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.f);
}

// A retry or the map, during the delay or during the freeze: the loader sets the clocks back, and nothing of
// the end sequence may freeze, mute or show anything in the next scene.
class LeaveDuringTheEndTest : public LevelManagerTest, public ::testing::WithParamInterface<float> {};

TEST_P(LeaveDuringTheEndTest, NothingOfTheEndReachesTheNextScene) {
    WriteMissionContent({MissionSpec{.targetCounts = {1}}});
    StartMission(0);
    Frames(3);
    EventController::Invoke(EventMessage::SetLevelCompleteDelay, 1.f);
    Recorder<> completed(EventMessage::LevelCompleted);
    Recorder<PopupNames, PopupArgs> popups(EventMessage::ShowPopupByEnum);
    EnemyDies();
    Seconds(GetParam());
    SceneManager::LoadSceneNow("Other");
    Time::SetTimeScale(1.f);  // as the scene loader does on every load
    Time::SetFixedDeltaTime(0.02f);
    // Created after the change of scene, so a drop in its volume could only come from the old
    // level's end sequence.
    auto* source = SceneObject::Create("Ambience")->AddComponent<AudioSource>();
    source->SetVolume(1.f);
    // Four seconds outlast the delay and the freeze together, so anything left running would show
    // itself.
    Seconds(4.f);
    EXPECT_TRUE(completed.calls.empty());
    EXPECT_TRUE(popups.calls.empty());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(source->volume(), 1.f);
    // The win is saved at the last death and not at the end of the sequence, so leaving early does
    // not lose it.
    EXPECT_TRUE(SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, 0), false));
}

INSTANTIATE_TEST_SUITE_P(Moments, LeaveDuringTheEndTest, ::testing::Values(0.5f, 1.5f), [](const auto& info) {
    return std::string(info.param < 1.f ? "InTheDelay" : "InTheFreeze");
});

// ---- results ----

struct ResultsCase {
    const char* name;
    int levelID;
    // Empty means the key is never saved, which is different from a stored 0: mission 0 is a valid
    // id.
    std::optional<int> lastOpened;
    int storedSoft, storedHard, storedExp;
    int earnedSoft, earnedHard, expReward;
    // What the disk holds after the call. Experience is a running total that a level-up does not
    // reset, and the currencies include the level rewards.
    int lastOpenedAfter, softAfter, hardAfter, expAfter, levelAfter;
};

class ResultsTest : public LevelManagerTest, public ::testing::WithParamInterface<ResultsCase> {};

TEST_P(ResultsTest, SavesTheResultsTogether) {
    const ResultsCase& c = GetParam();
    // A total that reaches a row's ExpToNextLevel moves the player to the next level and pays that
    // next level's row. For "LevelUpPaysItsRowWithTheRest", 90 + 20 = 110 passes 100, so level 2
    // pays 20 and 2: soft 100 + 5 + 20 = 125, hard 10 + 1 + 2 = 13.
    WriteTable("PlayerLevels", nlohmann::json::parse(R"([
        {"LevelNum": 1, "ExpToNextLevel": 100, "RewardSoft": 10, "RewardHard": 1},
        {"LevelNum": 2, "ExpToNextLevel": 250, "RewardSoft": 20, "RewardHard": 2},
        {"LevelNum": 3, "ExpToNextLevel": 450, "RewardSoft": 40, "RewardHard": 4}])"));
    Mount();
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::SoftCurrency), c.storedSoft));
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::HardCurrency), c.storedHard));
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::ExpPoints), c.storedExp));
    if (c.lastOpened) {
        ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), *c.lastOpened));
    }
    // The engine owns the mission, so the reference stays good for the rest of the test.
    auto& mission = Engine::Current().Own(std::make_unique<Scripts::DataAssets::MissionInfo>());
    mission.LevelID = c.levelID;
    mission.ExpReward = c.expReward;
    CountWrites();

    EXPECT_TRUE(LevelManager::SaveMissionResults(mission, c.earnedSoft, c.earnedHard));
    // One write for the whole result means that an interruption cannot leave a completed mission
    // without its currency, or the reverse.
    EXPECT_EQ(SaveWrites(), 1);
    // Drops the values in memory, so the checks below read what reached the disk.
    SaveStore::ReloadFromDisk();
    EXPECT_TRUE(SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, c.levelID), false));
    // The last opened id can rise but not fall: finishing mission 2 with 5 stored leaves 5.
    EXPECT_EQ(Int(GameValues::LastOpenedLevelID, -1), c.lastOpenedAfter);
    EXPECT_EQ(Int(GameValues::SoftCurrency), c.softAfter);
    EXPECT_EQ(Int(GameValues::HardCurrency), c.hardAfter);
    EXPECT_EQ(Int(GameValues::ExpPoints), c.expAfter);
    EXPECT_EQ(Int(GameValues::PlayerLevel), c.levelAfter);
    EXPECT_TRUE(log->ContainsSubstring(fmt::format("itemId = Level_{0}", c.levelID)));
}

// In "TwoLevelsUp", 90 + 200 = 290 passes both 100 and 250 but not 450, so the player is at level
// 3. The rows for levels 2 and 3 are both paid: soft 20 + 40 = 60 and hard 2 + 4 = 6.
INSTANTIATE_TEST_SUITE_P(
    Missions, ResultsTest,
    ::testing::Values(
        ResultsCase{"FreshSaveMissionZero", 0, std::nullopt, 0, 0, 0, 5, 0, 30, 0, 5, 0, 30, 1},
        ResultsCase{"OlderMissionKeepsTheLastOpened", 2, 5, 10, 3, 0, 4, 1, 30, 5, 14, 4, 30, 1},
        ResultsCase{"NewerMissionRaisesIt", 6, 5, 0, 0, 0, 0, 0, 30, 6, 0, 0, 30, 1},
        ResultsCase{"LevelUpPaysItsRowWithTheRest", 3, 2, 100, 10, 90, 5, 1, 20, 3, 125, 13, 110, 2},
        ResultsCase{"TwoLevelsUp", 3, 2, 0, 0, 90, 0, 0, 200, 3, 60, 6, 290, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelManagerTest, AnInterruptedResultsWriteLeavesTheSaveAsItWas) {
    Mount();
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::SoftCurrency), 50));
    auto& mission = Engine::Current().Own(std::make_unique<Scripts::DataAssets::MissionInfo>());
    mission.LevelID = 1;
    mission.ExpReward = 30;
    // Returning false stops the write before the rename, so the old save file stays in place as if
    // the game had been cut off there.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    EXPECT_FALSE(LevelManager::SaveMissionResults(mission, 10, 1));
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    // Reads the file again, as the next start of the game would.
    SaveStore::ReloadFromDisk();
    // Asks for the key itself, because a load with a default could not tell "never written" from
    // "written as false".
    EXPECT_FALSE(SaveStore::KeyExists(GameValuesKeys::Key(GameValues::IsLevelCompleted, 1)));
    EXPECT_EQ(Int(GameValues::SoftCurrency), 50);
    EXPECT_FALSE(SaveStore::KeyExists(GameValuesKeys::Key(GameValues::ExpPoints)));
    EXPECT_FALSE(SaveStore::KeyExists(GameValuesKeys::Key(GameValues::LastOpenedLevelID)));
}

// A failed results write made "continue" replay the mission: the completion was dropped from memory as well.
// The game goes on with what it showed, and the next write that succeeds carries the whole result.
TEST_F(LevelManagerTest, AResultsWriteTheDiskRefusesStandsInTheGameAndReachesTheDiskLater) {
    Mount();
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::SoftCurrency), 50));
    auto& mission = Engine::Current().Own(std::make_unique<Scripts::DataAssets::MissionInfo>());
    mission.LevelID = 1;
    mission.ExpReward = 30;
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    EXPECT_FALSE(LevelManager::SaveMissionResults(mission, 10, 1));
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    // A line counts once even if it carries both tags. The store and the level manager must not
    // each report the same failure.
    int saveErrors = 0;
    for (const std::string& line : log->Lines(LogType::Error))
        saveErrors += line.find("[SaveStore]") != std::string::npos || line.find("[LevelManager]") != std::string::npos;
    EXPECT_EQ(saveErrors, 1) << "the failure is logged once: " << testing::PrintToString(log->Lines());
    // Used twice with the same numbers: first against memory, while the disk still holds the old
    // save, then against the disk after a later write.
    const auto expectResults = [this] {
        EXPECT_TRUE(SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, 1), false));
        EXPECT_EQ(Int(GameValues::LastOpenedLevelID, -1), 1);  // what "continue" reads
        EXPECT_EQ(Int(GameValues::SoftCurrency), 60);
        EXPECT_EQ(Int(GameValues::HardCurrency), 1);
        EXPECT_EQ(Int(GameValues::ExpPoints), 30);
    };
    expectResults();
    // The key has nothing to do with the results. Saving it writes the full state from memory,
    // which takes the refused values along.
    ASSERT_TRUE(SaveStore::SaveInt(GameValuesKeys::Key(GameValues::FailedCount), 0));  // any later write
    SaveStore::ReloadFromDisk();
    expectResults();
}

// ---- soft reward spread ----

struct SpreadCase {
    const char* name;
    int reward;
    // Counts enemies with and without a thrower. The share is worked out from this number, not
    // from the number of throwers.
    int enemies;
    int throwers;        // the first `throwers` enemies carry one (on a child)
    int templateAmount;  // what the templates set
    int expectedSum;     // over the throwers
};

class SpreadTest : public LevelManagerTest, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(SpreadTest, SpreadsTheRewardOverTheThrowers) {
    const SpreadCase& c = GetParam();
    WriteMissionContent({MissionSpec{}});
    Mount();
    // The amounts are drawn at random, so the sum is checked over twenty seeds: it has to hold for
    // each draw, not just a lucky one.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Random::InitState(seed);
        std::vector<RandomAmountObjectThrower*> throwers;
        std::vector<SceneObject*> made;
        for (int i = 0; i < c.enemies; ++i) {
            auto* enemy = SceneObject::Create(fmt::format("Enemy{0}", i));
            // Registering under the tag is what lets AssignSoftCurrency find the enemy, since it
            // is passed the reward and nothing else.
            Register(*enemy, LevelManager::kEnemiesTag);
            made.push_back(enemy);
            if (i >= c.throwers) continue;
            auto* thrower =
                SceneObject::Create("Drops", &enemy->transform())->AddComponent<RandomAmountObjectThrower>();
            thrower->SetMinMaxAmount(c.templateAmount, c.templateAmount);
            throwers.push_back(thrower);
        }
        LevelManager::AssignSoftCurrency(c.reward);
        int sum = 0;
        for (RandomAmountObjectThrower* t : throwers) {
            // The random range is narrowed to one value, so what the enemies drop adds up to the
            // reward exactly.
            EXPECT_EQ(t->GetMinAmount(), t->GetMaxAmount());
            // With fewer enemies than reward units the share is at least 1, so no thrower may end
            // up empty. Otherwise the template amounts stay and single units are added on top.
            if (c.enemies < c.reward) {
                EXPECT_GE(t->GetMaxAmount(), 1) << "seed " << seed;
            }
            sum += t->GetMaxAmount();
        }
        EXPECT_EQ(sum, c.expectedSum) << "seed " << seed;
        // A reward past the cap is spread as the cap, and said so: one draw per unit must not stall the frame.
        EXPECT_EQ(log->ContainsSubstring("[LevelManager]: The soft reward passes the cap"),
                  c.reward > LevelManager::kMaxSpreadSoftReward);
        for (SceneObject* o : made) Object::Destroy(o);
        // Lets the destroyed enemies go before the next seed. If they were still registered, they
        // would take part of its reward.
        Frames(1);
    }
}

// Two units over five enemies leave less than one each, so the templates' 3 stays and two picks
// add 1 each: 5 * 3 + 2 = 17. In "OnlyThrowersReceive" four enemies set the share, but the two
// with throwers get all 10. With no throwers, or no enemies, nothing is handed out.
INSTANTIATE_TEST_SUITE_P(
    Rewards, SpreadTest,
    ::testing::Values(SpreadCase{"TenOverThree", 10, 3, 3, 0, 10},
                      SpreadCase{"TwoOverFiveKeepsTheTemplatesAndPicksTwice", 2, 5, 5, 3, 5 * 3 + 2},
                      SpreadCase{"OnlyThrowersReceive", 10, 4, 2, 0, 10},
                      SpreadCase{"NoEnemies", 10, 0, 0, 0, 0}, SpreadCase{"NoThrowers", 10, 3, 0, 0, 0},
                      SpreadCase{"PerOfOneGivesOne", 5, 3, 3, 0, 5},
                      SpreadCase{"AtTheCapSpreadsWhole", LevelManager::kMaxSpreadSoftReward, 3, 3, 0,
                                 LevelManager::kMaxSpreadSoftReward},
                      SpreadCase{"PastTheCapSpreadsTheCap", 2000000000, 3, 3, 0, LevelManager::kMaxSpreadSoftReward}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at single amounts, where the cases above look at the sum. It is a plain TEST_F, so it has
// no parameter and must not call GetParam.
TEST_F(SpreadTest, TheFirstPassGivesEachThrowerBelowItsShare) {
    WriteMissionContent({MissionSpec{}});
    Mount();
    // A source that always draws the top of a range: each first-pass amount is per - 1 = 2, then 4 picks.
    Random::InitState(7);
    std::vector<RandomAmountObjectThrower*> throwers;
    for (int i = 0; i < 3; ++i) {
        auto* enemy = SceneObject::Create("Enemy");
        Register(*enemy, LevelManager::kEnemiesTag);
        // Here the thrower sits on the enemy itself and not on a child, and it has to be found all
        // the same.
        throwers.push_back(enemy->AddComponent<RandomAmountObjectThrower>());
    }
    LevelManager::AssignSoftCurrency(10);
    for (auto* t : throwers) EXPECT_GE(t->GetMaxAmount(), 1);
    for (auto* t : throwers) EXPECT_LE(t->GetMaxAmount(), 2 + 4);
}

// ---- review ----

struct ReviewCase {
    const char* name;
    int levelID;
    bool alreadyLaunched;
    bool ready;
    // Returned for both the request and the launch; 0 is success and other values are errors.
    int code;
    int launches;
    // The flag is saved after a launch that succeeded, so a failed one leaves room to ask again.
    bool flagAfter;
    // Must not be null, because the test reads its first character to choose between the two
    // checks.
    const char* error;  // the analytics error event, or empty
};

class ReviewTest : public LevelManagerTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(ReviewTest, AsksTheStoreAfterTheDelayOnRealTime) {
    const ReviewCase& c = GetParam();
    Mount();
    // The cast is to a reference, so it throws if the service is not the local one, and the test
    // stops here with a failure.
    auto& store = dynamic_cast<LocalStoreReview&>(Services::Current().StoreReview());
    store.SetLaunchCode(c.code);
    store.SetRequestCode(c.code);
    if (c.alreadyLaunched) {
        ASSERT_TRUE(SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsInAppReviewWasLaunched), true));
    }
    if (c.ready) {  // a prompt prepared at an earlier completion
        // Preparing a prompt needs a request that succeeds, even where the case wants an error
        // later. The code is set to 0 for this step and put back afterwards.
        store.SetRequestCode(0);
        Scripts::Utils::InAppReview::RequestReview([](int) {});
        // The request finishes over some frames and not inside the call.
        Frames(5);
        ASSERT_TRUE(Scripts::Utils::InAppReview::IsReadyForLaunch);
        store.SetRequestCode(c.code);
    }
    Time::SetTimeScale(0.f);  // a pause does not hold the review
    LevelManager::CheckInAppReview(c.levelID, 1.f);
    Seconds(2.5f);
    // The 1 s passed in is not the whole wait: after 2.5 s nothing has been launched, and by 3.5 s
    // the launch has to be there.
    EXPECT_EQ(store.LaunchCount(), 0);
    Seconds(1.f);
    EXPECT_EQ(store.LaunchCount(), c.launches);
    EXPECT_EQ(SaveStore::LoadBool(GameValuesKeys::Key(GameValues::IsInAppReviewWasLaunched), false),
              c.flagAfter);
    if (*c.error != '\0')
        EXPECT_TRUE(log->ContainsSubstring(c.error)) << ::testing::PrintToString(log->Lines());
    else
        EXPECT_FALSE(log->ContainsSubstring("SendErrorEvent"));
}

// Level 2 asks for nothing even with a prompt ready. When none is ready at level 3, a request is
// made but nothing is launched in the same round, so the flag stays false. In
// "LaunchErrorKeepsTheFlag", code 5 still counts as one launch, but leaves the flag unset and
// sends the error event.
INSTANTIATE_TEST_SUITE_P(
    Levels, ReviewTest,
    ::testing::Values(ReviewCase{"LevelTwoNever", 2, false, true, 0, 0, false, ""},
                      ReviewCase{"AlreadyLaunched", 3, true, true, 0, 0, true, ""},
                      ReviewCase{"ReadyLaunchSavesTheFlag", 3, false, true, 0, 1, true, ""},
                      ReviewCase{"LaunchErrorKeepsTheFlag", 3, false, true, 5, 1, false,
                                 "InAppReviewLaunchError"},
                      ReviewCase{"NotReadyRequests", 3, false, false, 0, 0, false, ""},
                      ReviewCase{"RequestError", 4, false, false, 5, 0, false, "InAppReviewRequestError"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvane::Testing
