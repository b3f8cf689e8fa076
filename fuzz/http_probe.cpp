// A fuzzed HTTP answer from a loopback server to the client the connectivity probe uses: exactly one answer
// arrives, its body within the cap, and "ok" only for a complete answer below status 400.
#include <chrono>
#include <thread>

#include "fuzz/fuzz_support.h"
#include "platform/net/http_client.h"
#include "tests/platform/net/loopback_server.h"

using namespace Korvane;
using namespace Korvane::Platform;

KORVANE_FUZZ_HARNESS(http_probe) {
    Testing::LoopbackServer server(Testing::LoopbackServer::Mode::Answer,
                                   std::string(Fuzz::Text(data, size)));
    Fuzz::EngineScope scope(Fuzz::FreshFolder("save"));
    int answers = 0;
    HttpResponse seen;
    scope.engine().Subsystem<HttpClient>().Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/", 2,
                                               [&](const HttpResponse& response) {
                                                   ++answers;
                                                   seen = response;
                                               });
    // The answer comes from the worker thread at a later frame's hand-over: frames with a short wall-clock
    // pause, for at most about five seconds (the request's own time-out is two).
    for (int frame = 0; frame < 2500 && answers == 0; ++frame) {
        scope.engine().RunFrames(1, 1.f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (answers != 1) Fuzz::Broken("the request was not answered exactly once");
    if (seen.body.size() > HttpClient::kMaxBodyBytes) Fuzz::Broken("a body over the cap");
    if (seen.ok && (seen.status >= 400 || seen.networkError)) Fuzz::Broken("ok on a failed answer");
    return 0;
}
