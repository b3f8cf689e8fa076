/*
 * Boots the game from its start scene and checks which scenes follow, what a save restores, and
 * how overlapping, cancelled and failing scene loads end. A test writes its save keys first, then
 * calls Boot and RunUntilScene, because startup reads the save on the way to its first scene. The
 * list of visited scenes, the save store, the log and the design events are the evidence the
 * checks read. Once in the game, tests request further loads by raising EventController messages
 * and move time forward with Step.
 */
#include <ostream>
#include <string>

#include "game_data/asset_container.h"
#include "game_data/scene_loader.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/time/time.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/sound_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::Game::AssetContainer;
using Scripts::Game::SceneLoader;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::Utils::SoundManager;

TEST_F(StartupTest, FreshInstallStartsMissionZeroAndNeverShowsTheMapFirst) {
    Boot();
    // ASSERT ends the test here if the scene never arrives, so the checks below don't report
    // follow-on failures.
    ASSERT_TRUE(RunUntilScene("Game"));
    EXPECT_EQ(scenes, (std::vector<std::string>{"StartScene", "Game"}));
    // The fallback -5 differs from the expected 0, so a key that was never written fails instead
    // of passing as mission zero.
    EXPECT_EQ(SaveStore::LoadInt("LastPlayedLevelID", -5), 0);
    Step(120, 1.f / 60);  // the level's ready step hides the overlay; nothing else loads
    EXPECT_EQ(scenes.back(), "Game");
    EXPECT_FALSE(SceneLoader::Instance()->IsLoading());
}

// Only a save without the key, or with -1, starts mission 0; every other value (-2 as well) is a returning
// player, as the README says.
struct RouteCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    int lastOpened;  // -100: never saved
    const char* scene;
};

class StartupRouteTest : public StartupTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(StartupRouteTest, RoutesByTheLastOpenedLevel) {
    // -100 leaves the key out of the save, which is a different start from a saved -1; both are
    // expected to reach "Game".
    if (GetParam().lastOpened != -100) {
        EXPECT_TRUE(SaveStore::SaveInt("LastOpenedLevelID", GetParam().lastOpened));
    }
    Boot();
    ASSERT_TRUE(RunUntilScene(GetParam().scene));
    // Comparing the whole list also rules out a detour: for a saved 3 it must be StartScene,
    // MapScene, with no "Game" in between.
    EXPECT_EQ(scenes, (std::vector<std::string>{"StartScene", GetParam().scene}));
}

