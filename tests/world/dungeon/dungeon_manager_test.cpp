/*
 * Plays dungeon levels from start to finish and checks completion, rewards, saved progress and the
 * popup that follows. Each test writes its content files first, then mounts them, starts a level
 * through the catalogue and loads the dungeon scene, where the manager picks the level up. Enemy
 * deaths are sent as events, without real enemies, and the results are read back from the save
 * store, the log and event recorders. A recorder has to exist before the step whose events it
 * should catch.
 */
#include <optional>

#include "characters/main_character_controller.h"
#include "game_data/dungeon_info.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "tests/world/mission/mission_fixture.h"
#include "world/dungeon/dungeon_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using EventSystem::EventController;
using EventSystem::EventMessage;
using EventSystem::PopupArgs;
using Scripts::Characters::MainCharacterController;
using Scripts::DataAssets::DungeonInfo;
using Scripts::DataAssets::DungeonInfos;
using Scripts::DataAssets::DungeonLevel;
using Scripts::HelpfulScripts::DataAssets::PopupNames;
using Scripts::Utils::GameValues;
using Scripts::Utils::GameValuesKeys;
using Scripts::Utils::Helpers;
using Scripts::World::DungeonManager;

// A "DungeonScene" beside the mission content, and one dungeon "Crypt" of three levels with growing rewards.
class DungeonManagerTest : public MissionTest {
protected:
    // The defaults give one rule that wants three deaths and three levels whose ids equal their
    // positions. Tests override single fields with designated initializers and keep the rest.
    struct DungeonSpec {
        std::vector<int> targetTypes{0};
        std::vector<int> targetCounts{3};
        std::vector<int> levelIDs{0, 1, 2};
    };

    void WriteDungeonContent() { WriteDungeonContent(DungeonSpec{}); }
    // Has to run before the content is mounted, and after lastLevelTemplate is set if a test wants
    // one, because that field is read here while the files are written.
    void WriteDungeonContent(const DungeonSpec& layout) {
        WriteMissionContent({MissionSpec{}});
        nlohmann::json levels = nlohmann::json::array();
        for (std::size_t i = 0; i < layout.levelIDs.size(); ++i) {
            // Rewards grow with the position, not with the LevelID: level 0 pays 100 soft, 2 hard
            // and 10 experience, level 2 pays 300, 6 and 30. A wrong level being paid therefore
            // shows in the amounts.
            const int n = static_cast<int>(i) + 1;
            levels.push_back({{"LevelID", layout.levelIDs[i]},
                              {"_rewardType", 1},
                              {"_softCurrencyRewardAmount", 100 * n},
                              {"_hardCurrencyRewardAmount", 2 * n},
                              {"_expReward", 10 * n}});
        }
        // Only the last level gets a template of its own. Its root is named "BossArena", which
        // lets a test tell by object name which template was played.
        if (!lastLevelTemplate.empty() && !levels.empty()) {
            levels.back()["_levelAssetReference"] = {{"$ref", lastLevelTemplate}};
            Write(lastLevelTemplate + ".template.json",
                  nlohmann::json{{"$id", lastLevelTemplate},
                                 {"$type", "Template"},
                                 {"root", {{"name", "BossArena"}, {"components", nlohmann::json::array()}}}}
                      .dump());
        }
        // The two target lists belong together by position: entry i of the types takes its count
        // from entry i of the counts.
        Write("data/dungeons/Crypt.asset.json",
              nlohmann::json{{"$id", "data/dungeons/Crypt"},
                             {"$type", "DungeonInfo"},
                             {"name", "Crypt"},
                             {"fields",
                              {{"_dungeonName", {{"table", ""}, {"entry", "Crypt"}}},
                               {"_dungeonAssetReference", {{"$ref", "templates/levels/Level"}}},
                               {"_targetTypes", layout.targetTypes},
                               {"_targetCounts", layout.targetCounts},
                               {"_dungeonLevels", levels}}}}
                  .dump());
        // The only rule template is at position 0, which matches the target type 0 used throughout
        // these tests.
        Write("data/DungeonInfos.asset.json",
              R"({"$id": "data/DungeonInfos", "$type": "DungeonInfos", "fields": {
            "_dungeons": [{"$asset": "data/dungeons/Crypt"}],
            "_targetTypeTemplates": [{"$asset": "templates/rules/Elimination"}]}})");
        // The container refers to the same data/DungeonInfos that Catalogue() loads, so a dungeon
        // started from the test is the one the scene's manager finds as current.
        Write("scenes/DungeonScene.scene.json",
              R"({"$id": "scenes/DungeonScene", "$type": "Scene", "name": "DungeonScene", "objects": [
            {"id": "c", "name": "Container", "components": [{"type": "AssetContainer", "fields": {
                "_missionInfosAssetReference": {"$ref": "data/MissionInfos"},
                "_playerInfoAssetReference": {"$ref": "data/PlayerInfo"},
                "_weaponInfosAssetReference": {"$ref": "data/WeaponInfos"},
                "_heroInfosAssetReference": {"$ref": "data/HeroInfos"},
                "_dungeonInfosAssetReference": {"$ref": "data/DungeonInfos"}}}]},
            {"id": "dm", "name": "DungeonManager", "components": [{"type": "DungeonManager"}]},
            {"id": "point", "name": "SpawnPoint", "transform": {"position": [2, 0, 3]}},
            {"id": "ps", "name": "PlayerSpawner", "components": [{"type": "PlayerSpawner", "fields": {
                "_spawnPoint": {"$obj": "point"}}}]}]})");
    }

    static DungeonInfos& Catalogue() {
        return *Assets::LoadAssetBlocking<DungeonInfos>(AssetReference("data/DungeonInfos")).Get();
    }
    static DungeonInfo& Crypt() { return *Catalogue().Dungeons()[0].Get(); }

    // Mounts, starts level `level` of the crypt (none: no dungeon started) and loads the dungeon scene.
    void StartLevel(std::optional<int> level, bool mount = true) {
        // Tests that already mounted the content, or that start a second level, pass false here.
        if (mount) Mount();
        // StartDungeon comes before the scene load because the manager looks for the current
        // dungeon when its scene starts.
        if (level) Catalogue().StartDungeon(Crypt(), Crypt().DungeonLevels()[static_cast<std::size_t>(*level)]);
        SceneManager::LoadSceneNow("DungeonScene");
        Frames(3);
    }

    DungeonManager* Manager() { return FindFirstObjectOfType<DungeonManager>(); }
    // The cast gives the null argument the pointer type of the message; a bare nullptr would have
    // a type of its own.
    static void EnemyDies() {
        EventController::Invoke(EventMessage::OnEnemyDeath, static_cast<MainCharacterController*>(nullptr));
    }
    static int Int(GameValues key) { return SaveStore::LoadInt(GameValuesKeys::Key(key), 0); }
    static bool Completed(int level) {
        return Helpers::IsDungeonLevelCompleted(Crypt(), Crypt().DungeonLevels()[static_cast<std::size_t>(level)]);
    }
    // Counting starts with this call, so tests make it after the level has started, to leave the
    // writes of the setup out.
    void CountWrites() {
        engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([this] {
            ++writes;
            return true;
        });
    }
    int writes = 0;
    std::string lastLevelTemplate;  // empty: the last level plays the dungeon's template too
};

