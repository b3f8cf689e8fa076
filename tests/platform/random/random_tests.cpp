/*
 * Checks the static Random functions in two modes: a seeded stream, and a script that supplies
 * chosen fractions so that exact results can be asserted. Random keeps its seed and source between
 * calls, so the fixture seeds it before each test and removes the script afterwards. A scripted
 * test installs the source, pushes fractions and then draws, and the draws use the queue up in
 * push order. The seeded tests check repeatability, range and coverage, not particular numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "platform/math/mathf.h"
#include "platform/random/random.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Platform {
namespace {

class RandomTest : public testing::Test {
protected:
    void SetUp() override { Random::InitState(12345); }
    // The script is a member of the fixture, so Random must let go of its address here; a later
    // draw would otherwise go through a dangling pointer.
    void TearDown() override { Random::SetSourceForTests(nullptr); }

    void UseScript() { Random::SetSourceForTests(&_script); }

    ScriptedRandomSource _script;
};

struct IntRangeCase {
    int min;
    int maxExclusive;
    double fraction;
    int expected;
};

class RandomIntRangeTest : public RandomTest, public testing::WithParamInterface<IntRangeCase> {};

TEST_P(RandomIntRangeTest, MapsTheScriptedFractionOntoTheHalfOpenRange) {
    const IntRangeCase c = GetParam();
    UseScript();
    _script.Push(c.fraction);
    EXPECT_EQ(Random::Range(c.min, c.maxExclusive), c.expected);
}

// A fraction of 0.25 on 0 to 4 gives 0.25 * 4 = 1. A fraction of 1.0 would land on the excluded
// maximum, so it is held to 3. Thirds have no exact binary form, so those rows would catch a
// product that falls just short and truncates to the number below. From INT_MIN to INT_MAX the
// width is 4294967295, which overflows an int.
INSTANTIATE_TEST_SUITE_P(Table, RandomIntRangeTest,
                         testing::Values(IntRangeCase{0, 4, 0.0, 0}, IntRangeCase{0, 4, 0.5, 2},
                                         IntRangeCase{0, 4, 0.25, 1}, IntRangeCase{0, 4, 1.0, 3},
                                         IntRangeCase{-5, 5, 0.0, -5}, IntRangeCase{-5, 5, 1.0, 4},
                                         IntRangeCase{0, 3, 1.0 / 3.0, 1}, IntRangeCase{0, 3, 2.0 / 3.0, 2},
                                         IntRangeCase{INT_MIN, INT_MAX, 0.0, INT_MIN},
                                         IntRangeCase{INT_MIN, INT_MAX, 1.0, INT_MAX - 1}),
                         CaseNames([](const IntRangeCase& c) { return CaseName(c.min, "to", c.maxExclusive, "at", c.fraction); }));

TEST_F(RandomTest, IntRangeReturnsMinWhenMaxIsNotAboveIt) {
    UseScript();
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(-1, -3), -1);
    // Misses() counts draws that found the queue empty. Nothing was pushed, so a count of zero
    // means no draw was made.
    EXPECT_EQ(_script.Misses(), 0) << "an empty range draws nothing";
}

TEST_F(RandomTest, PushIndexForcesThatIndex) {
    UseScript();
    for (int count : {1, 2, 3, 7, 10}) {
        for (int index = 0; index < count; ++index) {
            _script.PushIndex(index, count);
            EXPECT_EQ(Random::Range(0, count), index) << index << " of " << count;
        }
    }
}

// 0.1f and 0.7f are rounded values, so adding the width back to min can miss max by a rounding
// step. EXPECT_EQ therefore asks for the exact end, not a close one.
TEST_F(RandomTest, FloatRangeIncludesBothEndsExactly) {
    UseScript();
    _script.Push(0.0);
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.1f);
    _script.Push(1.0);
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.7f);
    _script.Push(0.5);
    EXPECT_FLOAT_EQ(Random::Range(-2.f, 2.f), 0.f);
    _script.Push(1.0);
    EXPECT_EQ(Random::Range(3.f, 3.f), 3.f);
}

TEST_F(RandomTest, FloatRangeWithMaxBelowMinStaysBetweenThem) {
    UseScript();
    _script.Push(0.0);
    EXPECT_EQ(Random::Range(5.f, 1.f), 5.f);
    _script.Push(1.0);
    EXPECT_EQ(Random::Range(5.f, 1.f), 1.f);
    // The fraction runs from the first argument to the second even when they are reversed: 5 +
    // 0.25 * (1 - 5) = 4.
    _script.Push(0.25);
    EXPECT_FLOAT_EQ(Random::Range(5.f, 1.f), 4.f);
}

TEST_F(RandomTest, ScriptedValuesAreClampedAndAnEmptyQueueGivesZero) {
    UseScript();
    _script.Push(1.5);
    _script.Push(-0.5);
    EXPECT_EQ(Random::value(), 1.f);
    EXPECT_EQ(Random::value(), 0.f);
    EXPECT_EQ(_script.Remaining(), 0);
    // Both pushed values are used up, so this third draw finds an empty queue and counts as the
    // one miss.
    EXPECT_EQ(Random::value(), 0.f);
    EXPECT_EQ(_script.Misses(), 1);
}

TEST_F(RandomTest, SeededSequencesRepeat) {
    const auto draw = [] {
        std::vector<float> values;
        for (int i = 0; i < 32; ++i) {
            // Whole numbers below 1000 convert to float without loss, so the lists can be compared
            // exactly.
            values.push_back(static_cast<float>(Random::Range(0, 1000)));
            values.push_back(Random::value());
            values.push_back(Random::Range(-10.f, 10.f));
        }
        return values;
    };
    Random::InitState(42);
    const std::vector<float> first = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), first);
    Random::InitState(43);
    EXPECT_NE(draw(), first);
}

TEST_F(RandomTest, ClearingTheTestSourceRestoresTheSeededStream) {
    Random::InitState(7);
    const int expected = Random::Range(0, 1 << 30);
    Random::InitState(7);
    UseScript();
    _script.Push(0.5);
    EXPECT_EQ(Random::Range(0, 1 << 30), 1 << 29);
    Random::SetSourceForTests(nullptr);
    // A scripted draw was made after the reseed, yet the stream still gives its first number, so
    // scripted draws do not advance it.
    EXPECT_EQ(Random::Range(0, 1 << 30), expected);
}

TEST_F(RandomTest, DefaultStreamStaysInRangeAndCoversIt) {
    std::set<int> seen;
    // SetUp seeds with 12345, so these draws repeat from run to run and finding all of -1, 0 and 1
    // is not left to chance.
    for (int i = 0; i < 3000; ++i) {
        const int n = Random::Range(-1, 2);
        ASSERT_TRUE(n >= -1 && n < 2) << n;
        seen.insert(n);
        const float f = Random::Range(2.f, 3.f);
        ASSERT_TRUE(f >= 2.f && f <= 3.f) << f;
        const float v = Random::value();
        ASSERT_TRUE(v >= 0.f && v <= 1.f) << v;
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(RandomTest, SpherePointsKeepTheirRadius) {
    for (int i = 0; i < 2000; ++i) {
        ASSERT_LE(Magnitude(Random::insideUnitSphere()), 1.f + 1e-6f);
        ASSERT_LE(Magnitude(Random::insideUnitCircle()), 1.f + 1e-6f);
        ASSERT_NEAR(Magnitude(Random::onUnitSphere()), 1.f, 1e-5f);
    }
}

TEST_F(RandomTest, SpherePointsAreFiniteAtTheEndsOfAScript) {
    UseScript();
    for (double fraction : {0.0, 1.0}) {
        // Fractions that a pass leaves unused stay queued for the next one, and a queue that runs
        // dry gives zeros.
        for (int i = 0; i < 8; ++i) _script.Push(fraction);
        const Vector3 inside = Random::insideUnitSphere();
        const Vector2 circle = Random::insideUnitCircle();
        const Vector3 on = Random::onUnitSphere();
        // An infinity or NaN in one component carries through the sum, so a single check covers
        // all eight.
        EXPECT_TRUE(std::isfinite(inside.x + inside.y + inside.z + circle.x + circle.y + on.x + on.y + on.z));
        EXPECT_NEAR(Magnitude(on), 1.f, 1e-5f);
    }
}

}  // namespace
}  // namespace Korvane::Platform
