/*
 * Opens the pause, countdown, message, coming-soon, settings and shooting-control popups in a
 * booted game and checks what they do to time, the save, sound and raised events. A test may write
 * the save before Boot(), then opens its popup with Show or a ShowPopupByEnum event, clicks by
 * scene path and reads texts, sprites or active flags back by path. Step moves the frames on, and
 * the closing checks need it because a popup closes through a tween. Time scale and the save are
 * global state, so tests set the starting values they depend on. Every test ends in
 * ExpectCleanLog.
 */
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/save/save_store.h"
#include "tests/ui/screens/screens_fixture.h"
#include "ui/popups/settings_popup.h"
#include "ui/popups/shooting_control_popup.h"
#include "ui/popups/small_popups.h"

namespace Korvane::Testing {
namespace {

using Platform::SaveStore;
using Platform::Time;
using Platform::UiHarness;
using Scripts::UI::ComingSoonPopup;
using Scripts::UI::CounterPopup;
using Scripts::UI::MessagePopup;
using Scripts::UI::PausePopup;
using Scripts::UI::SettingsPopup;
using Scripts::UI::ShootingControlPopup;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;

// ---- pause ----

struct PauseCase {
    const char* name;
    float before;  // the time scale when the popup opens
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PauseTest : public ScreensTest, public testing::WithParamInterface<PauseCase> {};

// The three cases start at 1, 0 and 0.5 and all must end at 1: resuming sets a fixed scale and
// does not bring back the one found at opening.
TEST_P(PauseTest, TimeStandsStillWhileItIsOpenAndItsResumeButtonAlwaysResumesAtOne) {
    Boot();
    Time::SetTimeScale(GetParam().before);
    // 0.05 differs from the 0.02 expected after the click, so that check can only pass if resuming
    // writes the fixed step too.
    Time::SetFixedDeltaTime(0.05f);
    ASSERT_NE(Show<PausePopup>(PopupNames::PausePopup), nullptr);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(TextAt("Canvas/PausePopup/Panel/Title"), "PAUSED");
    ASSERT_TRUE(UiHarness::Click("Canvas/PausePopup/Panel/ResumeButton"));
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    // Twenty frames of 1/60 s give the tween about 0.33 s to finish before the popup is looked up.
    Step(20, 1.f / 60);  // the close tween runs on real time
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::PausePopup));
    ExpectCleanLog();
}

INSTANTIATE_TEST_SUITE_P(Scales, PauseTest,
                         testing::Values(PauseCase{"OverARunningGame", 1.f}, PauseCase{"OverAStoppedGame", 0.f},
                                         PauseCase{"OverASlowedGame", 0.5f}),
                         [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// ---- countdown ----

struct CountCase {
    const char* name;
    // The arguments without the callback, which the test appends itself. An empty list stands for
    // a popup opened with no count and no callback.
    PopupArgs args;
    // Counter texts in the order they appear, with the same text over successive frames folded
    // into one entry.
    std::vector<std::string> shown;
    float resumeAfter;  // seconds of real time from the popup's start
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountdownTest : public ScreensTest, public testing::WithParamInterface<CountCase> {};

// Samples the counter once a frame until the time scale returns to 1, then compares the texts
// seen, the moment of resuming and the number of callbacks with the case.
TEST_P(CountdownTest, ItCountsWholeSecondsOfRealTimeWithTheGameStoppedThenResumesAndCloses) {
    const CountCase& c = GetParam();
    Boot();
    int called = 0;
    PopupArgs args = c.args;
    // The callback goes second, after the count. With no count it would land in the first place,
    // so the default case goes without one.
    if (!args.empty()) args.emplace_back(Platform::Callback([&called] { ++called; }));
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::CounterPopup, args);
    ASSERT_TRUE(engine().RunUntil([&] { return Opened<CounterPopup>(PopupNames::CounterPopup) != nullptr; }, 10));
    EXPECT_EQ(Time::timeScale(), 0.f);
    std::vector<std::string> shown;
    // Unscaled time is the only usable clock here, as scaled time stands still while the scale is
    // 0.
    const double start = Time::unscaledTime();
    // Stays at -1 if the game never resumes, which then fails the EXPECT_NEAR below.
    double resumedAt = -1;
    // At most 200 frames of 0.05 s, or 10 s, which is twice the longest case. A countdown that
    // hangs ends the loop instead of the whole run.
    for (int frame = 0; frame < 20 * 10 && resumedAt < 0; ++frame) {
        // Read before the step, so the first text is caught and nothing is sampled once the game
        // has resumed.
        const std::string text = TextAt("Canvas/CounterPopup/Counter");
        if (shown.empty() || shown.back() != text) shown.push_back(text);
        Step(1, 1.f / 20);
        if (Time::timeScale() == 1.f) resumedAt = Time::unscaledTime() - start;
    }
    EXPECT_EQ(shown, c.shown);
    // The resume is noticed only at a frame's end, so the tolerance is a little over one frame of
    // 0.05 s.
    EXPECT_NEAR(resumedAt, c.resumeAfter, 0.051);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(called, c.args.empty() ? 0 : 1);
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::CounterPopup));
    ExpectCleanLog();
}

// A count of 0 is not skipped: it shows "0" for a second and so lasts as long as a count of 1.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountdownTest,
    testing::Values(CountCase{"DefaultThree", {}, {"3", "2", "1"}, 3.f},
                    CountCase{"Five", {std::int32_t{5}}, {"5", "4", "3", "2", "1"}, 5.f},
                    CountCase{"One", {std::int32_t{1}}, {"1"}, 1.f},
                    CountCase{"ZeroResumesAfterOneSecond", {std::int32_t{0}}, {"0"}, 1.f}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(ScreensTest, ACountdownDestroyedBeforeItsEndResumesNothingAndCallsNothing) {
    Boot();
    int called = 0;
    EventController::Raise<EventMessage::ShowPopupByEnum>(
        PopupNames::CounterPopup, PopupArgs{std::int32_t{3}, Platform::Callback([&called] { ++called; })});
    ASSERT_TRUE(engine().RunUntil([&] { return Opened<CounterPopup>(PopupNames::CounterPopup) != nullptr; }, 10));
    Step(30, 1.f / 20);  // 1.5 s: the count shows 2
    EXPECT_EQ(TextAt("Canvas/CounterPopup/Counter"), "2");
    // As a scene change does: the popup goes without closing.
    Platform::Object::Destroy(&Opened<CounterPopup>(PopupNames::CounterPopup)->sceneObject());
    // 0.25 is neither the 0 of a running countdown nor the 1 of a finished one, so a late write by
    // the destroyed popup would show.
    Time::SetTimeScale(0.25f);  // the next scene's own time
    // Five more seconds, well beyond the 1.5 s the count still had to go.
    Step(100, 1.f / 20);
    EXPECT_EQ(Time::timeScale(), 0.25f);
    EXPECT_EQ(called, 0);
    ExpectCleanLog();
}

// ---- message, coming soon ----

TEST_F(ScreensTest, TheMessageShowsItsEntryAndTheDetailOnlyWhenGiven) {
    Boot();
    ASSERT_NE(Show<MessagePopup>(PopupNames::MessagePopup, PopupArgs{std::string("BadConnection")}), nullptr);
    EXPECT_EQ(TextAt("Canvas/MessagePopup/Panel/Message"), "No connection");
    EXPECT_EQ(TextAt("Canvas/MessagePopup/Panel/Detail"), "");  // as the template has it
    // Raised while the popup is still open: the same popup has to take the new arguments and
    // replace both texts.
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::MessagePopup,
                                                          PopupArgs{std::string("Purchased"), std::string("code 7")});
    Step(2);
    EXPECT_EQ(TextAt("Canvas/MessagePopup/Panel/Message"), "Purchased");
    EXPECT_EQ(TextAt("Canvas/MessagePopup/Panel/Detail"), ": code 7");
    ASSERT_TRUE(UiHarness::Click("Canvas/MessagePopup/Panel/OkButton"));
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::MessagePopup));
    ExpectCleanLog();
}

