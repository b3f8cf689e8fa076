// Missions 1 to 4 as the map starts them, on the bundled content: the level each builds holds what the road
// and a player meet there, and the mission counts exactly the enemies it places, so it can be won.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "characters/main_character_controller.h"
#include "game_data/asset_container.h"
#include "game_data/mission_info.h"
#include "platform/core/find.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/fsm/state_machine.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "tests/support/case_names.h"
#include "toolkit/gameplay/gameplay_helpers.h"
#include "toolkit/tags/tag_extensions.h"
#include "world/interactive/explodable_object.h"
#include "game_data/chest_opening_checker.h"
#include "world/interactive/kill_trigger.h"
#include "world/level/level_manager.h"
#include "world/spawners/player_spawner.h"
#include "world/targets/target_type_rules.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::HelpfulScripts::Tags::TagExtensions;
using Scripts::HelpfulScripts::Tags::TaggedObjectSet;
using Scripts::HelpfulScripts::Utils::RandomAmountObjectThrower;
using Scripts::World::ExplodableObject;
using Scripts::World::KillTrigger;
using Scripts::World::LevelManager;
using Scripts::World::PlayerSpawner;

class MissionLevelTest : public StartupTest, public testing::WithParamInterface<int> {
protected:
    // Boots a fresh save into mission 0, then starts the mission as the map's mission button does.
    const Scripts::DataAssets::MissionInfo* StartMission(int levelID) {
        Boot();
        if (!RunUntilScene("Game")) return nullptr;
        auto* missions = Scripts::Game::AssetContainer::Instance()->MissionInfos();
        missions->StartMission(levelID);
        const std::size_t loadsBefore = scenes.size();
        const bool built = engine().RunUntil(
            [&] {
                auto* manager = FindFirstObjectOfType<LevelManager>();
                auto* spawner = FindFirstObjectOfType<PlayerSpawner>();
                return scenes.size() > loadsBefore && manager != nullptr && manager->IsLevelCreated() &&
                       spawner != nullptr && spawner->PlayerController() != nullptr;
            },
            600);
        return built ? missions->CurrentMissionInfo() : nullptr;
    }
};

TEST_P(MissionLevelTest, TheLevelHoldsBothEnemyKindsABarrelAMarkedKillZoneAndTheCoinsItCounts) {
    const int levelID = GetParam();
    const Scripts::DataAssets::MissionInfo* mission = StartMission(levelID);
    ASSERT_NE(mission, nullptr) << "mission " << levelID << " was not built with the hero spawned";
    ASSERT_EQ(mission->LevelID, levelID);
    EXPECT_NE(SceneObject::Find("Level_" + std::to_string(levelID)), nullptr);

    // The elimination target is every enemy placed: a count above it could never be reached.
    auto* manager = FindFirstObjectOfType<LevelManager>();
    ASSERT_EQ(manager->Rules().size(), 1u);
    const TaggedObjectSet* enemies = nullptr;
    ASSERT_TRUE(TagExtensions::TryFindAllWithTag("EnemiesTag", enemies));
    EXPECT_EQ(static_cast<std::size_t>(manager->Rules()[0]->TargetsCount()), enemies->Count());
    EXPECT_GE(enemies->Count(), 2u);
    EXPECT_LE(enemies->Count(), 4u);

    // Both machines, and each enemy's drop thrower holding its share of the mission's soft reward.
    int grunts = 0, idle = 0, shared = 0;
    for (SceneObject* enemy : *enemies) {
        SCOPED_TRACE(enemy->name());
        auto* machine = enemy->GetComponent<StateMachine>();
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(machine->asset.Get(), nullptr);
        grunts += machine->asset->name() == "EnemyGrunt";
        idle += machine->asset->name() == "EnemyIdle";
        auto* thrower = enemy->GetComponentInChildren<RandomAmountObjectThrower>();
        ASSERT_NE(thrower, nullptr);
        shared += thrower->GetMaxAmount();
    }
    EXPECT_GE(grunts, 1);
    EXPECT_GE(idle, 1);
    EXPECT_EQ(shared, mission->SoftCurrencyReward);

    std::vector<ExplodableObject*> barrels;
    FindObjectsOfType(barrels);
    EXPECT_EQ(barrels.size(), 1u);
    std::vector<KillTrigger*> zones;
    FindObjectsOfType(zones);
    ASSERT_EQ(zones.size(), 1u);
    const Transform* marker = zones[0]->transform().parent();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->sceneObject().name(), "KillZoneMarker");
}

// Mission 3 carries two chests; each knows its place among the level's chests by their order in the level,
// which is what its saved state is keyed by.
TEST_F(MissionLevelTest, MissionThreeHoldsTwoChestsNumberedInTheirLevelOrder) {
    ASSERT_NE(StartMission(3), nullptr);
    engine().RunFrames(1, 1.f / 60);
    std::vector<Scripts::Game::ChestOpeningChecker*> chests;
    FindObjectsOfType(chests);
    ASSERT_EQ(chests.size(), 2u);
    std::map<std::string, int> indices;
    for (const auto* chest : chests) indices[chest->sceneObject().name()] = chest->ChestIndex();
    EXPECT_EQ(indices, (std::map<std::string, int>{{"Chest0", 0}, {"Chest1", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionLevelTest, testing::Values(1, 2, 3, 4),
                         CaseNames([](int levelID) { return CaseName("Mission", levelID); }));

}  // namespace
}  // namespace Korvane::Testing
