/*
 * Drives the network worker and its two clients through an engine that is running, shutting down
 * or already shut down. Posted work runs on the worker's thread, and its answers wait in the
 * main-thread hand-over until a frame or a drain takes them. Tests therefore choose between
 * PumpUntil, which steps frames, and WaitForHandOver, which leaves the answers queued.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <stdexcept>

#include "platform/net/daytime_client.h"
#include "platform/net/http_client.h"
#include "platform/net/network_worker.h"
#include "platform/time/main_thread_dispatcher.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/platform/net/net_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using namespace std::chrono_literals;

class NetworkWorkerTest : public NetTest {};

TEST_F(NetworkWorkerTest, WorkRunsOffTheMainThreadAndAnExceptionIsLoggedNotFatal) {
    auto& worker = engine().Subsystem<NetworkWorker>();
    std::atomic<bool> offMain{false};
    bool delivered = false;
    // The throwing job goes first, so the second one also shows that the worker outlives it.
    worker.Post([] { throw std::runtime_error("boom"); });
    worker.Post([&] {
        offMain = worker.OnWorkerThread();
        worker.DeliverToMain([&] { delivered = true; });
    });
    ASSERT_TRUE(PumpUntil([&] { return delivered; }));
    EXPECT_TRUE(offMain.load());
    EXPECT_TRUE(log->Contains("[Engine]: Exception in NetworkWorker.Post | error = boom"));
    EXPECT_EQ(log->Count(LogType::Exception), 1);
}

// A shut-down engine drops answers already waiting in the hand-over and closes connections still open.
TEST_F(NetworkWorkerTest, ShutdownJoinsDropsLateAnswersAndClosesOpenConnections) {
    LoopbackServer daytime(LoopbackServer::Mode::Speak,
                           "\n60431 24-05-01 10:00:00 50 0 0 0.0 UTC(NIST) * \n");
    LoopbackServer silent(LoopbackServer::Mode::NeverAnswer);
    int calls = 0;
    engine().Subsystem<DaytimeClient>().QueryTime("127.0.0.1", daytime.Port(), 2000ms,
                                                  [&](std::optional<std::int64_t>, std::string) { ++calls; });
    // No frame may run here: the first answer must still be queued when the engine shuts down, or
    // its callback would raise calls.
    ASSERT_TRUE(WaitForHandOver([] { return MainThreadDispatcher::PendingCount() > 0; }));
    engine().Subsystem<HttpClient>().Get(fmt::format("http://127.0.0.1:{}/", silent.Port()), 5,
                                         [&](const HttpResponse&) { ++calls; });
    engine().Subsystem<DaytimeClient>().QueryTime("127.0.0.1", silent.Port(), 5000ms,
                                                  [&](std::optional<std::int64_t>, std::string) { ++calls; });
    // Both clients must be connected and waiting for an answer before the shutdown starts.
    ASSERT_TRUE(WaitForHandOver([&] { return silent.Accepted() == 2; }));

    Engine::Shutdown();
    // Draining by hand would run a callback that the shutdown had left in the queue.
    MainThreadDispatcher::Drain();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(WaitForHandOver([&] { return silent.ClosedByClient() == 2; }));
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(NetworkWorkerTest, RequestsAfterShutdownAreRefused) {
    engine().Subsystem<HttpClient>();  // one client made before the quit, one after
    engine().QueueQuit();              // quitting shuts the subsystems down while the engine still exists
    Step();
    ASSERT_TRUE(engine().HasQuit());
    int calls = 0;
    EXPECT_EQ(
        engine().Subsystem<HttpClient>().Get("http://127.0.0.1:1/", 1, [&](const HttpResponse&) { ++calls; }),
        0u);
    // A refused request returns 0 and does not run its callback, not even with an error; the three
    // frames below would deliver one.
    EXPECT_EQ(engine().Subsystem<DaytimeClient>().Query(
                  "127.0.0.1", 1, 100ms, [&](std::optional<std::string>, std::string) { ++calls; }),
              0u);
    Step(3);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace Korvane::Testing
