/*
 * Pins the exact text produced by the number, vector and color formatters. Table-driven cases
 * cover digit grouping and shortest float output, and plain tests cover integers and log text. One
 * test swaps the global C++ locale to show that the number formatters do not depend on it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <string>

#include "platform/math/mathf.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Platform {
namespace {

struct GroupedCase {
    std::int64_t value;
    const char* expected;
};

class FormatGroupedTest : public testing::TestWithParam<GroupedCase> {};

TEST_P(FormatGroupedTest, PutsACommaEveryThreeDigits) {
    EXPECT_EQ(FormatGrouped(GetParam().value), GetParam().expected);
}

// The sign must not count as a digit, or -999 would gain a comma. The smallest 64-bit value has no
// positive counterpart in the type, so negating it before formatting would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatGroupedTest,
    testing::Values(GroupedCase{0, "0"}, GroupedCase{999, "999"}, GroupedCase{1000, "1,000"},
                    GroupedCase{12500, "12,500"}, GroupedCase{-1000, "-1,000"}, GroupedCase{-999, "-999"},
                    GroupedCase{1234567, "1,234,567"}, GroupedCase{100000, "100,000"},
                    GroupedCase{std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}),
                         CaseNames([](const GroupedCase& c) { return CaseName(c.value); }));

struct ShortestCase {
    float value;
    const char* expected;
};

class FormatShortestTest : public testing::TestWithParam<ShortestCase> {};

TEST_P(FormatShortestTest, IsTheShortestRoundTripWithoutATrailingPointZero) {
    const ShortestCase c = GetParam();
    const std::string text = FormatShortest(c.value);
    EXPECT_EQ(text, c.expected);
    // Reading the text back must give the identical float, so equality is exact. One third
    // therefore needs "0.33333334", while 0.1f needs only "0.1".
    EXPECT_EQ(std::stof(text), c.value) << "does not read back";
}

// Ten million must come out as plain digits, not in exponent form.
INSTANTIATE_TEST_SUITE_P(Table, FormatShortestTest,
                         testing::Values(ShortestCase{40.f, "40"}, ShortestCase{37.5f, "37.5"},
                                         ShortestCase{0.1f, "0.1"}, ShortestCase{-2.f, "-2"},
                                         ShortestCase{0.f, "0"}, ShortestCase{1.f / 3.f, "0.33333334"},
                                         ShortestCase{123456.79f, "123456.79"},
                                         ShortestCase{10000000.f, "10000000"}, ShortestCase{0.25f, "0.25"}),
                         CaseNames([](const ShortestCase& c) { return CaseName(c.value); }));

// A locale that writes "1.234,5", installed as the global C++ locale for one test.
class DecimalCommaPunct final : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The escape is a character whose numeric value is 3, meaning groups of three digits. The
    // digit character '3' would mean a different group size.
    std::string do_grouping() const override { return "\3"; }
};

TEST(FormatTest, IgnoresTheGlobalLocale) {
    // The locale takes ownership of the facet (it is reference counted by the standard library).
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new DecimalCommaPunct));
    // The three strings are built while the comma locale is active and compared after the old one
    // is back, so test output is not affected by it.
    const std::string shortest = FormatShortest(1234.5f);
    const std::string invariant = FormatInvariant(1234567);
    const std::string grouped = FormatGrouped(12500);
    std::locale::global(previous);
    EXPECT_EQ(shortest, "1234.5");
    EXPECT_EQ(invariant, "1234567");
    EXPECT_EQ(grouped, "12,500");
}

TEST(FormatTest, InvariantIntegers) {
    EXPECT_EQ(FormatInvariant(0), "0");
    EXPECT_EQ(FormatInvariant(-42), "-42");
    // Nine billion does not fit in 32 bits, so this fails if the value is narrowed on the way.
    EXPECT_EQ(FormatInvariant(9000000000LL), "9000000000");
}

TEST(FormatTest, LogTextForVectorsAndColors) {
    EXPECT_EQ(ToString(Vector3{1.f, 2.f, 3.f}), "(1.00, 2.00, 3.00)");
    // -0.125 is exact in binary and lies halfway between two results; the tie goes to the even
    // digit, giving -0.12.
    EXPECT_EQ(ToString(Vector3{-0.125f, 10.f, 2.556f}), "(-0.12, 10.00, 2.56)");
    EXPECT_EQ(ToString(Vector2{0.5f, -1.f}), "(0.50, -1.00)");
    // The order is x, y, z, w, so the 1 of the identity comes last.
    EXPECT_EQ(ToString(QuaternionIdentity()), "(0.00000, 0.00000, 0.00000, 1.00000)");
    // The color is built from three channels, and the fourth value shows alpha defaulting to 1.
    EXPECT_EQ(ToString(Color(1.f, 0.5f, 0.f)), "RGBA(1.000, 0.500, 0.000, 1.000)");
}

}  // namespace
}  // namespace Korvane::Platform