TEST_F(ScreensTest, TheComingSoonCardClosesFromItsButton) {
    Boot();
    ASSERT_NE(Show<ComingSoonPopup>(PopupNames::ComingSoonPopup), nullptr);
    EXPECT_EQ(TextAt("Canvas/ComingSoonPopup/Panel/Title"), "COMING SOON");
    ASSERT_TRUE(UiHarness::Click("Canvas/ComingSoonPopup/Panel/OkButton"));
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::ComingSoonPopup));
    ExpectCleanLog();
}

// ---- settings ----

class SettingsTest : public ScreensTest {
protected:
    static constexpr const char* kPanel = "Canvas/SettingsPopup/Panel/";

    // A source outside the sound manager, playing a clip of its own.
    static Platform::AudioSource* MakeSource(const std::string& name, bool ignoreEffectsMute = false) {
        // The object is created in the current scene, so a test that loads another scene has to
        // make its sources again.
        Platform::SceneObject* object = Platform::SceneObject::Create(name);
        auto* source = object->AddComponent<Platform::AudioSource>();
        source->SetClip(Platform::Ref<Platform::AudioClip>(&Platform::AudioClip::Create(name + "Clip", 2)));
        source->ignoreEffectsMute = ignoreEffectsMute;
        return source;
    }
    // On and Off are two separate children of a button. Tests look at both, since a switch that
    // showed both or neither would pass a check of one alone.
    static bool On(const std::string& button) { return Active(std::string(kPanel) + button + "/On"); }
    static bool Off(const std::string& button) { return Active(std::string(kPanel) + button + "/Off"); }
};

