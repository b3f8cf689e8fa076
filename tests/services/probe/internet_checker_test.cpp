/*
 * Drives the connection checker against small servers on the loopback address and a reachability
 * value the test controls, so no outside network is needed. A checker is filled in while inactive
 * and starts its first cycle on activation; frames are then stepped with short real pauses until
 * the awaited condition holds. Results arrive by two routes: a callback given to a single check,
 * and a change event that the fixture collects in `events`. The first reports the outcome of that
 * check, the second speaks only when availability flips.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "services/probe/internet_checker.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/platform/services/services_fixture.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseNames;


namespace Korvane::Testing {
namespace {

using Scripts::Utils::InternetChecker;
using Result = InternetChecker::ConnectionResult;
using Mode = LoopbackServer::Mode;

// The Content-Length has to match the two-byte body, or the client would wait for more data or cut
// the answer short.
constexpr const char* kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
constexpr const char* kServerError =
    "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string Url(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

class InternetCheckerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        auto reach = std::make_unique<Platform::FixedReachability>();
        // Kept so that a test can change the network state while the checker runs; the holder owns
        // the object after the move.
        reachability = reach.get();
        Svc().SetReachability(std::move(reach));
    }

    // Fields are set before the checker wakes, since waking starts its first cycle.
    InternetChecker* MakeChecker(std::vector<std::string> urls, float timeout = 5, float gap = 5) {
        Platform::SceneObject* object = Platform::SceneObject::Create("InternetChecker");
        object->SetActive(false);
        auto* checker = object->AddComponent<InternetChecker>();
        checker->_websitesToPing = std::move(urls);
        checker->_requestTimeout = timeout;
        checker->_checkTimeGap = gap;
        // Added before activation, so the event of the first cycle is not missed. The handler
        // writes into the fixture, which therefore has to outlive the checker's last notice.
        checker->OnInternetStateChanged.Add([this](Result r) { events.push_back(r); });
        object->SetActive(true);
        return checker;
    }

    // Steps frames with a short real pause, so the network worker's answers can arrive.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 1500) {
        // The condition is tested before each step, so one that already holds costs no frame. With
        // the default limit, the pauses alone give the network at least 3 seconds.
        for (int frame = 0; frame < maxFrames && !done(); ++frame) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more because the last step may have fulfilled the condition just as the
        // frames ran out.
        return done();
    }

    Platform::FixedReachability* reachability = nullptr;
    std::vector<Result> events;
};

// The numeric values index the name table used for the test names below, so the order here and
// there has to stay the same.
enum class Server { Ok, Error500, Silent, Refused };

struct ProbeCase {
    std::vector<Server> servers;
    Result expected;
};

class ProbeCycleTest : public InternetCheckerTest, public testing::WithParamInterface<ProbeCase> {
protected:
    // The server is listening before its address is returned, and the fixture keeps it alive until
    // the test ends, so later requests find it there.
    std::string Start(Server server) {
        switch (server) {
            case Server::Ok:
                servers.push_back(std::make_unique<LoopbackServer>(Mode::Answer, kOk));
                break;
            case Server::Error500:
                servers.push_back(std::make_unique<LoopbackServer>(Mode::Answer, kServerError));
                break;
            case Server::Silent:
                servers.push_back(std::make_unique<LoopbackServer>(Mode::NeverAnswer));
                break;
            case Server::Refused:
                // No server is added for this case, so it returns early: the shared return below
                // would read the back of a list that may be empty.
                return Url(LoopbackServer::RefusedPort());
        }
        return Url(servers.back()->Port());
    }
    std::vector<std::unique_ptr<LoopbackServer>> servers;
};

TEST_P(ProbeCycleTest, TheCycleReportsWorkingOnTheFirstSuccessAndFailureOnlyWhenEveryAddressFailed) {
    std::vector<std::string> urls;
    for (Server s : GetParam().servers) urls.push_back(Start(s));
    // A hung request must end by the time-out, never hold the cycle.
    InternetChecker* checker = MakeChecker({}, 0.3f, 1000);
    checker->_websitesToPing = urls;
    std::vector<Result> results;
    checker->CheckConnection([&](Result r) { results.push_back(r); });
    ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
    // Ten further frames give a second callback the chance to show up, and the exact match below
    // would reject it.
    Step(10);
    EXPECT_THAT(results, testing::ElementsAre(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Servers, ProbeCycleTest,
                         testing::Values(ProbeCase{{Server::Ok}, Result::Working},
                                         ProbeCase{{Server::Error500}, Result::CannotReachWebsite},
                                         ProbeCase{{Server::Silent}, Result::CannotReachWebsite},
                                         ProbeCase{{Server::Refused}, Result::CannotReachWebsite},
                                         ProbeCase{{Server::Error500, Server::Ok}, Result::Working},
                                         ProbeCase{{Server::Silent, Server::Refused},
                                                   Result::CannotReachWebsite}),
                         CaseNames([](const ProbeCase& c) {
                             // Joins the servers in order, so Silent followed by Refused becomes
                             // Silent_then_Refused.
                             std::string name;
                             for (const Server server : c.servers) {
                                 static const char* const kNames[] = {"Ok", "Error500", "Silent", "Refused"};
                                 name += (name.empty() ? "" : "_then_") + std::string(kNames[static_cast<int>(server)]);
                             }
                             return name;
                         }));

TEST_F(InternetCheckerTest, AFirstSuccessAbandonsTheOtherProbeAndClosesItsConnection) {
    LoopbackServer ok(Mode::Answer, kOk);
    LoopbackServer silent(Mode::NeverAnswer);
    // The time-out of 30 is far longer than the test needs, so the silent connection closing early
    // comes from the first success and not from expiry. The gap of 1000 keeps a second cycle from
    // opening another connection.
    InternetChecker* checker = MakeChecker({Url(ok.Port()), Url(silent.Port())}, 30, 1000);
    ASSERT_TRUE(PumpUntil([&] { return checker->IsInternetAvailable(); }));
    EXPECT_TRUE(PumpUntil([&] { return silent.ClosedByClient() == 1; }));
    EXPECT_THAT(events, testing::ElementsAre(Result::Working));
}

TEST_F(InternetCheckerTest, AnUnreachableNetworkReportsTheCardDisabledWithoutARequest) {
    LoopbackServer ok(Mode::Answer, kOk);
    // Set before the checker is made, so that its first cycle also finds the network down and
    // contacts nothing.
    reachability->Set(Platform::Reachability::NotReachable);
    InternetChecker* checker = MakeChecker({Url(ok.Port())});
    std::optional<Result> result;
    checker->CheckConnection([&](Result r) { result = r; });
    // Checked with no frame in between: this answer arrives inside the CheckConnection call
    // itself, unlike those that wait for a server.
    EXPECT_EQ(result, Result::NetorkCardDisabled);
    Step(5);
    EXPECT_EQ(ok.Accepted(), 0);
}

TEST_F(InternetCheckerTest, TheChangeEventFiresOnlyWhenAvailabilityFlips) {
    LoopbackServer ok(Mode::Answer, kOk);
    InternetChecker* checker = MakeChecker({Url(ok.Port())}, 5, 0.1f);
    ASSERT_TRUE(PumpUntil([&] { return ok.Accepted() >= 3; }));  // several successful cycles
    EXPECT_THAT(events, testing::ElementsAre(Result::Working));

    reachability->Set(Platform::Reachability::NotReachable);
    ASSERT_TRUE(PumpUntil([&] { return !checker->IsInternetAvailable(); }));
    // Leaves room for further cycles that also find the network down. They repeat a known state
    // and so add no event.
    Step(60);
    EXPECT_THAT(events, testing::ElementsAre(Result::Working, Result::NetorkCardDisabled));
}

TEST_F(InternetCheckerTest, NoNewCycleStartsWhileGameTimeIsStopped) {
    LoopbackServer ok(Mode::Answer, kOk);
    InternetChecker* checker = MakeChecker({Url(ok.Port())}, 5, 0.1f);
    ASSERT_TRUE(PumpUntil([&] { return checker->IsInternetAvailable(); }));
    // The pause between cycles runs on game time, so a scale of 0 holds the next cycle back
    // although frames still pass.
    Platform::Time::SetTimeScale(0);
    const int accepted = ok.Accepted();
    Step(60);
    // Real time for a connection already on its way to reach the server's counter before it is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(ok.Accepted(), accepted + 1);  // at most the cycle already under way
    EXPECT_TRUE(checker->IsInternetAvailable());
}

TEST_F(InternetCheckerTest, ASecondCheckerRemovesItself) {
    InternetChecker* first = MakeChecker({});
    Platform::SceneObject* object = Platform::SceneObject::Create("Second");
    object->AddComponent<InternetChecker>();
    Step(2);
    EXPECT_EQ(object->GetComponent<InternetChecker>(), nullptr);
    // The first checker has to remain the shared instance after the duplicate has gone.
    EXPECT_EQ(InternetChecker::Instance(), first);
}

}  // namespace
}  // namespace Korvane::Testing