TEST_F(DungeonManagerTest, LevelZeroOfThreeMakesLevelOneCurrentAndPaysTheLevel) {
    WriteDungeonContent();
    Recorder<> spawn(EventMessage::SpawnPlayer);
    Recorder<PopupNames, PopupArgs> popups(EventMessage::ShowPopupByEnum);
    StartLevel(0);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(Manager()->IsLevelGenerated());
    EXPECT_EQ(spawn.calls.size(), 1u);
    EXPECT_TRUE(log->ContainsSubstring("SendProgressionEvent | progressionStatus = Start | level = Dungeon_0"));
    EventController::Invoke(EventMessage::AddSoftCurrency, 7);  // pickups in a dungeon are not counted
    // The default spec asks for three deaths, so the third one completes the level within this
    // loop, with no frame needed in between.
    for (int death = 0; death < 3; ++death) EnemyDies();
    ASSERT_TRUE(Manager()->IsCompleted());
    EXPECT_TRUE(Completed(0));
    EXPECT_FALSE(Completed(1));
    // Completing level 0 moves the current level on to 1, although level 1 itself is not
    // completed.
    EXPECT_EQ(Helpers::GetLastOpenedDungeonLevelID(Crypt()), 1);
    // Exactly 100: the 7 sent above would have made it 107.
    EXPECT_EQ(Int(GameValues::SoftCurrency), 100);
    EXPECT_EQ(Int(GameValues::HardCurrency), 2);
    EXPECT_EQ(Int(GameValues::ExpPoints), 10);
    EXPECT_TRUE(log->ContainsSubstring("SendProgressionEvent | progressionStatus = Complete | level = Dungeon_0"));

    // The rewards are there at once, but the popup comes after a delay that these three seconds
    // cover.
    Seconds(3.f);
    ASSERT_EQ(popups.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(popups.calls[0]), PopupNames::DungeonLevelCompletedPopup);
    const PopupArgs& args = std::get<1>(popups.calls[0]);
    ASSERT_EQ(args.size(), 1u);
    // The popup's single argument is the finished level in a box; the pointer checks come first,
    // so a wrong type fails the test instead of crashing it.
    const Boxed* boxed = std::get_if<Boxed>(&args[0]);
    ASSERT_NE(boxed, nullptr);
    ASSERT_NE(boxed->As<DungeonLevel>(), nullptr);
    EXPECT_EQ(boxed->As<DungeonLevel>()->LevelID, 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
}

TEST_F(DungeonManagerTest, TheLastLevelLeavesTheCurrentLevel) {
    WriteDungeonContent();
    Mount();
    // Makes level 2 the saved current level beforehand, so the check below can tell "left at 2"
    // from a value that was never set.
    ASSERT_TRUE(Helpers::SetDungeonCurrentLevel(Crypt(), Crypt().DungeonLevels()[2]));
    StartLevel(2, false);
    for (int death = 0; death < 3; ++death) EnemyDies();
    ASSERT_TRUE(Manager()->IsCompleted());
    EXPECT_TRUE(Completed(2));
    // There is no level 3 to move to, so the value stays at 2 while the level still counts as
    // completed and pays its full reward.
    EXPECT_EQ(Helpers::GetLastOpenedDungeonLevelID(Crypt()), 2);
    EXPECT_EQ(Int(GameValues::SoftCurrency), 300);
    EXPECT_EQ(Int(GameValues::HardCurrency), 6);
}

TEST_F(DungeonManagerTest, ALevelWithItsOwnTemplatePlaysItAndTheOthersPlayTheDungeons) {
    lastLevelTemplate = "templates/levels/BossArena";
    WriteDungeonContent();
    // The second round reuses the mounted content and loads the scene again, so it also shows that
    // the first level's objects are gone.
    for (const int level : {0, 2}) {
        StartLevel(level, level == 0);
        ASSERT_NE(Manager(), nullptr);
        EXPECT_TRUE(Manager()->IsLevelGenerated()) << level;
        EXPECT_EQ(SceneObject::Find("BossArena") != nullptr, level == 2) << level;
        EXPECT_EQ(SceneObject::Find("Level") != nullptr, level == 0) << level;
    }
}

// Two entries of the same type make two rules; the level ends only when the second, longer one reports.
TEST_F(DungeonManagerTest, TwoTargetEntriesBothHaveToReport) {
    WriteDungeonContent({.targetTypes = {0, 0}, .targetCounts = {2, 4}});
    StartLevel(0);
    ASSERT_EQ(Manager()->Rules().size(), 2u);
    // Three deaths fill the first rule's count of 2 but leave the second at 3 of 4; the fourth
    // death ends the level.
    for (int death = 0; death < 3; ++death) EnemyDies();
    EXPECT_FALSE(Manager()->IsCompleted());
    EXPECT_FALSE(Completed(0));
    EnemyDies();
    EXPECT_TRUE(Manager()->IsCompleted());
    EXPECT_TRUE(Completed(0));
}

// Deaths after the last target (an explosion, a spawner's enemy during the delay) must not pay the level again.
TEST_F(DungeonManagerTest, ARepeatedReportPaysOnce) {
    WriteDungeonContent({.targetCounts = {1}});
    StartLevel(0);
    // Stretches the wait before the level's end to one second, which leaves time for further
    // deaths to arrive during it.
    EventController::Invoke(EventMessage::SetLevelCompleteDelay, 1.f);
    Recorder<> completed(EventMessage::LevelCompleted);
    Recorder<PopupNames, PopupArgs> popups(EventMessage::ShowPopupByEnum);
    CountWrites();
    EnemyDies();
    EXPECT_EQ(writes, 1);  // the whole result in one write
    for (int death = 0; death < 4; ++death) EnemyDies();
    // Half a second falls within the delay, so the next death arrives after completion but before
    // the level has ended. The four seconds that follow run past the delay and the popup.
    Seconds(0.5f);
    EnemyDies();
    Seconds(4.f);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Int(GameValues::SoftCurrency), 100);
    EXPECT_EQ(Int(GameValues::HardCurrency), 2);
    EXPECT_EQ(Int(GameValues::ExpPoints), 10);
    EXPECT_EQ(completed.calls.size(), 1u);
    EXPECT_EQ(popups.calls.size(), 1u);
}