TEST_F(SettingsTest, TheSwitchesShowTheSaveAndEachClickFlipsItsSavedValue) {
    // Saved before Boot so that the popup meets a value that differs from the default, proving the
    // switch follows the save.
    ASSERT_TRUE(SaveStore::SaveBool("IsMusicEnabled", false));
    Boot();
    ASSERT_NE(Show<SettingsPopup>(PopupNames::SettingsPopup), nullptr);
    EXPECT_TRUE(On("SoundButton") && !Off("SoundButton"));  // defaults: sound on, automatic shooting
    EXPECT_TRUE(!On("MusicButton") && Off("MusicButton"));
    EXPECT_TRUE(!On("ShootingControlButton") && Off("ShootingControlButton"));
    EXPECT_EQ(TextAt(std::string(kPanel) + "Version"), "1.0.0");
    EXPECT_EQ(TextAt(std::string(kPanel) + "UserId"), "");  // no id before the analytics service gives one

    ASSERT_TRUE(UiHarness::Click(std::string(kPanel) + "MusicButton"));
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check. The other loads after a click do the same.
    EXPECT_TRUE(SaveStore::LoadBool("IsMusicEnabled", false));
    EXPECT_TRUE(On("MusicButton"));
    EXPECT_FALSE(Platform::Audio::IsGroupMuted(Platform::AudioGroup::Music));

    // Two clicks go from automatic to stick and back. The saved value ends at false, while each
    // click is announced, hence the count of 2.
    ASSERT_TRUE(UiHarness::Click(std::string(kPanel) + "ShootingControlButton"));
    ASSERT_TRUE(UiHarness::Click(std::string(kPanel) + "ShootingControlButton"));
    EXPECT_FALSE(SaveStore::LoadBool("IsStickShootingControl", true));
    EXPECT_EQ(CountRaised("ChangeShootingControl"), 2);
    EXPECT_TRUE(Off("ShootingControlButton"));
    ExpectCleanLog();
}

