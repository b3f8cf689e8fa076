/*
 * Drives the sound manager in the booted start scene and reads the outcome off the two audio
 * sources. The fixture boots, steps one frame and keeps plain pointers to the manager, its sources
 * and two tracks, none of which it owns. Cases ask for music by direct calls and for effects by
 * raised events, then let time pass with Seconds and compare clip, volume, mute or playing state.
 * A wait of 2.1 seconds outlasts one music fade, while shorter waits land in the middle of one.
 */
#include "platform/assets/assets.h"
#include "platform/audio/audio.h"
#include "platform/time/time.h"
#include "tests/e2e/startup/startup_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/sound_manager.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
using Scripts::DataAssets::AudioElement;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::Utils::SoundManager;

// The start scene's sound manager, before any scene has started music.
class SoundManagerTest : public StartupTest {
protected:
    // The base set-up mounts the content, so it must come before Boot and the asset loads. The
    // scene objects can be looked up only once the start scene is loaded.
    void SetUp() override {
        StartupTest::SetUp();
        Boot();
        Step(1, 1.f / 60);
        sound = SoundManager::Instance();
        music = SceneObject::Find("Music")->GetComponent<AudioSource>();
        sfx = SceneObject::Find("SFX")->GetComponent<AudioSource>();
        level = Assets::LoadAssetBlocking<AudioElement>(AssetReference("data/audio/LevelMusic")).Get();
        map = Assets::LoadAssetBlocking<AudioElement>(AssetReference("data/audio/MapMusic")).Get();
    }
    // Rounds to whole frames of 1/64 second, a step a float holds exactly, so no error builds up.
    // For 2.1 seconds, 134.4 plus 0.5 is cut to 134 frames, or about 2.09 seconds.
    void Seconds(float seconds) { Step(static_cast<int>(seconds * 64 + 0.5f), 1.f / 64); }
    std::string Clip() const { return music->clip() ? music->clip()->name() : std::string(); }

    SoundManager* sound = nullptr;
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;
    AudioElement* level = nullptr;
    AudioElement* map = nullptr;
};

TEST_F(SoundManagerTest, FirstTrackFadesInFromSilenceOnRealTime) {
    // With the scale at zero, scaled time stands still, so a rise in volume can come only from
    // real time.
    Time::SetTimeScale(0);
    sound->PlayMusic(level, 0.8f);
    EXPECT_EQ(Clip(), "LevelTheme");
    EXPECT_EQ(music->volume(), 0.f);
    // Nothing was playing, so there is no old track to fade out and the first one does not count
    // as a change.
    EXPECT_FALSE(sound->IsChangingMusic());
    Seconds(1);
    EXPECT_GT(music->volume(), 0.f);
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

TEST_F(SoundManagerTest, SameTrackAgainChangesNothingEvenWhenLowered) {
    sound->PlayMusic(level, 0.8f);
    Seconds(2.1f);
    sound->SetMusicVolume(0.25f, 0.5f);
    Seconds(0.6f);
    sound->PlayMusic(level, 0.8f);
    // Long enough for a fade back to 0.8 to finish, had the repeated request started one.
    Seconds(2.1f);
    EXPECT_FLOAT_EQ(music->volume(), 0.25f);
}

TEST_F(SoundManagerTest, ChangeFadesOutThenStartsTheNewTrackAndIgnoresVolumeRequests) {
    sound->PlayMusic(level, 0.8f);
    Seconds(2.1f);
    sound->PlayMusic(map, 0.6f);
    Seconds(1);
    sound->SetMusicVolume(1.f, 0.1f);  // ignored during the change
    EXPECT_EQ(Clip(), "LevelTheme");
    // The two waits make 64 and 70 frames, which takes the old track past its fade-out. The next
    // wait covers the new track's fade-in.
    Seconds(1.1f);
    EXPECT_EQ(Clip(), "MapTheme");
    Seconds(2.1f);
    EXPECT_FLOAT_EQ(music->volume(), 0.6f);
}

TEST_F(SoundManagerTest, AskingForTheFadingTrackCallsTheChangeOff) {
    sound->PlayMusic(level, 0.8f);
    Seconds(2.1f);
    sound->PlayMusic(map, 0.6f);
    Seconds(0.5f);
    sound->PlayMusic(level, 0.8f);
    // Covers a whole fade-out and fade-in, so a change that was still under way would have reached
    // MapTheme by now.
    Seconds(4);
    EXPECT_EQ(Clip(), "LevelTheme");
    EXPECT_EQ(sound->CurrentMusic(), level);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

TEST_F(SoundManagerTest, ResetInTheFrameOfASetTurnsTheFadeBackToTheDefault) {
    sound->PlayMusic(level, 0.8f);
    Seconds(2.1f);
    sound->SetMusicVolume(0.25f, 0.5f);
    // No frame runs between the two calls, so the reset has to replace a fade that has not yet
    // moved the volume.
    sound->ResetMusicVolume();  // the channel still reads the default, but the fade heads to 0.25
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

TEST_F(SoundManagerTest, SetThenResetInOneFrameEndsAtTheDefaultVolume) {
    sound->PlayMusic(level, 0.8f);
    Seconds(2.1f);
    sound->SetMusicVolume(0.25f, 0.5f);
    Seconds(0.6f);
    // Three requests arrive with no frame between them, heading for 0.8, 0.25 and the default in
    // turn. The last one must decide.
    sound->SetMusicVolume(0.8f, 0.5f);
    sound->SetMusicVolume(0.25f, 0.5f);  // the channel still reads 0.25, but the fade heads to 0.8
    sound->ResetMusicVolume();
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

TEST_F(SoundManagerTest, NoTrackFadesOutToSilence) {
    sound->PlayMusic(level, 0.8f);
    Seconds(2.1f);
    // A null track is a valid request that means silence.
    sound->PlayMusic(nullptr, 1);
    Seconds(2.1f);
    EXPECT_EQ(sound->CurrentMusic(), nullptr);
    EXPECT_FALSE(music->isPlaying());
    EventController::Raise<EventMessage::PlaySoundEffect>(static_cast<AudioElement*>(nullptr));  // nothing
}

TEST_F(SoundManagerTest, EffectsOverlapAndPlaySilentlyWhenSwitchedOff) {
    EventController::Raise<EventMessage::PlaySoundEffect>(map);
    EventController::Raise<EventMessage::PlaySoundEffect>(level);
    EXPECT_TRUE(sfx->isPlaying());
    sound->SwitchSFX(false);
    // Muting leaves the source playing, so the same effects are heard again after the switch goes
    // back on, without being raised anew.
    EXPECT_TRUE(sfx->mute());
    EXPECT_FALSE(sfx->IsAudible());
    sound->SwitchSFX(true);
    EXPECT_TRUE(sfx->IsAudible());
}

}  // namespace
}  // namespace Korvane::Testing
