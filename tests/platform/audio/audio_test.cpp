/*
 * Tests voice timing, one-shots, muting, source enumeration and the reflected audio types against
 * a backend that records events. Time is moved on by Step() in frames of 1/64 s, so the tests can
 * state exact frame counts and playback positions. What was started or stopped is read from the
 * recorded events, and what is going on now from the source itself.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/type_info.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The test keeps a plain pointer for reading events and does not own the backend.
        recording = &Audio::UseRecordingBackend();
    }
    AudioSource* MakeSource(const std::string& name, Transform* parent = nullptr) {
        auto* source = SceneObject::Create(name, parent)->AddComponent<AudioSource>();
        // Switched off so that a test starts each sound itself. The test for playing on awake
        // builds its source without this helper.
        source->playOnAwake = false;
        return source;
    }
    // Frames of 1/64 s until the source stops; -1 when it still plays after 1000.
    int FramesUntilSilent(const AudioSource& source) {
        // The check follows the step, so the count starts at 1: a clip of 1 s at pitch 1 is first
        // found silent at frame 64.
        for (int frame = 1; frame <= 1000; ++frame) {
            Step();
            if (!source.isPlaying()) return frame;
        }
        return -1;
    }
    RecordingAudioBackend* recording = nullptr;
};

TEST_F(AudioTest, AVoiceEndsAfterLengthOverPitchOnRealTime) {
    struct Case {
        float length, pitch, timeScale;
        int frames;
    };
    // The expected frames are length / |pitch| * 64. A clip of 1 s at pitch 2 takes 0.5 s or 32
    // frames, and at pitch -0.5 it takes 2 s or 128 frames. The time scale has no part in this.
    const Case cases[] = {
        {1.f, 1.f, 1.f, 64},
        {1.f, 2.f, 1.f, 32},
        {1.f, -0.5f, 1.f, 128},  // backwards takes as long as forwards
        {0.5f, 1.f, 0.f, 32},    // a frozen game still hears its sounds end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.length << " s at pitch " << c.pitch << ", time scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        AudioSource* source = MakeSource("Source");
        source->SetClip(&AudioClip::Create("Clip", c.length));
        source->SetPitch(c.pitch);
        source->Play();
        EXPECT_EQ(FramesUntilSilent(*source), c.frames);
    }
}

TEST_F(AudioTest, LoopsPausesAndClipChanges) {
    AudioSource* source = MakeSource("Source");
    source->SetClip(&AudioClip::Create("Loop", 0.5f));
    source->loop = true;
    source->Play();
    // 80 frames are two full passes of 0.5 s and 0.25 s of the third, which is the position
    // expected below.
    Step(80);  // 1.25 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-4f);
    source->Pause();
    // A whole second goes by while paused, and the position must not move.
    Step(64);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-4f);
    source->UnPause();
    source->loop = false;
    // 16 frames are 0.25 s, just what is left between position 0.25 and the clip's end at 0.5.
    Step(16);
    EXPECT_FALSE(source->isPlaying());  // no longer looping: it ends at the end of the pass it is in
    source->Play();
    source->SetClip(&AudioClip::Create("Other", 1));
    EXPECT_FALSE(source->isPlaying());
    // The stop caused by the new clip is recorded under the old clip's name. A count of 1 also
    // shows that neither the pause nor the natural end was recorded as a Stop.
    EXPECT_EQ(recording->Count(AudioEventKind::Stop, "Loop"), 1);
}

TEST_F(AudioTest, OneShotsOverlapAndAreRecordedWithTheirVolumes) {
    AudioSource* source = MakeSource("Sfx");
    AudioClip& shot = AudioClip::Create("Shot", 0.25f);
    AudioClip& boom = AudioClip::Create("Boom", 1.f);
    source->SetVolume(0.5f);
    source->PlayOneShot(&boom);
    Step(8);
    source->PlayOneShot(&shot, 0.5f);
    // Each shot lasts 16 frames and the boom 64. After the 8 frames above and the 16 below, both
    // shots are over and the boom is at frame 24.
    source->PlayOneShot(&shot, 0.5f);
    EXPECT_EQ(source->ActiveOneShots(), 3);
    Step(16);
    EXPECT_EQ(source->ActiveOneShots(), 1);  // the shots ended, the boom goes on
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(recording->Count(AudioEventKind::PlayOneShot, "Shot"), 2);
    const AudioEvent& last = recording->Events().back();
    EXPECT_EQ(last.sourceName, "Sfx");
    // The recorded volume is the source's volume times that of the shot: 0.5 * 0.5 = 0.25. It is
    // read before Stop() adds an event of its own.
    EXPECT_FLOAT_EQ(last.volume, 0.25f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // The two shots that ran out left no Stop event, so the only one comes from the call above.
    EXPECT_EQ(recording->Count(AudioEventKind::Stop), 1);
}

TEST_F(AudioTest, MutingSilencesWithoutStoppingAndTheEffectsSwitchReachesLaterSources) {
    AudioSource* early = MakeSource("Early");
    early->SetClip(&AudioClip::Create("Clip", 1));
    early->Play();
    early->SetMute(true);
    Step(32);
    early->SetMute(false);
    EXPECT_TRUE(early->isPlaying());
    EXPECT_NEAR(early->time(), 0.5f, 1e-4f);  // progress went on while muted

    // The switch is set before the next two sources exist, so it has to reach sources made later
    // as well as the early one.
    Audio::SetEffectsMuted(true);
    AudioSource* later = MakeSource("Later");
    later->PlayOneShot(&AudioClip::Create("Hit", 1));
    AudioSource* channel = MakeSource("Channel");
    channel->ignoreEffectsMute = true;
    // This source opts out of the switch, so it stays audible while the other two do not.
    channel->PlayOneShot(&AudioClip::Create("Hit", 1));
    EXPECT_FALSE(early->IsAudible());
    EXPECT_FALSE(later->IsAudible());
    EXPECT_TRUE(channel->IsAudible());
    const auto& events = recording->Events();
    ASSERT_GE(events.size(), 2u);
    // A one-shot started while muted is still recorded, with its muted flag set. The last two
    // events are the hits of Later and Channel, in that order.
    EXPECT_TRUE(events[events.size() - 2].muted);
    EXPECT_FALSE(events.back().muted);
    Audio::SetEffectsMuted(false);
    EXPECT_TRUE(later->IsAudible());
    EXPECT_EQ(recording->Count(AudioEventKind::PlayOneShot), 2);  // unmuting replays nothing
}

TEST_F(AudioTest, EverySourceIsEnumeratedPersistentOnesIncluded) {
    SceneObject* manager = SceneObject::Create("SoundManager");
    MakeSource("Music", &manager->transform());
    // Only the parent is made persistent; the Music source below it goes along.
    engine().DontDestroyOnLoad(*manager);
    MakeSource("Level");
    AudioSource* hidden = MakeSource("Hidden");
    hidden->sceneObject().SetActive(false);
    std::vector<Ref<AudioSource>> sources;
    Audio::GetAllSources(sources);
    // Hidden is left out because its object is inactive. Passing true below includes it, and the
    // result of 3 rather than 5 shows that the vector is emptied before it is filled.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->sceneObject().name(), "Level");  // loaded scenes first, then the persistent one
    EXPECT_EQ(sources[1]->transform().parent()->sceneObject().name(), "SoundManager");
    Audio::GetAllSources(sources, true);
    EXPECT_EQ(sources.size(), 3u);
}

TEST_F(AudioTest, PlayOnAwakeStartsOnEnableAndADisabledSourceRefusesToPlay) {
    SceneObject* o = SceneObject::Create("Ambience");
    // The object is switched off before the source is added, so the source is never enabled until
    // SetActive(true) below. playOnAwake keeps its default here, and that is what starts the clip
    // then.
    o->SetActive(false);
    auto* source = o->AddComponent<AudioSource>();
    source->SetClip(&AudioClip::Create("Wind", 2));
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log->ContainsSubstring("Can not play a disabled audio source"));
    o->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
}

// Resolves no references and counts the errors reported to it. That is enough here, as the fields
// read through it are a number and an enum name.
class NoReferences final : public LoadContext {
public:
    int errors = 0;
    SceneObject* FindObject(std::string_view) override { return nullptr; }
    Component* FindComponent(std::string_view) override { return nullptr; }
    Object* LoadAsset(std::string_view) override { return nullptr; }
    bool AssetExists(std::string_view) override { return false; }
    void Report(bool error, const std::string&) override { errors += error ? 1 : 0; }
};

TEST_F(AudioTest, ContentMakesClipsAndSourcesByName) {
    const TypeInfo* clipType = TypeRegistry::Find("AudioClip");
    ASSERT_NE(clipType, nullptr);
    // The type's factory returns a bare object, and Own hands it to the engine, so the test does
    // not delete it.
    auto& clip = static_cast<AudioClip&>(engine().Own(clipType->Create()));
    NoReferences context;
    // The pointer goes to void* by way of Object*, so the address passed on is that of the Object
    // part, whatever the layout of the derived class.
    clipType->FindField("length")->read(static_cast<void*>(static_cast<Object*>(&clip)), Json(2.5), context);
    EXPECT_FLOAT_EQ(clip.length(), 2.5f);

    const TypeInfo* sourceType = TypeRegistry::Find("AudioSource");
    ASSERT_NE(sourceType, nullptr);
    // These are the keys that content files use, so a renamed or dropped field shows up here.
    for (const char* field :
         {"clip", "volume", "mute", "pitch", "loop", "playOnAwake", "group", "ignoreEffectsMute"})
        EXPECT_NE(sourceType->FindField(field), nullptr) << field;
    AudioSource* source = MakeSource("Source");
    sourceType->FindField("group")->read(static_cast<void*>(static_cast<Object*>(source)), Json("Music"),
                                         context);
    EXPECT_EQ(source->group, AudioGroup::Music);
    EXPECT_EQ(context.errors, 0);
    EXPECT_NE(TypeRegistry::Find("AudioListener"), nullptr);
}

}  // namespace
}  // namespace Korvane::Testing
