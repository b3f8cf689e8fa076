/*
 * Tests the playback rules of ClipPlayer: event and end callbacks, restarts, fades, layers, mixers
 * and time scaling. Play makes a clip's state current on a layer, and Step then advances the
 * engine by frames, during which time moves, weights fade and callbacks fire. A player keeps one
 * state per clip and uses it again for later plays, so callbacks stay bound and playId tells one
 * play from the next. The rule table runs short scripts and compares the order of what fired; the
 * remaining tests look at weights, times and identities directly.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/clip_player.h"
#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"

namespace Korvane::Platform {
namespace {

constexpr float kStep = 0.125f;  // exact in binary: event times below land on frame edges without drift

class ClipPlayerTest : public Testing::EngineTest {
protected:
    ClipPlayer& MakePlayer() { return *SceneObject::Create("Animated")->AddComponent<ClipPlayer>(); }
};

// ---- the play rules, one script per rule ----
// Script tokens: P play the clip (fade 0), R play it with normalizedStartTime 0, Q play another clip (fade
// 0.25), X stop the player, Sn n frames of 1/8 s, L one frame of 0.3 s, Z time scale 0, U time scale 1.
// The trace gets the bound events' names and "E" for the end callback as they fire, "P<k>"/"R<k>" with k the
// number of distinct plays so far, the other tokens' letters, and finally whether the clip counts as playing.
struct PlayRuleCase {
    const char* rule;
    float length;
    bool loop;
    std::vector<ClipEvent> events;
    const char* script;
    const char* expected;
};

class ClipPlayRules : public ClipPlayerTest, public testing::WithParamInterface<PlayRuleCase> {};

// Runs the script one token at a time and compares the whole trace, so a missing, extra or
// misplaced callback fails alike.
TEST_P(ClipPlayRules, FollowTheRule) {
    const PlayRuleCase& c = GetParam();
    ClipPlayer& player = MakePlayer();
    AnimationClip& clip = AnimationClip::Create("Clip", c.length, c.loop, c.events);
    AnimationClip& other = AnimationClip::Create("Other", 10, false);
    std::string trace;
    std::set<std::uint64_t> plays;
    // The state is fetched before anything plays, so the callbacks are in place for the first
    // advance. They are bound once and still fire after a restart, as the scripts with a second
    // play show.
    AnimState& state = player.StateFor(Ref<AnimationClip>(clip));
    // The name is copied into the callback, while the trace is shared by reference so that all
    // callbacks write into one text in firing order.
    for (const ClipEvent& e : c.events) state.BindEvent(e.name, [&trace, name = e.name] { trace += name + " "; });
    state.AddEndCallback([&trace] { trace += "E "; });

    const std::string script = c.script;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char token = script[i];
        if (token == ' ') continue;
        if (token == 'P' || token == 'R') {
            // NAN means no start time, which lets a running state go on. 0 makes it start again.
            ClipTransition t{Ref<AnimationClip>(clip), 0, 1, token == 'R' ? 0.f : NAN};
            // The set grows only when the id is new. A second P that continues the clip therefore
            // prints P1 again, and one that restarts it prints P2.
            plays.insert(player.Play(t, 0).playId());
            trace += token + std::to_string(plays.size()) + " ";
        } else if (token == 'Q') {
            player.Play(Ref<AnimationClip>(other), 0.25f);
            trace += "Q ";
        } else if (token == 'X') {
            player.Stop();
            trace += "X ";
        } else if (token == 'S') {
            int n = 0;
            // Reads every digit after S and leaves i on the last one, so the loop's own increment
            // moves on to the next token.
            while (i + 1 < script.size() && std::isdigit(static_cast<unsigned char>(script[i + 1])))
                n = n * 10 + (script[++i] - '0');
            Step(n, kStep);
        } else if (token == 'L') {
            Step(1, 0.3f);
        } else if (token == 'Z' || token == 'U') {
            Time::SetTimeScale(token == 'Z' ? 0.f : 1.f);
            trace += std::string(1, token) + " ";
        }
    }
    trace += player.IsPlaying(clip) ? "|playing" : "|not playing";
    EXPECT_EQ(trace, c.expected) << c.rule;
}

const std::vector<ClipEvent> kAB{{0.3f, "b", "", ""}, {0.1f, "a", "", ""}};  // written out of order on purpose
const std::vector<ClipEvent> kA{{0.1f, "a", "", ""}};

// With kAB, "P S8" runs 8 * 0.125 = 1 s: a fires in the frame ending at 0.125, b at 0.375 and the
// end at 0.5. In "P L" one frame of 0.3 s crosses a 0.125 s loop twice, passing 0.025, 0.125,
// 0.15, 0.25 and 0.275, which gives a E a E a. After Q the old state keeps fading but has lost its
// callbacks' turn, so b never comes.
INSTANTIATE_TEST_SUITE_P(
    Clips, ClipPlayRules,
    testing::Values(
        PlayRuleCase{"events in time order, then the end callback", 0.5f, false, kAB, "P S8", "P1 a b E |playing"},
        PlayRuleCase{"a finished clip is held, counts as playing and ends once", 0.5f, false, kAB, "P S8 S8",
                     "P1 a b E |playing"},
        PlayRuleCase{"playing the running current state continues it", 0.5f, false, kAB, "P S2 P S4",
                     "P1 a P1 b E |playing"},
        PlayRuleCase{"playing a finished state restarts it with a new play", 0.5f, false, kAB, "P S4 P S4",
                     "P1 a b E P2 a b E |playing"},
        PlayRuleCase{"a start time restarts a running state", 0.5f, false, kAB, "P S2 R S4", "P1 a R2 a b E |playing"},
        PlayRuleCase{"a replaced state fires nothing more while it fades out", 0.5f, false, kAB, "P S1 Q S8",
                     "P1 a Q |not playing"},
        PlayRuleCase{"a stopped player fires nothing", 0.5f, false, kAB, "P S1 X S8", "P1 a X |not playing"},
        PlayRuleCase{"a looping clip fires its events and end on every loop", 0.5f, true, kA, "P S8",
                     "P1 a E a E |playing"},
        PlayRuleCase{"loops inside one long frame come in order", 0.125f, true, {{0.025f, "a", "", ""}}, "P L",
                     "P1 a E a E a |playing"},
        PlayRuleCase{"an event at the start fires on the first advance", 0.5f, false, {{0.f, "z", "", ""}}, "P S1",
                     "P1 z |playing"},
        PlayRuleCase{"an event at the length fires before the end", 0.5f, false, {{0.5f, "y", "", ""}}, "P S4",
                     "P1 y E |playing"},
        PlayRuleCase{"a zero-length clip ends at its first advance, once", 0.f, false, {}, "P S1 S1", "P1 E |playing"},
        PlayRuleCase{"time scale 0 holds the clip", 0.5f, false, kAB, "P Z S8 U S4", "P1 Z U a b E |playing"}));

TEST_F(ClipPlayerTest, AnEndCallbackOfAnEarlierPlayTellsItselfApartByPlayId) {
    ClipPlayer& player = MakePlayer();
    AnimationClip& getUp = AnimationClip::Create("GetUp", 0.5f);
    AnimationClip& fall = AnimationClip::Create("Fall", 1.f);
    AnimState& first = player.Play(Ref<AnimationClip>(getUp));
    std::vector<bool> mine;
    const std::uint64_t firstPlay = first.playId();
    // Callbacks stay on the state across plays, so this one also runs at the end of the second
    // play. Comparing the id it captured with the current one is how it finds out.
    first.AddEndCallback([&mine, &first, firstPlay] { mine.push_back(first.playId() == firstPlay); });
    Step(1, kStep);
    player.Play(Ref<AnimationClip>(fall));  // cut at once
    AnimState& second = player.Play(Ref<AnimationClip>(getUp));  // not current any more: a new play
    // The same clip gives the same state object, so a pointer to the state cannot tell the two
    // plays apart; only the id can.
    EXPECT_EQ(&second, &first);
    EXPECT_NE(second.playId(), firstPlay);
    const std::uint64_t secondPlay = second.playId();
    second.AddEndCallback([&mine, &second, secondPlay] { mine.push_back(second.playId() == secondPlay); });
    // Four frames of 0.125 s reach the clip's length of 0.5 s. The first play was cut after one
    // frame and never ended, so both entries come from this single end, in the order the callbacks
    // were added.
    Step(4, kStep);
    EXPECT_EQ(mine, (std::vector<bool>{false, true}));  // the stale one knows it is stale
}

TEST_F(ClipPlayerTest, ACallbackThatReplacesTheStateStopsTheRestOfItsCalls) {
    ClipPlayer& player = MakePlayer();
    AnimationClip& clip = AnimationClip::Create("Throw", 0.5f, false, {{0.1f, "a", "", ""}, {0.2f, "b", "", ""}});
    AnimationClip& idle = AnimationClip::Create("Idle", 1.f, true);
    std::string trace;
    AnimState& state = player.StateFor(Ref<AnimationClip>(clip));
    // Switching clips inside the callback must drop everything still due for the old state: the
    // second callback of the same event, the later event and the end callback.
    state.BindEvent("a", [&] {
        trace += "a ";
        player.Play(Ref<AnimationClip>(idle));
    });
    state.BindEvent("a", [&] { trace += "a2 "; });
    state.BindEvent("b", [&] { trace += "b "; });
    state.AddEndCallback([&] { trace += "E "; });
    player.Play(Ref<AnimationClip>(clip));
    // One frame as long as the clip makes both events and the end fall due in the same advance.
    Step(1, 0.5f);
    EXPECT_EQ(trace, "a ");
    EXPECT_TRUE(player.IsPlaying(idle));
}

TEST_F(ClipPlayerTest, TransitionFadesTakeTheirDurationAndFixedSpeedFadesScaleWithTheWeightLeft) {
    ClipPlayer& player = MakePlayer();
    AnimationClip& a = AnimationClip::Create("A", 5, true);
    AnimationClip& b = AnimationClip::Create("B", 5, true);
    AnimState& sa = player.Play(Ref<AnimationClip>(a));
    EXPECT_FLOAT_EQ(sa.weight(), 1);  // nothing to fade from
    // Half of the 0.25 s fade passes in one frame, so both weights meet at 0.5.
    AnimState& sb = player.Play(ClipTransition{Ref<AnimationClip>(b), 0.25f, 1, NAN});
    Step(1, kStep);
    EXPECT_FLOAT_EQ(sa.weight(), 0.5f);
    EXPECT_FLOAT_EQ(sb.weight(), 0.5f);
    // Fixed speed: 1/0.5 per second, so A climbs from 0.5 to 1 in 0.25 s.
    player.Play(Ref<AnimationClip>(a), 0.5f);
    Step(1, kStep);
    EXPECT_FLOAT_EQ(sa.weight(), 0.75f);
    EXPECT_FLOAT_EQ(sb.weight(), 0.25f);
    Step(1, kStep);
    EXPECT_FLOAT_EQ(sa.weight(), 1);
    EXPECT_FLOAT_EQ(sb.weight(), 0);
    // Once faded out to 0, a state stops counting as playing.
    EXPECT_FALSE(sb.isPlaying());

    // Asking for layer 1 creates it, which raises the count to 2.
    AnimLayer& upper = player.Layer(1);
    EXPECT_EQ(player.layerCount(), 2);
    EXPECT_FLOAT_EQ(upper.weight(), 0);  // layers above the base start unseen
    player.Play(Ref<AnimationClip>(b), 0, 1);
    EXPECT_FALSE(player.IsPlaying(b, 1));  // a layer at weight 0 plays nothing visibly
    // A layer fade of 0.5 s is half done after two frames of 0.125 s.
    upper.StartFade(1, 0.5f);
    Step(2, kStep);
    EXPECT_FLOAT_EQ(upper.weight(), 0.5f);
    EXPECT_TRUE(player.IsPlaying(b, 1));
    // The clip itself has weight 1, and the layer's 0.5 scales it.
    EXPECT_FLOAT_EQ(player.CurrentState(1)->effectiveWeight(), 0.5f);
    // Setting the weight also ends the running fade; otherwise the next frame would raise it above
    // 0 again.
    upper.SetWeight(0);
    Step(1, kStep);
    EXPECT_FLOAT_EQ(upper.weight(), 0);
    EXPECT_FALSE(player.IsPlaying(b, 1));
}

// Setting a mask on one layer must leave the base layer without one.
TEST_F(ClipPlayerTest, MasksAreStoredPerLayer) {
    ClipPlayer& player = MakePlayer();
    AvatarMask& upperBody = AvatarMask::Create("UpperBody");
    player.Layer(1).SetMask(Ref<AvatarMask>(upperBody));
    EXPECT_EQ(player.Layer(1).mask().Get(), &upperBody);
    EXPECT_EQ(player.Layer(0).mask().Get(), nullptr);
}

TEST_F(ClipPlayerTest, TheMixerParameterWeighsTheChildren) {
    ClipPlayer& player = MakePlayer();
    AnimationClip& idle = AnimationClip::Create("Idle", 2, true);
    AnimationClip& walk = AnimationClip::Create("Walk", 1, true);
    AnimationClip& run = AnimationClip::Create("Run", 0.5f, true);
    // The three clips lie on a line at y = 0, 1 and 2, so the expected weights can be worked out
    // by hand.
    const MixerTransition2D locomotion{{{Ref<AnimationClip>(idle), {0, 0}},
                                        {Ref<AnimationClip>(walk), {0, 1}},
                                        {Ref<AnimationClip>(run), {0, 2}}},
                                       0.25f,
                                       1};
    MixerState& mixer = player.Play(locomotion);
    struct Expect {
        Vector2 parameter;
        float idle, walk, run;
    };
    // Between two clips the weight is shared by distance: y = 1.5 gives half walk and half run.
    // Beyond the last clip, at y = 3, run has all the weight and no child goes below 0.
    for (const Expect& e : {Expect{{0, 0}, 1, 0, 0}, Expect{{0, 0.5f}, 0.5f, 0.5f, 0}, Expect{{0, 1}, 0, 1, 0},
                            Expect{{0, 1.5f}, 0, 0.5f, 0.5f}, Expect{{0, 3}, 0, 0, 1}}) {
        mixer.parameter = e.parameter;
        EXPECT_NEAR(mixer.ChildWeight(0), e.idle, 1e-5f) << e.parameter.y;
        EXPECT_NEAR(mixer.ChildWeight(1), e.walk, 1e-5f) << e.parameter.y;
        EXPECT_NEAR(mixer.ChildWeight(2), e.run, 1e-5f) << e.parameter.y;
    }
    mixer.parameter = {0.3f, 0.7f};  // off the line: still a partition of one
    EXPECT_NEAR(mixer.ChildWeight(0) + mixer.ChildWeight(1) + mixer.ChildWeight(2), 1.f, 1e-5f);
    mixer.parameter = {0, 0.5f};
    // The length is the weighted mean of the children: 0.5 * 2 s idle + 0.5 * 1 s walk = 1.5 s.
    EXPECT_FLOAT_EQ(mixer.length(), 1.5f);
    EXPECT_TRUE(mixer.isLooping());
    const std::uint64_t play = mixer.playId();
    Step(2, kStep);
    // Playing the same transition again must not start over: the time goes on from 2 * 0.125 =
    // 0.25 s, and the parameter the caller set is kept.
    MixerState& again = player.Play(locomotion);  // the running current state continues
    EXPECT_EQ(&again, &mixer);
    EXPECT_EQ(again.playId(), play);
    EXPECT_FLOAT_EQ(again.time, 0.25f);
    EXPECT_EQ(again.parameter, Vector2(0, 0.5f));
}

TEST_F(ClipPlayerTest, ClipTimeFollowsScaledTimeAndTheStateSpeed) {
    ClipPlayer& player = MakePlayer();
    AnimationClip& clip = AnimationClip::Create("Long", 10);
    AnimState& state = player.Play(ClipTransition{Ref<AnimationClip>(clip), 0, 2, NAN});
    Time::SetTimeScale(0.5f);
    Step(4, kStep);
    // Four frames make 0.5 s; time scale 0.5 halves that and speed 2 doubles it again, which gives
    // 0.5 s of clip time.
    EXPECT_FLOAT_EQ(state.time, 4 * kStep * 0.5f * 2);
    // The duration uses the size of the speed without its sign: 10 s at speed -4 take 2.5 s.
    EXPECT_FLOAT_EQ(ClipTransition({Ref<AnimationClip>(clip), 0, -4, NAN}).MaximumDuration(), 2.5f);
    player.SetEnabled(false);  // a disabled player holds
    Step(4, kStep);
    EXPECT_FLOAT_EQ(state.time, 0.5f);
}

// Play still returns a usable state when there is no clip, so a caller waiting for the end is not
// left hanging. It acts like a zero-length clip: the callback comes at the next advance, not
// inside Play, and only once.
TEST_F(ClipPlayerTest, PlayingWithoutAClipWarnsAndStillEndsAtTheNextAdvance) {
    ClipPlayer& player = MakePlayer();
    int ended = 0;
    player.Play(ClipTransition{}).AddEndCallback([&] { ++ended; });
    EXPECT_TRUE(log->Contains("[ClipPlayer]: Play without a clip | object = Animated"));
    EXPECT_EQ(ended, 0);
    Step(1, kStep);
    EXPECT_EQ(ended, 1);
    Step(3, kStep);
    EXPECT_EQ(ended, 1);
}

class StepSounds final : public Behaviour {
public:
    // The name registered here is the text a clip event carries as its function, and it is how the
    // event finds the method.
    static void Reflect(TypeBuilder<StepSounds>& type) { type.Method("Footstep", &StepSounds::Footstep); }
    void Footstep(std::string foot) { feet.push_back(std::move(foot)); }
    std::vector<std::string> feet;
};
KORVANE_REGISTER_COMPONENT(StepSounds, Behaviour);

TEST_F(ClipPlayerTest, AFunctionEventCallsThatMethodWithItsTextOnTheAnimatedObject) {
    ClipPlayer& player = MakePlayer();
    // The component has to be on the same object as the player, since that is where the event
    // looks for the method.
    auto* sounds = player.sceneObject().AddComponent<StepSounds>();
    AnimationClip& walk = AnimationClip::Create(
        "Walk", 0.5f, true, {{0.1f, "", "Footstep", "Left"}, {0.35f, "", "Footstep", "Right"}});
    player.Play(Ref<AnimationClip>(walk));
    // In 0.75 s the 0.5 s loop passes 0.1, 0.35 and then 0.6, which is 0.1 of the second loop.
    Step(6, kStep);  // 0.75 s: left, right, left
    EXPECT_EQ(sounds->feet, (std::vector<std::string>{"Left", "Right", "Left"}));
}

}  // namespace
}  // namespace Korvane::Platform
