/*
 * Writes small catalogues and price tables to disk, starts the game data from them and checks how
 * tables, missions, loadout and icons behave. Content has to be written before it is mounted or
 * the container is started, because that is when it is read. The log counts as a result as well:
 * tests look for exact messages and count them, so an extra error can fail a test. The icon tests
 * follow the share count of one sprite through loading, release and destruction.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "game_data/asset_container.h"
#include "game_data/helpers.h"
#include "game_data/tables_container.h"
#include "platform/assets/assets.h"
#include "platform/core/scene_object.h"
#include "platform/save/save_store.h"
#include "platform/ui/graphic.h"
#include "tests/game_data/game_data_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using namespace Korvane::Scripts::DataAssets;
using Scripts::Game::AssetContainer;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;

class CataloguesTest : public GameDataTest {};

TEST_F(CataloguesTest, TablesOverwriteNamesAndPricesByPositionOnly) {
    // Two rows for three heroes. The row {1, 100, "Zirozo"} turns the first hero into a Hard
    // currency one with price 100 and that name.
    WriteTable("HeroPrices", PriceRows({{1, 100, "Zirozo"}, {2, 0, "Duduv"}}));
    // The LevelID 9 is deliberately not a position: the row still lands on mission 0.
    WriteTable("GameLevels", nlohmann::json::parse(R"([{"LevelID": 9, "SoftReward": 11, "HardReward": 2, "ExpReward": 30}])"));
    // Three heroes, three weapons and two missions.
    auto& container = StartWithCatalogues(3, 3, 2);
    const auto& heroes = container.HeroInfos()->HeroesInfos();
    EXPECT_EQ(heroes[0]->HeroName, "Zirozo");
    EXPECT_EQ(heroes[0]->CurrencyType, CurrencyTypes::Hard);
    EXPECT_EQ(heroes[0]->PriceAmount, 100);
    EXPECT_EQ(heroes[1]->HeroName, "Duduv");
    EXPECT_EQ(heroes[2]->HeroName, "HeroInfo2") << "past the last row the designer's values stay";

    const auto& missions = container.MissionInfos()->Missions();
    EXPECT_EQ(missions[0]->SoftCurrencyReward, 11);
    EXPECT_EQ(missions[0]->ExpReward, 30);
    EXPECT_EQ(missions[0]->LevelID, 0) << "the row's LevelID is not applied";
    // The table has one row, so the second mission keeps the reward from its own file.
    EXPECT_EQ(missions[1]->SoftCurrencyReward, 7);
    // Counts the missions of the catalogue, 2, not the rows of the table, 1.
    EXPECT_EQ(SaveStore::LoadInt("AllLevelsCount", 0), 2);
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(CataloguesTest, ATableLongerThanItsCatalogueFillsEveryEntryAndIsLoggedOnce) {
    // Four rows for three weapons: the third, "Axe", fills the last entry and "Extra" has nowhere
    // to go.
    WriteTable("WeaponPrices", PriceRows({{1, 0, "Pistol"}, {2, 10, "Fan"}, {2, 20, "Axe"}, {3, 1, "Extra"}}));
    auto& container = StartWithCatalogues(1, 3, 1);
    // Read once more before the checks, so a message logged on each access would be counted twice.
    container.WeaponInfos();
    const auto& weapons = container.WeaponInfos()->WeaponsInfos();
    EXPECT_EQ(weapons[2]->WeaponName, "Axe");
    EXPECT_EQ(log->CountOf("[WeaponInfos]: The table has more rows than the catalogue has entries | table = "
                           "WeaponPrices | rows = 4 | entries = 3"),
              1);
}

TEST_F(CataloguesTest, StartMissionMakesItCurrentSavesAndLoadsItsScene) {
    auto& container = StartWithCatalogues();
    std::vector<std::string> loads;
    // Collects the requested scene names, so the test sees what was asked for without depending on
    // a load.
    EventController::AddListener(EventMessage::LoadScene,
                                 std::function<void(std::string)>([&](std::string scene) { loads.push_back(scene); }));
    MissionInfos& missions = *container.MissionInfos();
    missions.StartMission(2);
    EXPECT_EQ(missions.CurrentMissionInfo(), missions.Missions()[2].Get());
    EXPECT_EQ(SaveStore::LoadInt("LastPlayedLevelID", -1), 2);
    EXPECT_EQ(loads, std::vector<std::string>{"Game"});

    // The catalogue's ids run from 0 to 2, so these are one past the end and one below the start.
    // Neither may change the current mission or request a scene.
    missions.StartMission(3);
    missions.StartMission(-1);
    EXPECT_EQ(missions.CurrentMissionInfo(), missions.Missions()[2].Get());
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_TRUE(log->Contains("[MissionInfos]: There is no mission with this id | levelID = 3"));
}

// The target lists of one mission and the log errors they must cause; an empty errors list means
// nothing may be logged as an error.
struct MissionTargets {
    const char* name;
    const char* targetTypes;   // JSON list
    const char* targetCounts;  // JSON list
    std::vector<std::string> errors;
};

class MissionTargetsTest : public CataloguesTest, public testing::WithParamInterface<MissionTargets> {};

// One rule template (type 0) and one mission with the case's target lists.
TEST_P(MissionTargetsTest, MismatchedTargetsAreLoggedByMissionFieldAndValueWhenTheCatalogueComesUp) {
    WriteCatalogue("HeroInfos", "HeroInfo", "_heroInfos", "HeroName", 1);
    WriteCatalogue("WeaponInfos", "WeaponInfo", "_weaponInfos", "WeaponName", 2);
    WriteStartScene();
    // An empty table leaves the mission as its own file describes it.
    WriteTable("GameLevels", nlohmann::json::array());
    Write("templates/Rule.template.json",
          R"({"$id": "templates/Rule", "$type": "Template", "name": "Rule", "root": {"name": "Rule"}})");
    // Doubled braces come out as single ones in the format call; {0} and {1} take the case's two
    // lists.
    Write("data/MissionInfo/MissionInfo0.asset.json",
          fmt::format(R"({{"$id": "data/MissionInfo/MissionInfo0", "$type": "MissionInfo", "name": "Mission_0",
                         "fields": {{"_targetTypes": {0}, "TargetCounts": {1}}}}})",
                      GetParam().targetTypes, GetParam().targetCounts));
    Write("data/MissionInfos.asset.json",
          R"({"$id": "data/MissionInfos", "$type": "MissionInfos", "fields": {
              "_missions": [{"$asset": "data/MissionInfo/MissionInfo0"}],
              "_targetTypeTemplates": [{"$asset": "templates/Rule"}]}})");
    // Mounted only after every file is in place.
    Mount();
    Platform::SceneManager::LoadSceneNow("Start");
    ASSERT_NE(AssetContainer::Instance()->MissionInfos(), nullptr);
    for (const std::string& expected : GetParam().errors) EXPECT_TRUE(log->Contains(expected)) << expected;
    // With every expected text found above, the equal count means there are no further errors.
    EXPECT_EQ(log->CountErrors(), static_cast<int>(GetParam().errors.size()))
        << testing::PrintToString(log->Lines(LogType::Error));
}

// With a single rule template only type 0 is valid, so "[1]" is refused although its lists match
// in length. "[0, 0]" with "[3]" fails on length alone, 2 against 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissionTargetsTest,
    testing::Values(
        MissionTargets{"Matching", "[0]", "[3]", {}},
        MissionTargets{"NoTargets", "[]", "[]", {}},
        MissionTargets{"ACountShort",
                       "[0, 0]",
                       "[3]",
                       {"[MissionInfos]: The mission's target lists differ in length | mission = Mission_0 | "
                        "_targetTypes = 2 | TargetCounts = 1"}},
        MissionTargets{"ATypeWithoutATemplate",
                       "[1]",
                       "[3]",
                       {"[MissionInfos]: The mission's target type has no rule template | mission = Mission_0 | "
                        "_targetTypes[0] = 1 | _targetTypeTemplates = 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CataloguesTest, TheLoadoutEmptiesSlotsOneAndTwoAndNotifiesEverySet) {
    auto& container = StartWithCatalogues();
    PlayerInfo& player = *container.PlayerInfo();
    const auto& weapons = container.WeaponInfos()->WeaponsInfos();
    EXPECT_EQ(player.GetWeaponInfo(0), weapons[0].Get());
    EXPECT_EQ(player.GetWeaponInfo(1), nullptr) << "emptied when loaded";
    // Indexes outside the three slots, 0 to 2, read as null instead of failing.
    EXPECT_EQ(player.GetWeaponInfo(-1), nullptr);
    EXPECT_EQ(player.GetWeaponInfo(3), nullptr);

    int inventoryChanges = 0;
    int heroChanges = 0;
    player.OnInventoryChange.Add([&] { ++inventoryChanges; });
    player.OnPlayerHeroInfoChange.Add([&] { ++heroChanges; });
    // Slot 1 exists, so this is the one call that counts as an inventory change; slot 3 below is
    // refused with a log line and no notification.
    player.SetWeaponInfo(1, weapons[2].Get());
    player.SetWeaponInfo(3, weapons[2].Get());
    player.SetPlayerHeroInfo(player.PlayerHeroInfo());
    EXPECT_EQ(inventoryChanges, 1);
    EXPECT_EQ(heroChanges, 1) << "the same hero again still notifies";
    EXPECT_TRUE(log->Contains("[PlayerInfo]: There is no weapon slot with this index | index = 3"));
}

TEST_F(CataloguesTest, TheFirstContainerStaysAndTheDungeonCatalogueIsNotMatchedByGetAsset) {
    auto& container = StartWithCatalogues();
    SceneObject* later = SceneObject::Create("LaterContainer");
    later->AddComponent<AssetContainer>();
    // The later component is gone only after a frame, so the checks wait for one.
    Step();
    EXPECT_EQ(AssetContainer::Instance(), &container);
    EXPECT_EQ(later->GetComponent<AssetContainer>(), nullptr);
    EXPECT_NE(SceneObject::Find("LaterContainer"), nullptr) << "its object stays";
    EXPECT_EQ(container.GetAsset("data/HeroInfos"), container.HeroInfos());
    // The dungeon catalogue isn't found by its id here, though its own accessor on the next line
    // returns it.
    EXPECT_EQ(container.GetAsset("data/DungeonInfos"), nullptr);
    EXPECT_NE(container.DungeonInfos(), nullptr);
}

TEST_F(CataloguesTest, ReleasedIconsLoadAgainOnTheNextRead) {
    Write("media/Icon.sprite.json", R"({"$id": "media/Icon", "$type": "Sprite", "size": [8, 8]})");
    Write("data/Hero.asset.json", R"({"$id": "data/Hero", "$type": "HeroInfo", "fields": {
        "_characterIcon": {"$ref": "media/Icon"}, "_abilityIcon": {"$ref": "media/Icon"}}})");
    Write("data/Heroes.asset.json", R"({"$id": "data/Heroes", "$type": "HeroInfos", "fields": {"_heroInfos": [{"$asset": "data/Hero"}]}})");
    Mount();
    auto* heroes = dynamic_cast<HeroInfos*>(Content::LoadAsset("data/Heroes"));
    ASSERT_NE(heroes, nullptr);
    HeroInfo& hero = *heroes->HeroesInfos()[0];
    ASSERT_NE(hero.CharacterIcon(), nullptr);
    // The same icon read a second time must not take another share: three reads through two
    // references give a count of 2.
    hero.CharacterIcon();
    hero.AbilityIcon();
    EXPECT_EQ(Assets::ShareCount("media/Icon", typeid(Sprite)), 2) << "one share per cached reference";
    // Releasing on the catalogue reaches the icons cached by its heroes, which brings the count
    // from 2 to 0.
    heroes->ReleaseAllAssets();
    EXPECT_EQ(Assets::ShareCount("media/Icon", typeid(Sprite)), 0);
    EXPECT_NE(hero.CharacterIcon(), nullptr);
    // Only the character icon was read again, so one share is back, not two.
    EXPECT_EQ(Assets::ShareCount("media/Icon", typeid(Sprite)), 1);
}

TEST_F(CataloguesTest, ADestroyedIconLoadsAgainWithOneShare) {
    Write("media/Icon.sprite.json", R"({"$id": "media/Icon", "$type": "Sprite", "size": [8, 8]})");
    Write("data/Hero.asset.json", R"({"$id": "data/Hero", "$type": "HeroInfo", "fields": {
        "_characterIcon": {"$ref": "media/Icon"}}})");
    Mount();
    auto* hero = dynamic_cast<HeroInfo*>(Content::LoadAsset("data/Hero"));
    ASSERT_NE(hero, nullptr);
    Sprite* icon = hero->CharacterIcon();
    ASSERT_NE(icon, nullptr);
    // Destroys the sprite behind the hero's cached reference, without a release; the next read has
    // to notice that and load it anew.
    Object::DestroyImmediate(icon);
    EXPECT_NE(hero->CharacterIcon(), nullptr);
    // The share of the destroyed sprite must not linger, or the reload would bring the count to 2.
    EXPECT_EQ(Assets::ShareCount("media/Icon", typeid(Sprite)), 1);
}

TEST_F(CataloguesTest, AnIconReleasedByItsCatalogueStaysWhileAPopupStillShowsIt) {
    Write("media/Icon.sprite.json", R"({"$id": "media/Icon", "$type": "Sprite", "size": [8, 8]})");
    Write("data/Hero.asset.json", R"({"$id": "data/Hero", "$type": "HeroInfo", "fields": {
        "_characterIcon": {"$ref": "media/Icon"}}})");
    Write("data/Heroes.asset.json", R"({"$id": "data/Heroes", "$type": "HeroInfos", "fields": {"_heroInfos": [{"$asset": "data/Hero"}]}})");
    Mount();
    auto* heroes = dynamic_cast<HeroInfos*>(Content::LoadAsset("data/Heroes"));
    ASSERT_NE(heroes, nullptr);
    HeroInfo& hero = *heroes->HeroesInfos()[0];
    // This reference turns false once the sprite is destroyed and doesn't keep it alive, so the
    // test can watch the sprite's lifetime through it.
    const Ref<Sprite> icon(hero.CharacterIcon());
    ASSERT_TRUE(icon);
    // The shop's list row and the new-item popup its purchase opened show the same icon.
    SceneObject* row = SceneObject::Create("HeroRow");
    row->AddComponent<Image>()->sprite = icon;
    SceneObject* popup = SceneObject::Create("NewItemPopup");
    popup->AddComponent<Image>()->sprite = icon;

    heroes->ReleaseAllAssets();  // the shop closes
    Object::Destroy(row);
    // Destroy takes effect as frames pass, so the row is gone only after stepping. The popup's
    // image is then the last user of the sprite.
    Step(2);
    ASSERT_TRUE(icon) << "the popup still shows it";
    Object::Destroy(popup);
    // With the popup gone too, nothing shows the sprite and it must be unloaded by the end of this
    // frame.
    Step();
    EXPECT_FALSE(icon);
    ASSERT_NE(hero.CharacterIcon(), nullptr) << "read again, it loads again";
    // One share for the fresh load; a share left over from before the release would make it 2.
    EXPECT_EQ(Assets::ShareCount("media/Icon", typeid(Sprite)), 1);
}

}  // namespace
}  // namespace Korvane::Testing
