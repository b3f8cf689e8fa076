/*
 * Checks the bundled assets against each other: what one asset names, lists or prices, another has
 * to supply. The content is mounted at the start of each test, because the fixture's Configure
 * reads the project settings alone, and assets are then fetched by id through Load. The noise test
 * goes from the catalogue's template ids to a live instance, to the event its notifier names, and
 * looks for that event among the enemy machines' transitions. The catalogue test compares list
 * sizes with the tables, then follows pointers between heroes, weapons and the player's info.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "game_data/asset_container.h"
#include "game_data/helpers.h"
#include "game_data/tables_container.h"
#include "platform/assets/assets.h"
#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/save/save_store.h"
#include "platform/fsm/state_machine_asset.h"
#include "characters/shootable.h"
#include "toolkit/gameplay/noise_ai_notifier.h"
#include "tests/e2e/content/bundled_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using namespace Korvane::Scripts::DataAssets;
using Scripts::Game::AssetContainer;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;

class BundledCataloguesTest : public BundledContentTest {
protected:
    // Gives null for an asset of another type as well as for a null from LoadAsset, so the tests
    // assert the pointer before they use it.
    template <class T>
    T* Load(const char* id) {
        return dynamic_cast<T*>(Content::LoadAsset(id));
    }
};

// Enemies hear shots: every bundled weapon that shoots carries its noise notifier, whose event the bundled
// enemy machines answer.
TEST_F(BundledCataloguesTest, EveryShootingWeaponMakesANoiseTheEnemyMachinesAnswer) {
    ASSERT_TRUE(Content::Mount(BundledContent()));
    auto* weapons = Load<WeaponInfos>("data/catalogues/WeaponInfos");
    ASSERT_NE(weapons, nullptr);
    std::vector<std::string> templates;
    for (const auto& weapon : weapons->WeaponsInfos())
        if (weapon) templates.push_back(weapon->WeaponTemplateAsset().guid);
    templates.push_back("templates/weapons/EnemyRifle");  // the enemies' own
    int shooting = 0;
    for (const std::string& id : templates) {
        SCOPED_TRACE(id);
        SceneObject* instance = Assets::Instantiate(AssetReference(id)).Get();
        ASSERT_NE(instance, nullptr);
        const auto* shootable = instance->GetComponent<Scripts::Characters::Shootable>();
        // A weapon without a Shootable is passed over and does not fail; the count at the end
        // keeps the test from passing with nothing checked.
        if (shootable == nullptr) continue;
        ++shooting;
        const auto* notifier = shootable->_noiseAINotifier.Get();
        ASSERT_NE(notifier, nullptr);
        ASSERT_TRUE(notifier->_eventName);
        const std::string event = notifier->_eventName->Value();
        // Each machine has to answer by itself, so the flag starts false for each. One matching
        // transition is enough, global or in a single state, which does not prove that every state
        // reacts.
        for (const char* machine : {"fsm/EnemyGrunt", "fsm/EnemyIdle"}) {
            const auto* fsm = Load<StateMachineAsset>(machine);
            ASSERT_NE(fsm, nullptr) << machine;
            bool answered = false;
            for (const FsmTransitionDef& t : fsm->GlobalTransitions()) answered = answered || t.event == event;
            for (const auto& state : fsm->States())
                for (const FsmTransitionDef& t : state.transitions) answered = answered || t.event == event;
            EXPECT_TRUE(answered) << machine << " answers no " << event;
        }
    }
    EXPECT_GE(shooting, 3);
}

TEST_F(BundledCataloguesTest, TheGameCataloguesLoadWithTheirTables) {
    ASSERT_TRUE(Content::Mount(BundledContent()));
    auto* heroes = Load<HeroInfos>("data/catalogues/HeroInfos");
    auto* weapons = Load<WeaponInfos>("data/catalogues/WeaponInfos");
    auto* missions = Load<MissionInfos>("data/catalogues/MissionInfos");
    auto* dungeons = Load<DungeonInfos>("data/catalogues/DungeonInfos");
    auto* player = Load<PlayerInfo>("data/catalogues/PlayerInfo");
    ASSERT_TRUE(heroes && weapons && missions && dungeons && player);
    EXPECT_EQ(log->CountErrors(), 0) << (log->Lines().empty() ? "" : log->Lines().front());

    // Only the row counts are compared here: a hero, weapon or mission added to a catalogue needs
    // a row in its table too.
    EXPECT_EQ(Scripts::Game::TablesContainer::HeroPrices().size(), heroes->HeroesInfos().size());
    EXPECT_EQ(Scripts::Game::TablesContainer::WeaponPrices().size(), weapons->WeaponsInfos().size());
    EXPECT_EQ(Scripts::Game::TablesContainer::GameLevels().size(), missions->Missions().size());
    EXPECT_FALSE(Scripts::Game::TablesContainer::PlayerLevels().empty());
    EXPECT_FALSE(Scripts::Game::TablesContainer::DailyRewards().empty());

    // The first hero and weapon must cost nothing. The last two checks find these same objects, by
    // address, in the player's info, so what the player starts with is free.
    const HeroInfo& hero0 = *heroes->HeroesInfos()[0];
    EXPECT_TRUE(Scripts::Utils::Helpers::IsFree(hero0.CurrencyType, hero0.PriceAmount));
    WeaponInfo& weapon0 = *weapons->WeaponsInfos()[0];
    EXPECT_TRUE(Scripts::Utils::Helpers::IsFree(weapon0.CurrencyType, weapon0.PriceAmount));
    for (const auto& weapon : weapons->WeaponsInfos()) {
        ItemDefinition* item = weapon->ItemDefinition();
        ASSERT_NE(item, nullptr) << weapon->WeaponName;
        // Compared by address: the item must lead back to this very weapon, and another one with
        // equal values would fail.
        EXPECT_EQ(item->GetAttribute("Info", Ref<WeaponInfo>{}).Get(), weapon.Get()) << weapon->WeaponName;
    }
    ASSERT_GE(missions->Missions().size(), 3u);
    for (std::size_t i = 0; i < missions->Missions().size(); ++i) {
        // A mission's id is its place in the list, so the one at index 2 has LevelID 2, and one
        // put in the middle shifts the ids after it.
        EXPECT_EQ(missions->Missions()[i]->LevelID, static_cast<int>(i));
        EXPECT_EQ(missions->Missions()[i]->LocationScene(), "Game");
    }
    ASSERT_EQ(dungeons->Dungeons().size(), 1u);
    EXPECT_EQ(dungeons->Dungeons()[0]->DungeonLevels().size(), 3u);
    EXPECT_EQ(player->GetInventorySize(), 3);
    EXPECT_EQ(player->GetWeaponInfo(0), &weapon0);
    EXPECT_EQ(player->PlayerHeroInfo(), &hero0);
}

}  // namespace
}  // namespace Korvane::Testing
