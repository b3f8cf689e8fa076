/*
 * Steps a Typewriter frame by frame beside a Text and a TextAnimator, and checks what is shown and
 * which events fire in which order. ShowText takes a line with embedded markers; the first step
 * after it starts the reveal, and later steps add characters, fire the markers they pass and
 * finally report the end. The fixture's listeners write all three kinds of event to one string, so
 * a single comparison covers their order. The last tests wire the same events through a content
 * file and call the marker parser directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/text/marked_text.h"
#include "platform/text/typewriter.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/core/scene.h"
#include "tests/platform/content/content_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/engine_test.h"

namespace Korvane::Platform {
namespace {

constexpr float kFrame = 1.f / 30;  // one character a frame at the default 30 per second

// A typewriter on a text object; `log` records what a listener sees, in order: each character as itself,
// each marker as "[name]", the end of the text as "|".
class TypewriterTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* object = SceneObject::Create("Line");
        text = object->AddComponent<Text>();
        animator = object->AddComponent<TextAnimator>();
        typewriter = object->AddComponent<Typewriter>();
        animator->onMessage.AddListener([this](const std::string& name) { log += "[" + name + "]"; });
        typewriter->onCharacterVisible.AddListener([this](char c) { log += c; });
        typewriter->onTextShowed.AddListener([this] { log += "|"; });
    }

    Text* text = nullptr;
    TextAnimator* animator = nullptr;
    Typewriter* typewriter = nullptr;
    // Inside this fixture the name means this string, not the engine log that other engine tests
    // read through log->.
    std::string log;
};

struct MarkerCase {
    const char* name;
    const char* input;
    const char* shown;     // the text field once everything is revealed
    int skipAfter;         // characters revealed before the skip; -1: no skip
    const char* expected;  // the listener's log
};

class TypewriterMarkerTable : public TypewriterTest, public ::testing::WithParamInterface<MarkerCase> {};

// A skip fires the markers not yet reached and then the end, but reports no character for the text
// it uncovers. In the row "skipped", two steps log A, and the skip adds [x][y]| while b, c and d
// appear without an event.
TEST_P(TypewriterMarkerTable, FiresEachMarkerOnceWhereTheRevealReachesIt) {
    const MarkerCase& c = GetParam();
    typewriter->ShowText(c.input);
    if (c.skipAfter >= 0) {
        Step(1 + c.skipAfter, kFrame);  // the first step starts the reveal, then one character a frame
        typewriter->SkipTypewriter();
    }
    // Forty frames outlast the longest row, which has nine characters and one starting step.
    Step(40, kFrame);
    EXPECT_EQ(log, c.expected);
    // Markers are cut from the text field, while rich tags and unclosed markers stay in it.
    EXPECT_EQ(text->text, c.shown);
    EXPECT_FALSE(typewriter->isShowingText());
    typewriter->SkipTypewriter();  // nothing left: no second end, no marker again
    Step(5, kFrame);
    EXPECT_EQ(log, c.expected);
}

// In unclosed_before_a_marker the first opening meets a second one before any closing bracket, so
// it stays plain text and b alone is a marker. A line of nothing but markers still reports its
// end.
INSTANTIATE_TEST_SUITE_P(
    Table, TypewriterMarkerTable,
    ::testing::Values(MarkerCase{"start", "<?wave>Hi", "Hi", -1, "[wave]Hi|"},
                      MarkerCase{"middle", "Hi<?wave> you", "Hi you", -1, "Hi[wave] you|"},
                      MarkerCase{"end", "Hi<?wave>", "Hi", -1, "Hi[wave]|"},
                      MarkerCase{"adjacent", "H<?a><?b>i", "Hi", -1, "H[a][b]i|"},
                      MarkerCase{"only_markers", "<?a><?b>", "", -1, "[a][b]|"},
                      MarkerCase{"unclosed", "Hi <?wave", "Hi <?wave", -1, "Hi <?wave|"},
                      MarkerCase{"unclosed_before_a_marker", "<?a<?b>c", "<?ac", -1, "<?a[b]c|"},
                      MarkerCase{"rich_tags_take_no_time", "<b>H</b><?a>i", "<b>H</b>i", -1, "H[a]i|"},
                      MarkerCase{"skipped", "Ab<?x>cd<?y>", "Abcd", 1, "A[x][y]|"},
                      MarkerCase{"skipped_before_the_start", "<?a>Hi<?b>", "Hi", 0, "[a][b]|"},
                      MarkerCase{"skipped_after_a_reached_marker", "A<?x>b<?y>c", "Abc", 2, "A[x]b[y]|"}),
    Testing::CaseNames([](const MarkerCase& c) { return std::string(c.name); }));

TEST_F(TypewriterTest, RevealsOnUnscaledTimeWhileTheGameIsPaused) {
    // Time scale 0 stops game time, so the characters that appear next can come from unscaled time
    // alone.
    Time::SetTimeScale(0);
    typewriter->ShowText("abc");
    Step(1, kFrame);  // starts the reveal
    EXPECT_EQ(text->text, "");
    Step(2, kFrame);
    EXPECT_EQ(text->text, "ab");
    EXPECT_TRUE(typewriter->isShowingText());
    // The last character and the end are reported in the same frame.
    Step(1, kFrame);
    EXPECT_EQ(log, "abc|");

    typewriter->useUnscaledTime = false;
    typewriter->ShowText("de");
    Step(10, kFrame);
    EXPECT_EQ(text->text, "");  // on game time a frozen game shows nothing more
    Time::SetTimeScale(1);
    // The frozen frames have already used up the starting step, so two frames are enough for two
    // characters.
    Step(2, kFrame);
    EXPECT_EQ(log, "abc|de|");
}

TEST_F(TypewriterTest, ShowTextWhileShowingRestartsCleanly) {
    typewriter->ShowText("ab<?old>cd<?oldEnd>");
    // One frame starts the reveal and the second shows the a.
    Step(2, kFrame);
    EXPECT_EQ(log, "a");
    typewriter->ShowText("<?new>xy<?newEnd>");
    Step(1, kFrame);
    EXPECT_EQ(text->text, "");  // the old text is gone at once
    Step(10, kFrame);
    EXPECT_EQ(log, "a[new]xy[newEnd]|");  // the old text's markers and end never come
    // The count covers the new text, x and y, and not the a shown before it.
    EXPECT_EQ(typewriter->visibleCharacters(), 2);
}

// Both markers sit at the same position and would fire in one run. The listener replaces the text
// during that run, and the old run has to notice it, or [skipped] and the old end would be logged
// too. The new text's marker does not match "next", so it starts nothing further.
TEST_F(TypewriterTest, AMarkerListenerThatStartsAnotherTextEndsTheOldRevealAtOnce) {
    animator->onMessage.AddListener([this](const std::string& name) {
        if (name == "next") typewriter->ShowText("z<?after>");
    });
    typewriter->ShowText("a<?next><?skipped>bc");
    Step(20, kFrame);
    EXPECT_EQ(log, "a[next]z[after]|");

    log.clear();
    typewriter->ShowText("a<?next><?skipped>bc");
    // This frame starts the reveal without showing a character, so the skip still has both markers
    // ahead of it, and the a is missing from the log.
    Step(1, kFrame);
    typewriter->SkipTypewriter();  // the skip's own run of markers stops at the restart too
    Step(20, kFrame);
    EXPECT_EQ(log, "[next]z[after]|");
}

TEST_F(TypewriterTest, AnEndListenerMayShowTheNextLine) {
    int lines = 0;
    typewriter->onTextShowed.AddListener([&] {
        // The counter lets the first end alone start another line. Without it, each end of b would
        // show b again and the log would keep growing.
        if (++lines == 1) typewriter->ShowText("b");
    });
    typewriter->ShowText("a");
    Step(10, kFrame);
    EXPECT_EQ(log, "a|b|");
    EXPECT_EQ(lines, 2);
}

TEST_F(TypewriterTest, ANonPositiveOrUndefinedRateShowsTheWholeTextAtTheFirstCharacterStep) {
    // An ordered comparison with NaN is false, so a plain check for a rate <= 0 would let it
    // through.
    for (const float rate : {0.f, -5.f, std::numeric_limits<float>::quiet_NaN()}) {
        log.clear();
        typewriter->charactersPerSecond = rate;
        typewriter->ShowText("ab<?m>");
        // One frame starts the reveal, and the next brings both characters, the marker and the
        // end.
        Step(2, kFrame);
        EXPECT_EQ(log, "ab[m]|") << rate;
    }
}

TEST_F(TypewriterTest, ASlowFrameRevealsEverythingItOwes) {
    typewriter->charactersPerSecond = 8;
    typewriter->ShowText("abcdef<?m>g");
    Step(1, kFrame);
    // At 8 characters a second, 0.3125 s is worth 2.5: two appear and 0.5 is carried. The next
    // frame makes 0.5 + 2.5 = 3, and 0.25 s then adds the last two, with the marker between f and
    // g. These durations are exact in binary, so no rounding shifts a count.
    Step(1, 0.3125f);  // 2.5 characters
    EXPECT_EQ(text->text, "ab");
    Step(1, 0.3125f);  // the half left over counts
    EXPECT_EQ(text->text, "abcde");
    Step(1, 0.25f);
    EXPECT_EQ(log, "abcdef[m]g|");
}

TEST_F(TypewriterTest, ADestroyedTypewriterStopsWithoutCallingAnyone) {
    typewriter->ShowText("abc<?m>");
    Step(2, kFrame);
    Object::Destroy(&typewriter->sceneObject());  // it still answers until the end of the next frame
    Step(10, kFrame);
    // The a comes from the second step and the b from the frame in which the object still answers.
    // After that neither c, the marker nor the end is reported.
    EXPECT_EQ(log, "ab");
}

class TypewriterContentTest : public Testing::ContentTest {};

TEST_F(TypewriterContentTest, ContentWiresTheMarkersTheCharactersAndTheEnd) {
    // Each marker of the line is typed again by an echo typewriter; each character and the end reach a probe.
    Write("scenes/Talk.scene.json", R"({ "$id": "scenes/Talk", "$type": "Scene", "name": "Talk", "objects": [
      { "id": "probe", "name": "Probe", "components": [ { "type": "Probe" } ] },
      { "id": "echo", "name": "Echo", "components": [ { "type": "Text" }, { "type": "Typewriter" } ] },
      { "id": "line", "name": "Line", "components": [
          { "type": "Text", "fields": { "richText": false } },
          { "type": "TextAnimator", "fields": { "onMessage": [
              { "target": { "$obj": "echo" }, "component": "Typewriter", "method": "ShowText", "arg": "dynamic" } ] } },
          { "type": "Typewriter", "fields": { "charactersPerSecond": 60, "useUnscaledTime": false,
              "onCharacterVisible": [ { "target": { "$obj": "probe" }, "component": "Probe", "method": "Add", "arg": "dynamic" } ],
              "onTextShowed": [ { "target": { "$obj": "probe" }, "component": "Probe", "method": "Hit" } ] } } ] } ] })");
    ASSERT_TRUE(Content::Mount(root));
    ASSERT_NE(SceneManager::LoadSceneNow("Talk"), nullptr);
    // Checked before the objects are used, so that a bad field or listener shows up here and not
    // as a missing event later.
    ASSERT_EQ(Content::ErrorCount(), 0) << OnlyError();
    auto* line = SceneObject::Find("Line")->GetComponent<Typewriter>();
    EXPECT_FLOAT_EQ(line->charactersPerSecond, 60);
    EXPECT_FALSE(line->useUnscaledTime);

    line->ShowText("AB<?hey>");
    // At 60 characters a second and 60 frames a second, one frame starts the reveal, A and B take
    // one each, and one is spare. The probe logs the characters as their codes, 65 and 66.
    Step(4, 1.f / 60);
    const auto* probe = SceneObject::Find("Probe")->GetComponent<Testing::Probe>();
    EXPECT_EQ(probe->log, "add65;add66;hit;");
    const auto* echo = SceneObject::Find("Echo")->GetComponent<Typewriter>();
    // The echo holds the parsed line as soon as ShowText is called, while its Text fills in as the
    // reveal runs.
    EXPECT_EQ(echo->text().shown, "hey");
    // Ten frames of 1/60 s are worth five characters at the default rate of 30, enough for the
    // three of "hey".
    Step(10, 1.f / 60);
    EXPECT_EQ(SceneObject::Find("Echo")->GetComponent<Text>()->text, "hey");
}

TEST(MarkedTextTest, CountsCodePointsAndKeepsPlainAngleBrackets) {
    // The first character takes two bytes in UTF-8. Counts and marker positions are in code
    // points: one for it and nine for the rest make 10, and the marker stands at 1, not 2.
    const MarkedText t = ParseMarkedText("\xC3\xA9<?m>a < b > c");
    // The literal is split because a hex escape takes in every hex digit that follows it, and the
    // a would become part of the number.
    EXPECT_EQ(t.shown, "\xC3\xA9" "a < b > c");
    EXPECT_EQ(t.VisibleCount(), 10);
    ASSERT_EQ(t.markers.size(), 1u);
    EXPECT_EQ(t.markers[0].position, 1);
    EXPECT_EQ(t.Revealed(1), "\xC3\xA9");

    const MarkedText plain = ParseMarkedText("<b>x</b>", false);
    EXPECT_EQ(plain.VisibleCount(), 8);  // without rich text a tag is text
    // Tags do not count as characters, so revealing the single x brings its opening and closing
    // tags along.
    EXPECT_EQ(ParseMarkedText("<b>x</b>").Revealed(1), "<b>x</b>");
}

}  // namespace
}  // namespace Korvane::Platform
