/*
 * Tests countdowns that are looked up by a text tag, the text fields bound to them, and a
 * component that fires an event after a wait. A countdown is started under a tag, drops by one
 * each real second, and runs its end actions one tick after it has reached zero. Starting the same
 * tag again replaces the running countdown, while bindings and extra end actions need a countdown
 * that already exists. The tests step quarter-second frames so that ticks fall on known frames.
 */
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "tests/support/engine_test.h"
#include "toolkit/utils/timer_event.h"
#include "toolkit/utils/timers_controller.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

constexpr float kQuarter = 0.25f;  // four frames per real second

class TimersControllerTest : public Testing::EngineTest {
protected:
    // A quarter is exact in binary, so the frame times add up to whole seconds without rounding
    // drift.
    void Seconds(int seconds) { Step(seconds * 4, kQuarter); }
};

TEST_F(TimersControllerTest, ACountdownOfThreeSecondsEndsOnTheFourthTickEvenAtTimeScaleZero) {
    Platform::Time::SetTimeScale(0);
    int ended = 0;
    TimersController::StartTimer(3, "T", [&] { ++ended; });
    std::vector<double> readings{TimersController::GetTimeLeftByTag("T")};
    for (int s = 1; s <= 3; ++s) {
        Seconds(1);
        readings.push_back(TimersController::GetTimeLeftByTag("T"));
    }
    EXPECT_EQ(readings, (std::vector<double>{3, 2, 1, 0}));
    // Three quarter-second frames stop just short of the fourth second; the single frame after
    // them completes it and ends the countdown.
    Step(3, kQuarter);
    EXPECT_EQ(ended, 0);  // 0 is still shown until tick n + 1
    Step(1, kQuarter);
    EXPECT_EQ(ended, 1);
    // The ended countdown has been removed, so the query answers -1 and logs once. The four
    // readings above found the timer and logged nothing.
    EXPECT_EQ(TimersController::GetTimeLeftByTag("T"), -1);
    EXPECT_EQ(log->CountOf("[TimersController]: There is no timer with the same tag"), 1);
}

TEST_F(TimersControllerTest, AZeroCountdownEndsInTheNextFrame) {
    int ended = 0;
    TimersController::StartTimer(0, "T", [&] { ++ended; });
    EXPECT_EQ(ended, 0);
    Step(1);
    EXPECT_EQ(ended, 1);
}