// Muting only the sources alive at the click would pass for neither "Door" nor "Shot": one is made
// after the click, the other in a scene loaded later.
TEST_F(SettingsTest, TheEffectsSwitchMutesSourcesMadeAfterTheClickAndInTheNextSceneButNotTheSoundManagers) {
    Boot();
    auto& recording = Platform::Audio::UseRecordingBackend();
    ASSERT_NE(Show<SettingsPopup>(PopupNames::SettingsPopup), nullptr);
    // This local hides the popup manager that other tests reach under the same name. The source
    // carries ignoreEffectsMute, so the effects switch must leave it audible.
    Platform::AudioSource* manager = MakeSource("SoundManagerChannel", /*ignoreEffectsMute=*/true);
    ASSERT_TRUE(UiHarness::Click(std::string(kPanel) + "SoundButton"));
    EXPECT_FALSE(SaveStore::LoadBool("IsSFXEnabled", true));
    EXPECT_TRUE(Off("SoundButton"));

    Platform::AudioSource* later = MakeSource("Door");
    later->Play();
    EXPECT_FALSE(later->IsAudible());
    EXPECT_TRUE(manager->IsAudible());  // follows only its own switch

    engine().RegisterSceneBuilder("Next", [](Platform::Scene&) {});
    // Single mode replaces the current scene, so the sources made above must not be used after
    // this call.
    engine().LoadSceneNow("Next", Platform::LoadSceneMode::Single);
    Platform::AudioSource* next = MakeSource("Shot");
    next->Play();
    // back() on an empty list is undefined, so the test has to stop here if nothing was recorded.
    ASSERT_FALSE(recording.Events().empty());
    EXPECT_EQ(recording.Events().back().sourceName, "Shot");
    EXPECT_TRUE(recording.Events().back().muted);
    ExpectCleanLog();
}

// ---- shooting control ----

TEST_F(ScreensTest, ShootingControlBlocksInputWhileOpenAndEachChoiceIsSavedAndAnnounced) {
    Boot();
    auto* popup = Show<ShootingControlPopup>(PopupNames::ShootingControlPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(raised, std::vector<std::string>{"SwitchPlayerInputControl false"});
    EXPECT_EQ(SpriteAt("Canvas/ShootingControlPopup/Panel/StickShootingButton"), "ControlDisabled");
    EXPECT_EQ(SpriteAt("Canvas/ShootingControlPopup/Panel/AutoShootingButton"), "ControlEnabled");
    // A second show on the open popup adds no second listener.
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ShootingControlPopup, PopupArgs{});
    Step(2);
    // Drops the events of both shows, so the counts below come from the clicks alone.
    raised.clear();

    ASSERT_TRUE(UiHarness::Click("Canvas/ShootingControlPopup/Panel/StickShootingButton"));
    ASSERT_TRUE(UiHarness::Click("Canvas/ShootingControlPopup/Panel/StickShootingButton"));
    // With a listener added twice by the second show, two clicks would count 4.
    EXPECT_EQ(CountRaised("ChangeShootingControl"), 2);
    EXPECT_TRUE(SaveStore::LoadBool("IsStickShootingControl", false));
    EXPECT_EQ(SpriteAt("Canvas/ShootingControlPopup/Panel/StickShootingButton"), "ControlEnabled");
    EXPECT_EQ(SpriteAt("Canvas/ShootingControlPopup/Panel/AutoShootingButton"), "ControlDisabled");

    ASSERT_TRUE(UiHarness::Click("Canvas/ShootingControlPopup/Panel/AutoShootingButton"));
    EXPECT_FALSE(SaveStore::LoadBool("IsStickShootingControl", true));
    ASSERT_TRUE(UiHarness::Click("Canvas/ShootingControlPopup/Panel/CloseButton"));
    // Checked before any step: input comes back with the click itself and does not wait for the
    // closing tween.
    EXPECT_EQ(CountRaised("SwitchPlayerInputControl true"), 1);
    Step(20, 1.f / 60);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::ShootingControlPopup));
    ExpectCleanLog();
}

}  // namespace
}  // namespace Korvane::Testing
