/*
 * Runs each query across two threads that share little more than its id. The main thread stores
 * the callback under the id and posts the work; the worker then resolves, connects and reads until
 * the server closes. The outcome travels back to the main thread, which looks the callback up by
 * id and runs it. Each of the two maps is used by one thread, so neither has a lock. An id absent
 * from the callback map means the outcome is dropped, and cancelling and shutdown both rely on
 * that.
 */
#include "platform/net/daytime_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <asio/connect.hpp>
#include <asio/ip/address.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include "platform/log/debug.h"
#include "platform/net/daytime_reply.h"

namespace Korvane::Platform {

using asio::ip::tcp;

struct DaytimeClient::Pending {
    std::unordered_map<NetRequestId, DaytimeReplyCallback> callbacks;
};

namespace {

// Declared ahead because the registry below stores pointers to exchanges, while an exchange in
// turn refers to the registry.
struct Exchange;

}  // namespace

struct DaytimeClient::Exchanges {
    std::unordered_map<NetRequestId, std::shared_ptr<Exchange>> live;
};

namespace {

std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 64)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// One exchange, touched on the worker thread only. Each handler holds it, so it lives until the last one ran
// or the context destroyed them.
struct Exchange : std::enable_shared_from_this<Exchange> {
    Exchange(asio::io_context& context, const NetworkWorker& owner)
        : worker(owner), resolver(context), socket(context), deadline(context) {}

    // The worker outlives every exchange: they are destroyed on its thread or with its context.
    const NetworkWorker& worker;
    NetRequestId id = 0;
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout{0};
    // Weak, so an exchange still running does not keep the callbacks alive; its outcome is dropped
    // if they are gone.
    std::weak_ptr<DaytimeClient::Pending> pending;
    // Weak because the registry owns the exchanges, and a strong pointer back would form a cycle.
    std::weak_ptr<DaytimeClient::Exchanges> registry;
    tcp::resolver resolver;
    tcp::socket socket;
    asio::steady_timer deadline;
    // One byte more than the cap. After exactly 1024 bytes there is still room for the read that
    // meets the end of the stream, and a 1025th byte proves the reply too long.
    std::array<char, DaytimeClient::kMaxReplyBytes + 1> buffer{};
    std::size_t size = 0;
    // Cancelling an operation does not recall a handler already queued with success, so each
    // handler tests this flag before it acts.
    bool finished = false;

    // Needs a shared_ptr to own the object already, because the handlers take shared_from_this; it
    // therefore cannot be called from the constructor. The timer is armed first so that name
    // resolution counts against the deadline.
    void Start() {
        deadline.expires_after(timeout);
        deadline.async_wait([self = shared_from_this()](const std::error_code& ec) {
            if (ec || self->finished) return;
            self->Finish(std::nullopt, fmt::format("timed out after {} ms", self->timeout.count()));
        });
        std::error_code parseError;
        const asio::ip::address address = asio::ip::make_address(host, parseError);
        if (!parseError) {
            Connect(std::array{tcp::endpoint(address, port)});
            return;
        }
        resolver.async_resolve(host, std::to_string(port),
                               [self = shared_from_this()](const std::error_code& ec,
                                                           const tcp::resolver::results_type& results) {
                                   Engine::Guard("DaytimeClient.Resolve", [&] {
                                       if (self->finished) return;
                                       if (ec) return self->Finish(std::nullopt, "resolve: " + ec.message());
                                       self->Connect(results);
                                   });
                               });
    }

    // Takes either the single literal endpoint or the resolver's list. The endpoints are tried in
    // turn, and an error arrives only when none accepts.
    template <class Endpoints>
    void Connect(const Endpoints& endpoints) {
        asio::async_connect(socket, endpoints,
                            [self = shared_from_this()](const std::error_code& ec, const tcp::endpoint&) {
                                Engine::Guard("DaytimeClient.Connect", [&] {
                                    if (self->finished) return;
                                    if (ec) return self->Finish(std::nullopt, "connect: " + ec.message());
                                    self->Read();
                                });
                            });
    }

    // Appends behind the bytes already held and issues itself again after each chunk, so one reply
    // may arrive in several pieces.
    void Read() {
        socket.async_read_some(
            asio::buffer(buffer.data() + size, buffer.size() - size),
            [self = shared_from_this()](const std::error_code& ec, std::size_t count) {
                Engine::Guard("DaytimeClient.Read", [&] {
                    if (self->finished) return;
                    // The cap is tested before the end of stream. After 1000 bytes, 24 more and a
                    // close succeed with 1024, while 25 more fail at once.
                    self->size += count;
                    if (self->size > DaytimeClient::kMaxReplyBytes)
                        return self->Finish(std::nullopt, fmt::format("reply longer than {} bytes",
                                                                      DaytimeClient::kMaxReplyBytes));
                    // The server's close is the success signal. A close with no data also
                    // succeeds, with an empty string, which QueryTime then rejects as unparsable.
                    if (ec == asio::error::eof)
                        return self->Finish(std::string(self->buffer.data(), self->size), "");
                    if (ec) return self->Finish(std::nullopt, "read: " + ec.message());
                    self->Read();
                });
            });
    }

