/*
 * Table-driven checks of ParseDaytimeReply, which turns a time server's text into Unix seconds, or
 * into an empty optional when the text does not fit. Each row goes through the same single
 * comparison, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include "platform/net/daytime_reply.h"

namespace Korvane::Testing {
namespace {

using Platform::ParseDaytimeReply;

// The view does not own its text; the rows use string literals, which live as long as the program.
struct ReplyCase {
    const char* name;
    std::string_view reply;
    std::optional<std::int64_t> expected;
};

class DaytimeReplyParse : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DaytimeReplyParse, ReadsTheFixedFieldAtIndexSeven) {
    EXPECT_EQ(ParseDaytimeReply(GetParam().reply), GetParam().expected) << GetParam().reply;
}

constexpr std::int64_t k20240501T100000 = 1714557600;

// The date and time take 17 characters from index 7, so 24 is the shortest reply that can succeed,
// and the row of x's shows that the first seven are not examined. ShiftedByOne is also 24 long and
// so fails on its layout, not its length. Year 99 is read as 2099, whose last second, 4102444799,
// no longer fits in a signed 32-bit integer. The other rejected rows each break one thing, such as
// a separator, a digit or a calendar limit; a second of 60 is refused too.
INSTANTIATE_TEST_SUITE_P(
    Replies, DaytimeReplyParse,
    ::testing::Values(ReplyCase{"NistLine", "\n60431 24-05-01 10:00:00 50 0 0 123.4 UTC(NIST) * \n",
                                k20240501T100000},
                      ReplyCase{"ExactlyTwentyFour", "xxxxxxx24-05-01 10:00:00", k20240501T100000},
                      ReplyCase{"LeapDay", "       24-02-29 00:00:00", 1709164800},
                      ReplyCase{"LastSecondOfCentury", "       99-12-31 23:59:59", 4102444799},
                      ReplyCase{"Empty", "", std::nullopt},
                      ReplyCase{"TwentyThree", "       24-05-01 10:00:0", std::nullopt},
                      ReplyCase{"Words", "\nhello, this is no clock at all\n", std::nullopt},
                      ReplyCase{"ShiftedByOne", "      24-05-01 10:00:00 ", std::nullopt},
                      ReplyCase{"Slashes", "       24/05/01 10:00:00", std::nullopt},
                      ReplyCase{"SignInDigits", "       +4-05-01 10:00:00", std::nullopt},
                      ReplyCase{"SpaceInDigits", "       24-05-01  9:00:00", std::nullopt},
                      ReplyCase{"MonthZero", "       24-00-01 10:00:00", std::nullopt},
                      ReplyCase{"MonthThirteen", "       24-13-01 10:00:00", std::nullopt},
                      ReplyCase{"DayZero", "       24-05-00 10:00:00", std::nullopt},
                      ReplyCase{"AprilThirtyOne", "       24-04-31 10:00:00", std::nullopt},
                      ReplyCase{"FebTwentyNineNotLeap", "       23-02-29 10:00:00", std::nullopt},
                      ReplyCase{"HourTwentyFour", "       24-05-01 24:00:00", std::nullopt},
                      ReplyCase{"MinuteSixty", "       24-05-01 10:60:00", std::nullopt},
                      ReplyCase{"SecondSixty", "       24-05-01 10:00:60", std::nullopt}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvane::Testing