TEST_F(TimersControllerTest, RestartingATagCancelsTheEarlierEnd) {
    int first = 0;
    int second = 0;
    TimersController::StartTimer(3, "T", [&] { ++first; });
    Seconds(2);
    // The first countdown has one second left here. Its action is dropped, not run early, and the
    // tag starts again from 5.
    TimersController::StartTimer(5, "T", [&] { ++second; });
    EXPECT_EQ(TimersController::GetTimeLeftByTag("T"), 5);
    Seconds(1);
    EXPECT_EQ(TimersController::GetTimeLeftByTag("T"), 4);
    // With the second before, seven seconds have passed since the restart, more than the six ticks
    // that a countdown of 5 needs.
    Seconds(6);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(TimersControllerTest, AnEndThatRestartsItsTagLeavesTheNewCountdownRunning) {
    int ends = 0;
    std::function<void()> again = [&] {
        // Only the first end starts a new countdown, so the chain stops at two.
        if (++ends == 1) TimersController::StartTimer(2, "T", again);
    };
    TimersController::StartTimer(1, "T", again);
    // A countdown of 1 ends on its second tick. The new one, started inside that end action, must
    // read a full 2: cleaning up the old countdown after the action must not remove it.
    Seconds(2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(TimersController::GetTimeLeftByTag("T"), 2);
    Seconds(3);
    EXPECT_EQ(ends, 2);
}

struct FormatCase {
    double seconds;
    const char* text;
};
class TimeFormatTest : public testing::TestWithParam<FormatCase> {};
TEST_P(TimeFormatTest, ShowsTheLargestUnitPresent) {
    // Hours and days appear only when reached: 3661 is one hour, one minute and one second, and
    // 90000 is one day and one hour. Days may grow past two digits, fractions are cut off so that
    // 59.9 shows 59, and negative input shows zero.
    EXPECT_EQ(TimersController::GetTextTimeFormat(GetParam().seconds), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Durations, TimeFormatTest,
                         testing::Values(FormatCase{59, "00:59"}, FormatCase{3661, "01:01:01"},
                                         FormatCase{86399, "23:59:59"}, FormatCase{86400, "01:00:00:00"},
                                         FormatCase{90000, "01:01:00:00"}, FormatCase{8640000, "100:00:00:00"},
                                         FormatCase{59.9, "00:59"}, FormatCase{-3, "00:00"}),
                         CaseNames([](const FormatCase& c) { return CaseName(c.seconds, "s"); }));

TEST_F(TimersControllerTest, ABoundFieldFollowsTheCountdownAndEndsWithIt) {
    auto* object = Platform::SceneObject::Create("Label");
    auto* text = object->AddComponent<Platform::Text>();
    int ended = 0;
    TimersController::StartTimer(61, "T");
    TimersController::BindTextFieldToFormattedTimer("T", text, [&] { ++ended; });
    // The text is filled in by the binding call itself, before any frame runs.
    EXPECT_EQ(text->text, "01:01");
    Seconds(2);
    Step(1);  // the binding reads the countdown at the update after the tick
    EXPECT_EQ(text->text, "00:59");
    // In all 63.25 seconds have passed, beyond the 62 ticks that a countdown of 61 takes to end.
    Seconds(61);
    EXPECT_EQ(ended, 1);
}

TEST_F(TimersControllerTest, RebindingOrDestroyingTheFieldDropsTheEarlierEnd) {
    auto* object = Platform::SceneObject::Create("Label");
    auto* text = object->AddComponent<Platform::Text>();
    int replaced = 0;
    int latest = 0;
    TimersController::StartTimer(1, "T");
    TimersController::BindTextFieldToFormattedTimer("T", text, [&] { ++replaced; });
    // The same field is bound again to the same tag, so the second end action takes the place of
    // the first and only it runs.
    TimersController::BindTextFieldToFormattedTimer("T", text, [&] { ++latest; });
    Seconds(3);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(latest, 1);

    auto* other = Platform::SceneObject::Create("Other")->AddComponent<Platform::Text>();
    int destroyedEnd = 0;
    TimersController::StartTimer(1, "U");
    TimersController::BindTextFieldToFormattedTimer("U", other, [&] { ++destroyedEnd; });
    // The countdown itself goes on without the field, but the action belongs to the binding and is
    // dropped with it.
    Platform::Object::Destroy(&other->sceneObject());
    Seconds(3);
    EXPECT_EQ(destroyedEnd, 0);
}

TEST_F(TimersControllerTest, BindingsAndEndActionsNeedATimer) {
    auto* text = Platform::SceneObject::Create("Label")->AddComponent<Platform::Text>();
    TimersController::BindTextFieldToFormattedTimer("Missing", text);
    TimersController::AddOnTimerEndAction("Missing", [] {});
    // Both calls are refused with the same message, which makes two, and the field keeps its empty
    // text.
    EXPECT_EQ(log->CountOf("[TimersController]: First create a timer with the same tag"), 2);
    EXPECT_EQ(text->text, "");
}

TEST_F(TimersControllerTest, DistinctEndActionsAllRunOnceAndAnEqualOneReplaces) {
    auto* owner = Platform::SceneObject::Create("Owner")->AddComponent<TimerEvent>();
    int a = 0;
    int b = 0;
    owner->_time = 0;
    TimersController::StartTimer(1, "T");
    TimersController::AddOnTimerEndAction("T", [&] { ++a; });
    // Two closures count as different actions even when they look alike, so both are kept. An
    // object with a method can be compared, so the repeated pair below counts as one.
    TimersController::AddOnTimerEndAction("T", [&] { ++b; });
    // The same object and method twice: one wait.
    owner->SetEvent([&] { ++a; });
    TimersController::AddOnTimerEndAction("T", owner, &TimerEvent::StartTimer);
    TimersController::AddOnTimerEndAction("T", owner, &TimerEvent::StartTimer);
    Seconds(3);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 2);  // the closure once, and the timer event's one firing
}

TEST_F(TimersControllerTest, ATimerEventFiresOnceAndARestartReplacesItsWait) {
    auto* timer = Platform::SceneObject::Create("Timer")->AddComponent<TimerEvent>();
    int fired = 0;
    timer->SetEvent([&] { ++fired; });
    timer->_ignoreTimeScale = true;
    Platform::Time::SetTimeScale(0);
    timer->StartTimer(1.f);
    Step(2, kQuarter);
    timer->StartTimer(1.f);
    // This makes 1.25 seconds since the first start but only 0.75 since the restart. Nothing has
    // fired, so the first wait is gone; two more frames complete the second one.
    Step(3, kQuarter);
    EXPECT_EQ(fired, 0);
    Step(2, kQuarter);
    EXPECT_EQ(fired, 1);
    Seconds(2);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersControllerTest, ATimerEventOutlivesItsComponentWithoutTouchingIt) {
    auto* timer = Platform::SceneObject::Create("Timer")->AddComponent<TimerEvent>();
    int fired = 0;
    timer->SetEvent([&] { ++fired; });
    timer->_time = 1;
    timer->StartTimer();
    // The component is destroyed while its wait is running. The event still fires once, so the
    // wait can't depend on reading the component when it ends.
    Platform::Object::Destroy(&timer->sceneObject());
    Seconds(2);
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
