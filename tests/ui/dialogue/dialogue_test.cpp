/*
 * Plays short dialogues through the popup and the overlay and checks what the player would notice:
 * the line on show, whether a tap is needed, and when the controls come back. Each test writes its
 * content first, builds the scene, opens a dialogue and then steps time in small frames. What the
 * dialogue does to the rest of the game is read from the messages the fixture records, and
 * failures from the captured log. Waits follow from the typing speed of 40 characters a second
 * plus each line's own pause, so a longer text or pause needs longer waits.
 */
#include <stdexcept>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/log/debug.h"
#include "tests/ui/dialogue/dialogue_fixture.h"
#include "ui/dialogue/dialogue_ui_manager.h"
#include "ui/dialogue/talking_head.h"
#include "ui/dialogue/typewriter_sound.h"

namespace Korvane::Testing {
namespace {

using Platform::SceneObject;

// In the four cases the button is usable if either flag is set, and the dialogue ends by itself
// exactly when it doesn't wait for input.
struct SkipCase {
    const char* name;
    bool skipable;
    bool waitForInput;
    bool skipUsable;         // the skip button takes taps while the dialogue runs
    bool endsWithoutTaps;    // the dialogue ends by itself within a few seconds
};

class DialogueSkipTest : public DialogueTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(DialogueSkipTest, TheControlsComeBackOnceTheDialogueEnds) {
    const SkipCase& c = GetParam();
    // Typing takes 0.3 s and 0.2 s and each line pauses 0.5 s, about 1.5 s in all, so the three
    // seconds below are plenty for a dialogue that needs no taps.
    WriteDialogue("Talk", c.skipable, c.waitForInput, {{"Hello there", 0.5f}, {"Goodbye", 0.5f}});
    Build();
    Open("Talk");
    // No frame has run yet: the controls are taken within Open() itself.
    EXPECT_EQ(raised.front(), "SwitchPlayerInputControl false");
    EXPECT_EQ(Count("SwitchPlayerUI false"), 1);
    Seconds(0.1f);
    EXPECT_EQ(skip->interactable, c.skipUsable);
    Seconds(3);
    EXPECT_EQ(Closed(), c.endsWithoutTaps);
    // Zero is fine here, as the dialogue may have closed before the first tap; only -1 fails.
    EXPECT_GE(TapUntilClosed(12), 0) << "a dialogue never holds the controls for good";
    EXPECT_EQ(Count("SwitchPlayerInputControl true"), 1);
    EXPECT_EQ(Count("SwitchPlayerUI true"), 1);
    // Exactly one close and one return of each control, whichever way the dialogue ended.
    EXPECT_EQ(Count("ClosePopupByEnum DialoguePopup"), 1);
    EXPECT_FALSE(skip->interactable);
    EXPECT_FALSE(popup->IsDialogueShowing());
    EXPECT_EQ(log->CountErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DialogueSkipTest,
    testing::Values(SkipCase{"NeitherSkipableNorWaiting", false, false, false, true},
                    SkipCase{"Skipable", true, false, true, true},
                    SkipCase{"SkipableAndWaiting", true, true, true, false},
                    SkipCase{"WaitingButNotSkipable", false, true, true, false}),
    [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

TEST_F(DialogueTest, AFirstTapCompletesTheTypingAndASecondMovesOn) {
    // Forty characters and the trailing space take about a second, so at 0.3 s the line is well
    // short of its end.
    WriteDialogue("Talk", true, true, {{"A long line that types for quite a while"}, {"Next"}});
    Build();
    Open("Talk");
    Seconds(0.3f);
    ASSERT_TRUE(typewriter->isShowingText());
    skip->Click();
    // Checked with no frame in between, so the tap has to complete the line at once.
    EXPECT_FALSE(typewriter->isShowingText()) << "the rest of the line at once";
    Seconds(1);
    EXPECT_EQ(Shown(), "A long line that types for quite a while ") << "still waiting for the tap";
    skip->Click();
    Seconds(0.2f);
    EXPECT_EQ(Shown(), "Next ");
    EXPECT_EQ(popup->_actorName.Get()->text, "Guide");
}

TEST_F(DialogueTest, ALineWithoutPauseOrWaitMovesOnOnceShown) {
    WriteDialogue("Talk", false, false, {{"Quick"}, {"Then this"}});
    Build();
    Open("Talk");
    Seconds(0.3f);  // "Quick " types in 0.15 s; the next check moves on
    EXPECT_EQ(Shown(), "Then this ");
}

TEST_F(DialogueTest, MarkersRaiseTheMessagesTheirEventsName) {
    // Events belong to their line: the second line's <?boss> has none to match and raises nothing.
    // <?nobody> has no event either, and that is not an error.
    WriteDialogue("Talk", false, false,
                  {{"Hi <?boss>there<?shoot><?nobody>",
                    0,
                    {{{"EventName", "boss"}, {"EventMessage", 67}, {"Args", "Warden"}},
                     {{"EventName", "shoot"}, {"EventMessage", 71}, {"Args", ""}}}},
                   {"Plain <?boss>line"}});
    Build();
    Open("Talk");
    Seconds(2);
    EXPECT_EQ(Count("SetBossName Warden"), 1) << "one string argument; the second line has no events";
    EXPECT_EQ(Count("ChangeShootingControl"), 1) << "empty Args: no argument";
    EXPECT_TRUE(Closed());
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(DialogueTest, ASecondDialogueStartsFromItsFirstLineAndTheFirstStopsWithoutClosing) {
    // "One" is typed in 0.1 s and then waits, so the second Open() comes in the middle of a pause.
    WriteDialogue("Slow", false, false, {{"One", 3}, {"Two"}});
    WriteDialogue("Fast", false, false, {{"New start"}, {"New end", 0.5f}});
    Build();
    Open("Slow");
    Seconds(0.5f);  // the first dialogue waits out its three seconds
    Open("Fast");
    Seconds(0.05f);
    EXPECT_TRUE(typewriter->isShowingText());
    EXPECT_EQ(Shown(), "New start ");
    EXPECT_FALSE(Closed()) << "the replaced run does not close the popup";
    // "New start " is done after 0.25 s and "New end " stays until about 0.95 s, so this check
    // lands inside the last line.
    Seconds(0.5f);
    EXPECT_EQ(Shown(), "New end ");
    // Long enough for the first dialogue's three seconds to run out; a run that was still alive
    // would now show "Two".
    Seconds(5);
    EXPECT_EQ(Shown(), "New end ") << "the first dialogue never comes back";
    // Two dialogues were opened, but only the one that ran to its end closes the popup and gives
    // the controls back.
    EXPECT_EQ(Count("ClosePopupByEnum DialoguePopup"), 1);
    EXPECT_EQ(Count("SwitchPlayerInputControl true"), 1);
}

TEST_F(DialogueTest, AnErrorInALineIsLoggedAndClosesThePopup) {
    WriteDialogue("Broken", true, true,
                  {{"Boom <?fail>after", 0, {{{"EventName", "fail"}, {"EventMessage", 71}, {"Args", ""}}}}, {"Never"}});
    Build();
    // Added after Build(), next to the recording listener, so that the marker's message throws in
    // the middle of the line.
    EventController::AddListener(EventMessage::ChangeShootingControl,
                                 std::function<void()>([] { throw std::runtime_error("no shooting here"); }));
    Open("Broken");
    // The dialogue waits for input and nobody taps, so it is the error that closes it.
    Seconds(1);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Count("SwitchPlayerInputControl true"), 1);
    EXPECT_EQ(Count("SwitchPlayerUI true"), 1);
    EXPECT_NE(Shown(), "Never ");
    ASSERT_EQ(log->CountErrors(), 1);
    // The line number counts from 0, and the entry names the marker whose event failed.
    EXPECT_TRUE(log->ContainsSubstring("dialogue = Broken | line = 0 | error = marker fail: no shooting here"));
}

TEST_F(DialogueTest, ARunEndsWithItsPopup) {
    WriteDialogue("Slow", true, false, {{"One", 1}, {"Two", 1}});
    Build();
    Open("Slow");
    Seconds(0.5f);
    // Taken before the popup is destroyed, so neither the destruction nor a later step of the run
    // may raise a message. After it the popup and its typewriter are gone, and the test reads only
    // the recorded messages and the log.
    const std::size_t before = raised.size();
    SceneObject* object = &popup->sceneObject();
    Platform::Object::DestroyImmediate(object);
    Seconds(4);
    EXPECT_EQ(raised.size(), before) << "nothing of the run goes on";
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(DialogueTest, ASecondTalkingHeadReleasesTheFirst) {
    WriteDialogue("Talk", true, true, {{"Hello"}});
    Build();
    Open("Talk");
    EventController::Raise<EventMessage::TalkingHeadShow>(std::string("Guide"));
    // A frame passes before the children are counted, here and after each later change.
    Step(1);
    ASSERT_EQ(headParent->transform().children().size(), 1u);
    // rfind with position 0 tests for a prefix, so the instance's name may carry a suffix.
    EXPECT_EQ(popup->ShownTalkingHead()->sceneObject().name().rfind("Guide", 0), 0u);
    EventController::Raise<EventMessage::TalkingHeadShow>(std::string("Smith"));
    Step(1);
    ASSERT_EQ(headParent->transform().children().size(), 1u) << "the first head is gone";
    EXPECT_EQ(popup->ShownTalkingHead()->sceneObject().name().rfind("Smith", 0), 0u);
    // Smith is on show at this point, so seeing Guide afterwards proves that the fallback really
    // replaced the head.
    EventController::Raise<EventMessage::TalkingHeadShow>(std::string("Nobody"));
    Step(1);
    ASSERT_NE(popup->ShownTalkingHead(), nullptr);
    EXPECT_EQ(popup->ShownTalkingHead()->sceneObject().name().rfind("Guide", 0), 0u) << "an unknown name: the first";
    EventController::Raise<EventMessage::TalkingHeadPlayTalkAnimation>();
    EventController::Raise<EventMessage::TalkingHeadHide>();
    Step(1);
    EXPECT_EQ(headParent->transform().children().size(), 0u);
    EventController::Raise<EventMessage::TalkingHeadPlayIdleAnimation>();  // no head: nothing
    EventController::Raise<EventMessage::TalkingHeadShow>(std::string("Smith"));
    // Closes right after the show, without a frame in between.
    popup->ClosePopup();
    Step(1);
    EXPECT_EQ(headParent->transform().children().size(), 0u) << "the close hides the head";
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(DialogueTest, TheOverlayFadesInPlaysAndFadesOutOnItsMessage) {
    // Written to wait for input, yet nothing in this test taps: the overlay has to end by itself.
    WriteDialogue("Overlay", true, true, {{"Look <?boss>out", 1.f, {{{"EventName", "boss"}, {"EventMessage", 67},
                                                                      {"Args", "Warden"}}}}});
    Build();
    SceneObject* overlay = Widget("Overlay");
    // Inactive until it is wired, so the start message and the text parts are set by the time it
    // comes on.
    overlay->SetActive(false);
    auto* manager = overlay->AddComponent<Scripts::UI::DialogueUIManager>();
    manager->_dialogueCanvasGroup = overlay->AddComponent<Platform::CanvasGroup>();
    manager->_dialogueCanvasGroup.Get()->alpha = 0;
    SceneObject* textObject = Widget("Text", overlay);
    textObject->AddComponent<Platform::Text>();
    manager->_animatedText = textObject->AddComponent<Platform::TextAnimator>();
    manager->_typewriter = textObject->AddComponent<Platform::Typewriter>();
    manager->_typewriter.Get()->charactersPerSecond = kCharactersPerSecond;
    manager->_skipEventImage = Widget("Tap", overlay)->AddComponent<Platform::Image>();
    // Starts off; the overlay turns it on for as long as a dialogue runs.
    manager->_skipEventImage.Get()->raycastTarget = false;
    manager->_onStartDialogue = EventMessage::OnQuestComplete;
    overlay->SetActive(true);

    // The dialogue itself is the message's argument.
    EventController::Invoke(EventMessage::OnQuestComplete, Load("Overlay"));
    EXPECT_TRUE(manager->IsDialogueShowing());
    EXPECT_TRUE(manager->_skipEventImage.Get()->raycastTarget);
    // The fade is over and "Look out " is typed in about 0.23 s, but the one-second pause still
    // has time to go.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(manager->_dialogueCanvasGroup.Get()->alpha, 1.f);
    EXPECT_EQ(Count("SetBossName Warden"), 1);
    EXPECT_TRUE(manager->IsDialogueShowing()) << "waiting out the pause; an overlay never waits for input";
    // About 2.1 s in all, which covers the typing, the pause and the fade out.
    Seconds(1.5f);
    EXPECT_FALSE(manager->IsDialogueShowing());
    EXPECT_FALSE(manager->_skipEventImage.Get()->raycastTarget);
    EXPECT_FLOAT_EQ(manager->_dialogueCanvasGroup.Get()->alpha, 0.f);
    EXPECT_EQ(Count("SwitchPlayerInputControl false"), 0) << "the overlay leaves the controls alone";
}

TEST_F(DialogueTest, IgnoredCharactersPlayNoSound) {
    // The clip and the audio element have to be on disk before Build() mounts the content.
    Write("media/sfx/Tick.audio.json", R"({"$id": "media/sfx/Tick", "$type": "AudioClip", "name": "Tick", "length": 0.05})");
    Write("data/audio/Tick.asset.json", R"({"$id": "data/audio/Tick", "$type": "AudioElement", "name": "Tick",
        "fields": {"_audioClipAsset": {"$ref": "media/sfx/Tick"}, "_defaultVolume": 0.5}})");
    WriteDialogue("Talk", false, false, {{"a b"}});
    Build();
    SceneObject* object = SceneObject::Create("Sound");
    object->SetActive(false);
    auto* sound = object->AddComponent<Scripts::UI::TypewriterSound>();
    auto* source = object->AddComponent<Platform::AudioSource>();
    sound->_typewriter = typewriter;
    sound->_audioSource = source;
    sound->_audioElement =
        dynamic_cast<Scripts::DataAssets::AudioElement*>(Platform::Content::LoadAsset("data/audio/Tick"));
    ASSERT_TRUE(sound->_audioElement);
    sound->_pitchRandomValue = 0.2f;
    // Works as a set of characters: a single space is ignored although the string also holds a
    // full stop.
    sound->_ignoreCharacter = " .";
    object->SetActive(true);

    // Called directly, so the result doesn't depend on the typing speed.
    sound->OnCharacterVisible(' ');
    EXPECT_FALSE(source->isPlaying());
    // The pitch is untouched as well: an ignored character stops before the random pitch is
    // chosen.
    EXPECT_FLOAT_EQ(source->pitch(), 1.f);
    sound->OnCharacterVisible('a');
    EXPECT_TRUE(source->isPlaying());
    // The random value is the spread on either side of 1, so 0.2 gives 0.8 to 1.2.
    EXPECT_GE(source->pitch(), 0.8f);
    EXPECT_LE(source->pitch(), 1.2f);
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Testing
