// One Daytime exchange (TCP, the server speaks first and closes): connect, read until the server closes,
// hand the text to the main thread. Every exchange has a deadline and a size cap, and is cancelled at
// shutdown.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/net/network_worker.h"

namespace Korvane::Platform {

// reply: the whole text on success; error: empty on success, otherwise why the exchange failed.
using DaytimeReplyCallback = std::function<void(std::optional<std::string> reply, std::string error)>;
// unixSeconds: the server's UTC time read from the reply (ParseDaytimeReply).
using DaytimeTimeCallback = std::function<void(std::optional<std::int64_t> unixSeconds, std::string error)>;

class DaytimeClient final : public EngineSubsystem {
public:
    // A longer reply is no Daytime answer: it fails instead of growing without bound.
    static constexpr std::size_t kMaxReplyBytes = 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    DaytimeClient();
    ~DaytimeClient() override;
    DaytimeClient(const DaytimeClient&) = delete;
    DaytimeClient& operator=(const DaytimeClient&) = delete;

    // Main thread. The callback runs on the main thread at a later frame's hand-over, exactly once, unless
    // the query is cancelled or the engine shuts down first. A failed exchange logs one error. The deadline
    // covers resolve, connect and read together; zero or less means the default. After shutdown: returns 0
    // and never calls back.
    NetRequestId Query(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                       DaytimeReplyCallback callback);
    // Query, then ParseDaytimeReply; a reply that does not parse is a failure and logs one error too.
    NetRequestId QueryTime(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                           DaytimeTimeCallback callback);
    // Main thread: the callback will not run; the connection closes on the worker.
    void Cancel(NetRequestId id);
    // Queries still owed an answer on the main thread.
    std::size_t InFlight() const;

    void OnShutdown() override;

    struct Pending;
    struct Exchanges;

private:
    NetworkWorker& _worker;             // created before this subsystem, so it is destroyed after it
    std::shared_ptr<Pending> _pending;  // main thread only
    std::shared_ptr<Exchanges>
        _exchanges;  // worker thread only (shared so the worker's handlers can reach it)
    NetRequestId _nextId = 1;
};

}  // namespace Korvane::Platform