TEST_F(DungeonManagerTest, NoCurrentDungeonGoesBackToTheMap) {
    WriteDungeonContent();
    Recorder<std::string> load(EventMessage::LoadScene);
    Recorder<> spawn(EventMessage::SpawnPlayer);
    // With no level given, StartDungeon is not called and the scene loads without a current
    // dungeon.
    StartLevel(std::nullopt);
    ASSERT_EQ(load.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(load.calls[0]), "MapScene");
    EXPECT_TRUE(log->ContainsSubstring("[DungeonManager]: No current dungeon"));
    EXPECT_TRUE(spawn.calls.empty());
    // The manager still exists after asking for the map, but it has made no rules and, as checked
    // above, has not asked for a player.
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(Manager()->Rules().empty());
}

// The next level is found by LevelID + 1 as a position, so an id off its position is named when the
// catalogue loads.
TEST_F(DungeonManagerTest, ALevelIdOffItsPositionIsLoggedWhenTheCatalogueLoads) {
    // Position 1 carries id 5 and is reported. Position 2 carries id 2, which fits, so the last
    // check expects no line about it.
    WriteDungeonContent({.levelIDs = {0, 5, 2}});
    Mount();
    (void)Catalogue();
    EXPECT_TRUE(log->ContainsSubstring(
        "[DungeonInfos]: The level's LevelID is not its position | dungeon = Crypt | _dungeonLevels[1].LevelID = 5"))
        << ::testing::PrintToString(log->Lines());
    EXPECT_FALSE(log->ContainsSubstring("_dungeonLevels[2]"));
}

}  // namespace
}  // namespace Korvane::Testing