INSTANTIATE_TEST_SUITE_P(LastOpened, StartupRouteTest,
                         testing::Values(RouteCase{"Fresh", -100, "Game"}, RouteCase{"MinusOne", -1, "Game"},
                                         RouteCase{"MinusTwo", -2, "MapScene"}, RouteCase{"Zero", 0, "MapScene"},
                                         RouteCase{"Three", 3, "MapScene"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, SceneLoadsAreReportedWithTheNetworkStatus) {
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    const auto loaded = DesignEvents("SceneLoaded");
    // back() on an empty vector is undefined, so the list is checked before it is read.
    ASSERT_FALSE(loaded.empty());
    // Only the latest report is compared; reports of earlier loads may stand before it.
    EXPECT_EQ(loaded.back().fields["customFields"]["SceneName"], "Game");
    const auto network = DesignEvents("NetworkStatus");
    ASSERT_FALSE(network.empty());
    // Only the type is checked, so the test passes on a machine with or without a connection.
    EXPECT_TRUE(network.back().fields["customFields"]["NetworkStatus"].is_boolean());
}

// One save and the state expected after startup. The two selected names and the trailing flag are
// written before the boot, the expected fields are compared after it.
struct SavedLoadoutCase {
    const char* name;
    std::string selectedHero;        // "" leaves the key unset
    std::string selectedWeapon0;     // "" leaves the key unset
    std::string expectedHero;
    std::string expectedSlot0;       // "" for an empty slot
    bool expectKickOpened;
    std::string expectedSavedHero;   // "" when the key stays unset
    // Defaults to false, so only the case that needs the flag has to spell it out.
    bool renamedHeroPurchased = false;  // the purchase flag of the hero's old name is in the save
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure; without it the struct would be dumped as raw bytes.
void PrintTo(const SavedLoadoutCase& c, std::ostream* os) { *os << c.name; }

class SavedLoadoutTest : public StartupTest, public ::testing::WithParamInterface<SavedLoadoutCase> {};

TEST_P(SavedLoadoutTest, RestoresTheSelectionByNamePart) {
    const SavedLoadoutCase& c = GetParam();
    if (!c.selectedHero.empty()) {
        EXPECT_TRUE(SaveStore::SaveString("SelectedHero", c.selectedHero));
    }
    if (!c.selectedWeapon0.empty()) {
        EXPECT_TRUE(SaveStore::SaveString("SelectedWeapon0", c.selectedWeapon0));
    }
    if (c.renamedHeroPurchased) {
        // The flag is written under the old hero name, while the result is read below under
        // "IsHeroPurchasedKick".
        EXPECT_TRUE(SaveStore::SaveBool("IsHeroPurchasedRudOzivIva", true));
    }
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    auto* player = AssetContainer::Instance()->PlayerInfo();
    ASSERT_NE(player->PlayerHeroInfo(), nullptr);
    EXPECT_EQ(player->PlayerHeroInfo()->HeroName, c.expectedHero);
    // A saved weapon name that matches nothing leaves slot 0 empty: "Bazooka" gives null here,
    // while an unset key gives "Pistol".
    if (c.expectedSlot0.empty()) {
        EXPECT_EQ(player->GetWeaponInfo(0), nullptr);
    } else {
        ASSERT_NE(player->GetWeaponInfo(0), nullptr);
        EXPECT_EQ(player->GetWeaponInfo(0)->WeaponName, c.expectedSlot0);
    }
    EXPECT_EQ(SaveStore::LoadBool("IsHeroPurchasedKick", false), c.expectKickOpened);
    // A matching part of a name is not rewritten to the full one: "Dazu" selects "Dazure" and
    // stays "Dazu" in the save. "RudOzivIva" is replaced by the hero selected instead, "Duduv".
    EXPECT_EQ(SaveStore::LoadString("SelectedHero", ""), c.expectedSavedHero);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SavedLoadoutTest,
    ::testing::Values(SavedLoadoutCase{"Fresh", "", "", "Duduv", "Pistol", false, ""},
                      SavedLoadoutCase{"SubstringOfAHeroName", "Dazu", "", "Dazure", "Pistol", false, "Dazu"},
                      // The renamed hero's owner gets the "Kick" hero, yet the first hero is selected and saved.
                      SavedLoadoutCase{"RenamedHero", "RudOzivIva", "", "Duduv", "Pistol", true, "Duduv"},
                      // Bought under the old name, another hero selected since: the purchase is still kept.
                      SavedLoadoutCase{"RenamedHeroBoughtAnotherSelected", "Dazure", "", "Dazure", "Pistol", true,
                                       "Dazure", true},
                      SavedLoadoutCase{"WeaponMatchesNothing", "", "Bazooka", "Duduv", "", false, ""},
                      SavedLoadoutCase{"WeaponByNamePart", "", "Shot", "Duduv", "Shotgun", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, SoundSwitchesAreRestoredFromTheSave) {
    // Only the music switch is saved, so the unmuted effects source below shows the default for a
    // missing key.
    EXPECT_TRUE(SaveStore::SaveBool("IsMusicEnabled", false));
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    Step(5, 1.f / 60);
    AudioSource* music = SceneObject::Find("Music")->GetComponent<AudioSource>();
    AudioSource* sfx = SceneObject::Find("SFX")->GetComponent<AudioSource>();
    EXPECT_TRUE(music->mute());
    EXPECT_FALSE(sfx->mute());
    EXPECT_NE(SoundManager::Instance()->CurrentMusic(), nullptr);  // the level's track plays, silently
}

TEST_F(StartupTest, TheSavedEffectsSwitchSilencesEverySourceTheGameMakesLater) {
    EXPECT_TRUE(SaveStore::SaveBool("IsSFXEnabled", false));
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    EXPECT_TRUE(Audio::IsEffectsMuted());
    EXPECT_FALSE(Audio::IsGroupMuted(AudioGroup::Music));
    // This source is created after the switch was restored, so startup can't have muted it one by
    // one.
    auto* door = SceneObject::Create("Door")->AddComponent<AudioSource>();
    EXPECT_FALSE(door->IsAudible());
    EXPECT_TRUE(SceneObject::Find("SFX")->GetComponent<AudioSource>()->mute());  // its own switch
    EXPECT_TRUE(SceneObject::Find("Music")->GetComponent<AudioSource>()->IsAudible());
}

TEST_F(StartupTest, TwoLoadScenesInOneFadeInLoadOnlyTheFirst) {
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    EventController::Raise<EventMessage::LoadScene>(std::string("MapScene"));
    // One frame keeps the first load inside its fade-in, which is when the second request has to
    // arrive.
    Step(1, 1.f / 60);
    EventController::Raise<EventMessage::LoadScene>(std::string("StartScene"));
    ASSERT_TRUE(RunUntilScene("MapScene"));
    // Two more seconds give a queued second load time to show up; "StartScene" would then be a
    // fourth entry.
    Step(120, 1.f / 60);
    EXPECT_EQ(scenes, (std::vector<std::string>{"StartScene", "Game", "MapScene"}));
}

TEST_F(StartupTest, HideDuringTheFadeInStillLoadsAndEndsIdle) {
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    Time::SetTimeScale(0);  // a frozen level end: the fade runs on real time and the load resets the scale
    EventController::Raise<EventMessage::LoadScene>(std::string("MapScene"));
    Step(2, 1.f / 60);
    EventController::Raise<EventMessage::HideSceneLoaderFader>();
    ASSERT_TRUE(RunUntilScene("MapScene"));
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    // 150 frames are 2.5 seconds, enough for the overlay to finish fading before the idle state is
    // checked.
    Step(150, 1.f / 60);
    EXPECT_FALSE(SceneLoader::Instance()->IsLoading());
    EXPECT_FALSE(SceneObject::Find("LoaderOverlay")->GetComponent<Canvas>()->enabled());
    // A further load shows that the loader still accepts requests after the early hide.
    EventController::Raise<EventMessage::LoadScene>(std::string("Game"));
    EXPECT_TRUE(RunUntilScene("Game"));
}

TEST_F(StartupTest, UnknownSceneFadesBackAndReturnsToIdle) {
    Boot();
    ASSERT_TRUE(RunUntilScene("Game"));
    // Lets the startup fade end first, so that IsLoading below can only be about the unknown
    // scene.
    Step(150, 1.f / 60);
    EventController::Raise<EventMessage::LoadScene>(std::string("Nowhere"));
    // No frame has passed since Raise, so the request must be taken up inside the call itself.
    EXPECT_TRUE(SceneLoader::Instance()->IsLoading());
    Step(200, 1.f / 60);
    EXPECT_FALSE(SceneLoader::Instance()->IsLoading());
    EXPECT_TRUE(log->Contains("[SceneLoader]: Failed to load scene | name = Nowhere"));
    EXPECT_FALSE(SceneObject::Find("LoaderOverlay")->GetComponent<Canvas>()->enabled());
    EventController::Raise<EventMessage::LoadScene>(std::string("MapScene"));
    EXPECT_TRUE(RunUntilScene("MapScene"));
}

}  // namespace
}  // namespace Korvane::Testing
