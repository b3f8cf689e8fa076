// HTTP GET on libcurl, driven on the network worker. Every request has a time-out and a body cap, TLS peers
// are verified, and answers reach the main thread through the dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/net/network_worker.h"

namespace Korvane::Platform {

struct HttpResponse {
    int status = 0;             // the HTTP status; 0 when no response arrived
    std::string body;           // at most HttpClient::kMaxBodyBytes
    std::string error;          // empty when ok
    bool networkError = false;  // no complete response: resolve, connect, TLS, time-out, body over the cap
    bool httpError = false;     // a response with status 400 or more
    bool ok = false;            // no network error, no HTTP error, no error text
};

using HttpCallback = std::function<void(const HttpResponse& response)>;

class HttpClient final : public EngineSubsystem {
public:
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
    static constexpr float kDefaultTimeoutSeconds = 10;

    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. http and https only, redirects not followed. The callback runs on the main thread at a
    // later frame's hand-over, exactly once, unless the request is cancelled or the engine shuts down first.
    // Failures are answers, not log lines. A time-out of zero or less (or not a number) means the default.
    // After shutdown: returns 0 and never calls back.
    NetRequestId Get(std::string url, float timeoutSeconds, HttpCallback callback);
    // Main thread: the callback will not run; the transfer stops on the worker.
    void Cancel(NetRequestId id);
    // Requests still owed an answer on the main thread.
    std::size_t InFlight() const;

    void OnShutdown() override;

    struct Pending;
    struct Transfers;

private:
    NetworkWorker& _worker;             // created before this subsystem, so it is destroyed after it
    std::shared_ptr<Pending> _pending;  // main thread only
    std::shared_ptr<Transfers>
        _transfers;  // worker thread only (shared so the worker's handlers can reach it)
    NetRequestId _nextId = 1;
};

}  // namespace Korvane::Platform
