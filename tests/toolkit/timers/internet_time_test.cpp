/*
 * Checks how the current Unix time is chosen between the device clock and a time server. A fixed
 * clock stands for the device and a loopback server plays the replies, so each case can tell by
 * the result which source was used. A query runs in real time beside the engine, so the helper
 * keeps stepping frames until no request is in flight. When the server gives no usable answer, the
 * device time stays in use and one error is logged.
 */
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/net/daytime_client.h"
#include "platform/time/time.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/support/engine_test.h"
#include "toolkit/utils/internet_time.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Testing::LoopbackServer;

constexpr std::int64_t kDeviceSeconds = 1577836800;  // 2020-01-01 00:00:00 UTC
constexpr std::int64_t kServerSeconds = 1714557600;  // 2024-05-01 10:00:00 UTC

class FixedClock final : public IWallClock {
public:
    // The clock never moves, so any progress in the reported time comes from the time the engine
    // has stepped.
    UtcTime UtcNow() const override { return UtcTime{std::chrono::seconds(kDeviceSeconds)}; }
};

struct ClockCase {
    const char* name;
    LoopbackServer::Mode mode;
    std::string reply;
    bool refused;
    std::int64_t expectedBase;
    int expectedErrors;
};

class InternetTimeTest : public Testing::EngineTest, public testing::WithParamInterface<ClockCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WallClock::SetForTests(std::make_shared<FixedClock>());
    }
    void Query(std::uint16_t port) {
        engine().Settings().timeServer = {true, "127.0.0.1", port};
        // The 300 ms limit ends the silent case long before the ten second deadline below, which
        // only keeps a stuck request from hanging the test.
        InternetTime::InitializeTime(std::chrono::milliseconds(300));
        auto& client = engine().Subsystem<Platform::DaytimeClient>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (client.InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            // The answer arrives in real time but is handled in engine frames, hence both a step
            // and a short sleep in each round.
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Step(2);
    }
};

TEST_P(InternetTimeTest, TheServerTimeIsTakenOnlyFromAWellFormedReply) {
    const ClockCase& c = GetParam();
    std::unique_ptr<LoopbackServer> server;
    std::uint16_t port = LoopbackServer::RefusedPort();
    if (!c.refused) {
        server = std::make_unique<LoopbackServer>(c.mode, c.reply);
        port = server->Port();
    }
    // Before any query the device clock is in use, in the good case too.
    EXPECT_EQ(InternetTime::UnixSecondsNow(), kDeviceSeconds);
    Query(port);
    const std::int64_t now = InternetTime::UnixSecondsNow();
    // The two bases lie more than four years apart, so this lower bound and the upper one below
    // can't both hold for the wrong source.
    EXPECT_GE(now, c.expectedBase);
    // Carried forward by the real time stepped since the answer (or since start-up on the device clock).
    EXPECT_LE(now, c.expectedBase + static_cast<std::int64_t>(Platform::Time::realtimeSinceStartup()) + 1);
    EXPECT_EQ(log->CountErrors(), c.expectedErrors);
}

// The malformed reply has month 13, the short one stops after the date, and the oversized one
// begins well but runs on for 4096 more characters. None of them may be used in part: each leaves
// the device time in place with one error.
INSTANTIATE_TEST_SUITE_P(
    Replies, InternetTimeTest,
    testing::Values(
        ClockCase{"Good", LoopbackServer::Mode::Speak, "\n60431 24-05-01 10:00:00 50 0 0 783.6 UTC(NIST) * \n",
                  false, kServerSeconds, 0},
        ClockCase{"Malformed", LoopbackServer::Mode::Speak, "\n60431 24-13-01 10:00:00 50 0 0 UTC(NIST) *\n",
                  false, kDeviceSeconds, 1},
        ClockCase{"Short", LoopbackServer::Mode::Speak, "\n60431 24-05-01", false, kDeviceSeconds, 1},
        ClockCase{"Oversized", LoopbackServer::Mode::Speak,
                  "\n60431 24-05-01 10:00:00 " + std::string(4096, 'x'), false, kDeviceSeconds, 1},
        ClockCase{"Silent", LoopbackServer::Mode::NeverAnswer, "", false, kDeviceSeconds, 1},
        ClockCase{"Refused", LoopbackServer::Mode::Speak, "", true, kDeviceSeconds, 1}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

class InternetTimeDisabledTest : public Testing::EngineTest {};

TEST_F(InternetTimeDisabledTest, TheDefaultSettingAsksNoServerAndKeepsTheDeviceClock) {
    WallClock::SetForTests(std::make_shared<FixedClock>());
    InternetTime::InitializeTime();
    EXPECT_EQ(engine().Subsystem<Platform::DaytimeClient>().InFlight(), 0u);
    // Sixty frames of 1/60 s make one second, which is added to the fixed device time.
    Step(60, 1.f / 60);
    EXPECT_EQ(InternetTime::UnixSecondsNow(), kDeviceSeconds + 1);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
