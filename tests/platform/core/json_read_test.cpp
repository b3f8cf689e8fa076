/*
 * Pins the edges of the JSON helpers: how deep a text may nest, which numbers a target type can
 * hold, and how 64-bit sums behave at their limits. A failed parse comes back as a discarded
 * value, with the reason in an optional string, and never as an exception. NumberFits answers true
 * or false and leaves its target alone when it refuses.
 */
#include "platform/core/json_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace Korvane::Platform {
namespace {

std::string Nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<std::size_t>(depth), open) +
           std::string(static_cast<std::size_t>(depth), close);
}

TEST(JsonReadTest, ParseRefusesOneLevelPastTheLimitAndKeepsTheLimitItself) {
    std::string error;
    EXPECT_FALSE(JsonRead::Parse(Nested(JsonRead::kMaxDepth)).is_discarded());
    EXPECT_TRUE(JsonRead::Parse(Nested(JsonRead::kMaxDepth + 1), &error).is_discarded());
    EXPECT_EQ(error, "nested deeper than 256 levels");
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    EXPECT_FALSE(JsonRead::Parse("[\"" + Nested(300) + "\\\"[[[\"]").is_discarded());
}

TEST(JsonReadTest, ParseNeverThrowsAndSaysWhy) {
    std::string error;
    EXPECT_TRUE(JsonRead::Parse("[1e400]", &error).is_discarded());
    // Only part of the message is compared, because the rest is the JSON library's wording.
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
    EXPECT_TRUE(JsonRead::Parse("{\"a\":", &error).is_discarded());
    // A hundred thousand levels must come back as discarded and not exhaust the stack. The error
    // string is left out here, which is allowed.
    EXPECT_TRUE(JsonRead::Parse<nlohmann::ordered_json>(Nested(100000, '{', '}')).is_discarded());
}

TEST(JsonReadTest, NumberFitsOnlyWhatTheTargetHolds) {
    using J = nlohmann::json;
    // The 7 is a marker: after four refusals it must still be there. 2147483648 is one more than
    // an int holds, 2.5 has a fraction, and "5" is a string.
    int i = 7;
    EXPECT_FALSE(JsonRead::NumberFits(J(1e10), i));
    EXPECT_FALSE(JsonRead::NumberFits(J(2147483648LL), i));
    EXPECT_FALSE(JsonRead::NumberFits(J(2.5), i));
    EXPECT_FALSE(JsonRead::NumberFits(J("5"), i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(JsonRead::NumberFits(J(-2147483648LL), i));
    EXPECT_EQ(i, std::numeric_limits<int>::min());
    // A floating-point number is accepted for an integer when it has no fraction.
    EXPECT_TRUE(JsonRead::NumberFits(J(5.0), i));
    EXPECT_EQ(i, 5);

    std::int64_t l = 0;
    EXPECT_FALSE(JsonRead::NumberFits(J(1e300), l));
    // This is 2^63, one past the largest int64. That largest value itself rounds to 2^63 as a
    // double, so a plain comparison in doubles would let this through.
    EXPECT_FALSE(JsonRead::NumberFits(J(9223372036854775808.0), l));
    EXPECT_FALSE(JsonRead::NumberFits(J(18446744073709551615ULL), l));
    EXPECT_TRUE(JsonRead::NumberFits(J(std::numeric_limits<std::int64_t>::max()), l));

    float f = 0;
    EXPECT_FALSE(JsonRead::NumberFits(J(1e39), f));
    EXPECT_TRUE(JsonRead::NumberFits(J(3.0e38), f));
    unsigned u = 1;
    // A plain conversion would wrap -1 to the largest unsigned value.
    EXPECT_FALSE(JsonRead::NumberFits(J(-1), u));
}

TEST(JsonReadTest, TimeSumsHoldAtTheLimits) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(JsonRead::SaturatingAdd(kMax, 86400), kMax);
    EXPECT_EQ(JsonRead::SaturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(JsonRead::SaturatingSub(kMin, 1), kMin);
    // The true result is 2^63, one too many. Negating kMin first and then adding would already
    // overflow.
    EXPECT_EQ(JsonRead::SaturatingSub(0, kMin), kMax);
    EXPECT_EQ(JsonRead::SaturatingAdd(2, 3), 5);
}

}  // namespace
}  // namespace Korvane::Platform
