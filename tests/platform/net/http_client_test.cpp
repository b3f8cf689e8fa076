/*
 * These tests send HttpClient requests to a LoopbackServer and check the response, the calling
 * thread and what is left in flight. The server thread produces the bytes, and the client's answer
 * waits in MainThreadDispatcher until the test steps the engine. The parameterized test covers
 * replies, timeouts and refused connections, and the remaining two cancel a request before and
 * after its answer has been queued. Servers and captured variables are locals of each test, so a
 * request has to be finished or cancelled before the test returns.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/net/http_client.h"
#include "platform/time/main_thread_dispatcher.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/platform/net/net_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

// Content-Length is taken from the body, so the two always agree, and it is 0 for an empty body.
// Connection: close matches the server, which closes the socket after one reply.
std::string HttpReply(int status, const std::string& reason, const std::string& body) {
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}", status, reason,
                       body.size(), body);
}

// The server reads up to the blank line without looking at the path, so the path has no effect on
// the reply.
std::string Url(std::uint16_t port) {
    return fmt::format("http://127.0.0.1:{}/generate_204", port);
}

enum class ServerKind { Answers, NeverAnswers, Refused };

// Exactly one of ok, networkError and httpError is true in each row. A status of 0 means that no
// reply was received.
struct GetCase {
    const char* name;
    ServerKind server;
    std::string reply;
    int status;
    std::string body;
    bool ok;
    bool networkError;
    bool httpError;
};

class HttpGet : public NetTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(HttpGet, AnswersOnceOnTheMainThreadWithoutLogging) {
    const GetCase& c = GetParam();
    std::unique_ptr<LoopbackServer> server;
    std::uint16_t port = LoopbackServer::RefusedPort();
    if (c.server != ServerKind::Refused) {
        server = std::make_unique<LoopbackServer>(c.server == ServerKind::Answers
                                                      ? LoopbackServer::Mode::Answer
                                                      : LoopbackServer::Mode::NeverAnswer,
                                                  c.reply);
        port = server->Port();
    }
    int calls = 0;
    HttpResponse response;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id calledOn;
    auto& client = engine().Subsystem<HttpClient>();
    // The 0.3 timeout is what ends the NeverAnswers case. The response arrives by reference and is
    // copied out for the checks that follow.
    client.Get(Url(port), 0.3f, [&](const HttpResponse& r) {
        ++calls;
        calledOn = std::this_thread::get_id();
        response = r;
    });

    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    // A few steps past the first answer, so that a second callback would raise the count.
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.ok, c.ok);
    EXPECT_EQ(response.networkError, c.networkError);
    EXPECT_EQ(response.httpError, c.httpError);
    // An error text must be there whenever ok is false, which includes a 500 that was received in
    // full.
    EXPECT_EQ(response.error.empty(), c.ok) << response.error;
    EXPECT_EQ(client.InFlight(), 0u);
    // Failures are reported through the response alone, so even the failing rows must leave the
    // error log empty.
    EXPECT_EQ(log->CountErrors(), 0);
}

// OversizedBody is one byte over 64 KiB, 65537 in all. It keeps the status 200 that had arrived
// but loses its body and counts as a network error, whereas the 500 keeps its body and counts as
// an HTTP error.
INSTANTIATE_TEST_SUITE_P(
    Servers, HttpGet,
    ::testing::Values(
        GetCase{"Ok", ServerKind::Answers, HttpReply(200, "OK", "hello"), 200, "hello", true, false, false},
        GetCase{"NoContent", ServerKind::Answers, HttpReply(204, "No Content", ""), 204, "", true, false,
                false},
        GetCase{"ServerError", ServerKind::Answers, HttpReply(500, "Internal Server Error", "oops"), 500,
                "oops", false, false, true},
        GetCase{"OversizedBody", ServerKind::Answers, HttpReply(200, "OK", std::string(64 * 1024 + 1, 'x')),
                200, "", false, true, false},
        GetCase{"NeverAnswers", ServerKind::NeverAnswers, "", 0, "", false, true, false},
        GetCase{"Refused", ServerKind::Refused, "", 0, "", false, true, false}),
    [](const ::testing::TestParamInfo<GetCase>& info) { return std::string(info.param.name); });

class HttpClientTest : public NetTest {};

TEST_F(HttpClientTest, CancelledRequestNeverCallsBackEvenWithItsAnswerAlreadyHandedOver) {
    LoopbackServer server(LoopbackServer::Mode::Answer, HttpReply(200, "OK", "hello"));
    int calls = 0;
    auto& client = engine().Subsystem<HttpClient>();
    const NetRequestId id = client.Get(Url(server.Port()), 2, [&](const HttpResponse&) { ++calls; });
    // The answer has to be queued but not yet run when Cancel is called; pumping the engine here
    // would deliver it first.
    ASSERT_TRUE(WaitForHandOver([] { return MainThreadDispatcher::PendingCount() > 0; }));
    client.Cancel(id);
    Step(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, CancelStopsTheTransferAndOthersStillAnswer) {
    LoopbackServer silent(LoopbackServer::Mode::NeverAnswer);
    LoopbackServer answering(LoopbackServer::Mode::Answer, HttpReply(200, "OK", "second"));
    int cancelledCalls = 0;
    std::string otherBody;
    auto& client = engine().Subsystem<HttpClient>();
    const NetRequestId id = client.Get(Url(silent.Port()), 5, [&](const HttpResponse&) { ++cancelledCalls; });
    // Cancelling only after the server has accepted makes sure that there is an open connection,
    // whose closing can then be observed.
    ASSERT_TRUE(PumpUntil([&] { return silent.Accepted() == 1; }));
    client.Cancel(id);
    ASSERT_TRUE(PumpUntil([&] { return silent.ClosedByClient() == 1; }));
    // Sent after the cancellation, to show that the client still serves new requests. The wait
    // below needs a non-empty body, so a failed request would not satisfy it.
    client.Get(Url(answering.Port()), 2, [&](const HttpResponse& r) { otherBody = r.body; });
    ASSERT_TRUE(PumpUntil([&] { return !otherBody.empty(); }));
    EXPECT_EQ(otherBody, "second");
    EXPECT_EQ(cancelledCalls, 0);
}

}  // namespace
}  // namespace Korvane::Testing
