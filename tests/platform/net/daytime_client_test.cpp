/*
 * These tests run DaytimeClient against a LoopbackServer on this machine and check what reaches
 * its callbacks. The server works on its own thread, while the client hands its answer to the main
 * thread through MainThreadDispatcher, so a test must pump the engine before it sees a result. The
 * parameterized test takes one request through success and each kind of failure, and the others
 * cover the raw reply and cancellation. Most tests step a few frames past the expected end, so
 * that a late or repeated callback would be noticed.
 */
#include <gtest/gtest.h>

#include "platform/net/daytime_client.h"
#include "platform/time/main_thread_dispatcher.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/platform/net/net_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using namespace std::chrono_literals;

// The leading newline, the five digits and the space take up indices 0 to 6, which puts the date
// at index 7.
constexpr const char* kNistLine = "\n60431 24-05-01 10:00:00 50 0 0 123.4 UTC(NIST) * \n";
// Unix seconds in UTC: 19844 days of 86400 seconds, plus 36000 for ten o'clock.
constexpr std::int64_t k20240501T100000 = 1714557600;

struct TimeAnswer {
    int calls = 0;
    std::optional<std::int64_t> seconds;
    std::string error;
};

// The callback holds a reference, so the answer must outlive the request. Counting calls rather
// than setting a flag lets a test tell one callback from two.
DaytimeTimeCallback Record(TimeAnswer& answer) {
    return [&answer](std::optional<std::int64_t> seconds, std::string error) {
        ++answer.calls;
        answer.seconds = seconds;
        answer.error = std::move(error);
    };
}

enum class ServerKind { Speaks, NeverAnswers, Refused };

// One exchange. An empty expected value marks a failure, and only then is errorPart looked at.
struct ExchangeCase {
    const char* name;
    ServerKind server;
    std::string reply;
    std::optional<std::int64_t> expected;
    const char* errorPart;  // part of the error text on failure
};

class DaytimeExchange : public NetTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(DaytimeExchange, AnswersOnceOnTheMainThreadAndFailuresLogOneError) {
    const ExchangeCase& c = GetParam();
    std::unique_ptr<LoopbackServer> server;
    // Used as it is by the Refused case; the others replace it with the port of a running server.
    std::uint16_t port = LoopbackServer::RefusedPort();
    if (c.server != ServerKind::Refused) {
        server = std::make_unique<LoopbackServer>(
            c.server == ServerKind::Speaks ? LoopbackServer::Mode::Speak : LoopbackServer::Mode::NeverAnswer,
            c.reply);
        port = server->Port();
    }
    TimeAnswer answer;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id calledOn;
    auto& client = engine().Subsystem<DaytimeClient>();
    // The 300 ms limit is what ends the NeverAnswers case. The wrapper notes the calling thread
    // before passing the result on to Record.
    client.QueryTime("127.0.0.1", port, 300ms, [&](std::optional<std::int64_t> seconds, std::string error) {
        calledOn = std::this_thread::get_id();
        Record(answer)(seconds, std::move(error));
    });

    ASSERT_TRUE(PumpUntil([&] { return answer.calls > 0; }));
    // The first callback has arrived by now; the extra steps give a wrong second one the chance to
    // show up in the count.
    Step(3);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(answer.seconds, c.expected);
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_EQ(log->Count(LogType::Exception), 0);
    if (c.expected) {
        EXPECT_EQ(answer.error, "");
        EXPECT_EQ(log->CountErrors(), 0);
    } else {
        EXPECT_NE(answer.error.find(c.errorPart), std::string::npos) << answer.error;
        // Exactly one error per failed request. The ASSERT also guards the index 0 on the next
        // line.
        ASSERT_EQ(log->CountErrors(), 1);
        EXPECT_NE(log->Lines(LogType::Error)[0].find("[DaytimeClient]: Time server"), std::string::npos);
    }
}

// Keeps the valid line at the front and fills up with asterisks to exactly size characters, so
// that length alone decides between success and failure. A size shorter than the line would cut it
// off.
std::string Padded(std::size_t size) {
    std::string reply = kNistLine;
    reply.resize(size, '*');
    return reply;
}

// The two padded replies sit on either side of the limit: 1024 characters are accepted, 1025 are
// refused although the time at the front is readable.
INSTANTIATE_TEST_SUITE_P(
    Servers, DaytimeExchange,
    ::testing::Values(
        ExchangeCase{"GoodReply", ServerKind::Speaks, kNistLine, k20240501T100000, ""},
        ExchangeCase{"ReplyAtTheCap", ServerKind::Speaks, Padded(1024), k20240501T100000, ""},
        ExchangeCase{"MalformedReply", ServerKind::Speaks, "\nno time here, sorry\n", std::nullopt, "format"},
        ExchangeCase{"OversizedReply", ServerKind::Speaks, Padded(1025), std::nullopt, "longer than 1024"},
        ExchangeCase{"NeverAnswers", ServerKind::NeverAnswers, "", std::nullopt, "timed out"},
        ExchangeCase{"Refused", ServerKind::Refused, "", std::nullopt, "connect"}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

class DaytimeClientTest : public NetTest {};

TEST_F(DaytimeClientTest, QueryHandsOverTheWholeReply) {
    // The second line and its carriage return check that Query passes the text on unparsed and
    // does not stop at the first line end.
    const std::string text = std::string(kNistLine) + "second line\r\n";
    LoopbackServer server(LoopbackServer::Mode::Speak, text);
    std::optional<std::string> reply;
    engine().Subsystem<DaytimeClient>().Query("127.0.0.1", server.Port(), 1000ms,
                                              [&](std::optional<std::string> r, std::string) { reply = r; });
    ASSERT_TRUE(PumpUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(*reply, text);
}

TEST_F(DaytimeClientTest, CancelledQueryNeverCallsBackEvenWithItsAnswerAlreadyHandedOver) {
    LoopbackServer server(LoopbackServer::Mode::Speak, kNistLine);
    TimeAnswer answer;
    auto& client = engine().Subsystem<DaytimeClient>();
    const NetRequestId id = client.QueryTime("127.0.0.1", server.Port(), 1000ms, Record(answer));
    // Waits until the answer sits in the dispatcher's queue but has not been run. Pumping here
    // instead would deliver it before Cancel and miss the case being tested.
    ASSERT_TRUE(WaitForHandOver([] { return MainThreadDispatcher::PendingCount() > 0; }));
    client.Cancel(id);
    Step(3);
    EXPECT_EQ(answer.calls, 0);
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(DaytimeClientTest, CancelClosesTheConnection) {
    LoopbackServer server(LoopbackServer::Mode::NeverAnswer);
    TimeAnswer answer;
    auto& client = engine().Subsystem<DaytimeClient>();
    const NetRequestId id = client.QueryTime("127.0.0.1", server.Port(), 5000ms, Record(answer));
    // The connection must exist before it is cancelled, or the server would have nothing to see
    // closed. The server counts the close when its pending read fails.
    ASSERT_TRUE(PumpUntil([&] { return server.Accepted() == 1; }));
    client.Cancel(id);
    ASSERT_TRUE(PumpUntil([&] { return server.ClosedByClient() == 1; }));
    Step(3);
    EXPECT_EQ(answer.calls, 0);
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Testing