    // Closes everything (the other handlers then see `finished` or an aborted operation) and hands the
    // outcome to the main thread.
    void Finish(std::optional<std::string> reply, std::string error) {
        finished = true;
        Close();
        // The erase may drop the registry's reference, but the handler that is running still holds
        // the exchange, so the members used below stay valid.
        if (const auto live = registry.lock()) live->live.erase(id);
        // Captures copies rather than the exchange, which belongs to the worker thread and may be
        // gone when this runs.
        worker.DeliverToMain([pending = pending, id = id, host = host, port = port, reply = std::move(reply),
                              error = std::move(error)]() mutable {
            const auto owner = pending.lock();
            if (!owner) return;
            const auto it = owner->callbacks.find(id);
            if (it == owner->callbacks.end()) return;  // cancelled
            // The callback is moved out and its entry erased before the call, so it may start or
            // cancel queries without disturbing the iterator, and InFlight no longer counts it.
            DaytimeReplyCallback callback = std::move(it->second);
            owner->callbacks.erase(it);
            if (!reply)
                Debug::LogError(
                    fmt::format("[DaytimeClient]: Time server query failed | server = {}:{}, error = {}",
                                host, port, error));
            callback(std::move(reply), std::move(error));
        });
    }

    // May run in any stage, even before a connection exists, so socket errors are ignored. Pending
    // operations end with an aborted error in their handlers.
    void Close() {
        std::error_code ignored;
        deadline.cancel();
        resolver.cancel();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
};

}  // namespace

DaytimeClient::DaytimeClient()
    : _worker(Engine::Current().Subsystem<NetworkWorker>()),
      _pending(std::make_shared<Pending>()),
      _exchanges(std::make_shared<Exchanges>()) {
    // Closes directly instead of calling Finish, which would erase from the map during this loop
    // and send outcomes to the main thread.
    _worker.AddCancelHook([exchanges = _exchanges] {
        for (auto& [id, exchange] : exchanges->live) {
            exchange->finished = true;
            exchange->Close();
        }
        exchanges->live.clear();
    });
}

// The worker's handlers reach this client's state: the thread must be gone before that state is.
DaytimeClient::~DaytimeClient() {
    _worker.OnShutdown();
}

NetRequestId DaytimeClient::Query(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                                  DaytimeReplyCallback callback) {
    // Ids start at 1, so 0 cannot be mistaken for an accepted query.
    if (!_worker.IsRunning() || !callback) return 0;
    const NetRequestId id = _nextId++;
    _pending->callbacks.emplace(id, std::move(callback));
    if (timeout <= std::chrono::milliseconds::zero()) timeout = kDefaultTimeout;
    // The default replaces zero or negative values first; then a request for 48 hours, say, is cut
    // to 24.
    timeout = std::min<std::chrono::milliseconds>(timeout,
                                                  std::chrono::hours(24));  // now + timeout must not overflow
    _worker.Post([worker = &_worker, exchanges = _exchanges, pending = std::weak_ptr(_pending), id,
                  host = std::move(host), port, timeout] {
        auto exchange = std::make_shared<Exchange>(worker->Context(), *worker);
        exchange->id = id;
        exchange->host = host;
        exchange->port = port;
        exchange->timeout = timeout;
        exchange->pending = pending;
        exchange->registry = exchanges;
        // Registered before it starts, so that Finish, Cancel and the cancel hook can find it.
        exchanges->live.emplace(id, exchange);
        exchange->Start();
    });
    return id;
}

NetRequestId DaytimeClient::QueryTime(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                                      DaytimeTimeCallback callback) {
    // Tested here because the wrapper passed to Query is itself a non-empty function, so Query's
    // own check would not notice an empty callback.
    if (!callback) return 0;
    // Built before host is moved away below; the log line needs it later.
    const std::string server = fmt::format("{}:{}", host, port);
    return Query(
        std::move(host), port, timeout,
        [server, callback = std::move(callback)](std::optional<std::string> reply, std::string error) {
            if (!reply) return callback(std::nullopt, std::move(error));
            const std::optional<std::int64_t> seconds = ParseDaytimeReply(*reply);
            if (!seconds) {
                Debug::LogError(fmt::format(
                    "[DaytimeClient]: Time server reply does not match the format | server = {}, reply = {}",
                    server, Printable(*reply)));
                return callback(std::nullopt, "reply does not match the format");
            }
            callback(seconds, "");
        });
}

void DaytimeClient::Cancel(NetRequestId id) {
    // Erasing first settles the cancel on this thread: an outcome already on its way finds no
    // callback. An unknown or answered id stops here.
    if (_pending->callbacks.erase(id) == 0) return;
    _worker.Post([exchanges = _exchanges, id] {
        const auto it = exchanges->live.find(id);
        if (it == exchanges->live.end()) return;
        // Keeps the exchange alive past the erase, which may drop the last other reference.
        const std::shared_ptr<Exchange> exchange = it->second;
        exchanges->live.erase(it);
        exchange->finished = true;
        exchange->Close();
    });
}

std::size_t DaytimeClient::InFlight() const {
    return _pending->callbacks.size();
}

void DaytimeClient::OnShutdown() {
    // Drops the callbacks without calling them; outcomes handed over later find no entry.
    _pending->callbacks.clear();
}

}  // namespace Korvane::Platform
