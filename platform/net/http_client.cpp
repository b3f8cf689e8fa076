/*
 * Performs GET requests with one curl multi handle that a timer drives on the worker thread. The
 * main thread stores the callback under an id and posts the request; the worker adds a curl handle
 * and starts a polling loop, which stops once no transfer is left. A finished transfer is turned
 * into a response, freed, and handed to the main thread, where the id selects the callback.
 * Cancelling takes the callback out on the main thread, then the transfer on the worker.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cmath>
#include <mutex>

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {

// Transfers are polled rather than watched socket by socket: simple, and the worker only ticks while a
// request is in flight.
constexpr std::chrono::milliseconds kPollInterval{5};

// Curl keeps raw pointers to this object and to its error buffer, so it must stay at one address
// until its handle is cleaned up; the map therefore holds it by unique_ptr.
struct Transfer {
    NetRequestId id = 0;
    CURL* easy = nullptr;  // owned: freed by Transfers::Remove
    std::string body;
    bool overCap = false;
    std::array<char, CURL_ERROR_SIZE> errorText{};
};

// Runs inside curl on the worker: nothing may throw through it.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > HttpClient::kMaxBodyBytes) {
        // Curl will report only a failed write, so this flag lets Complete name the real cause. A
        // body of exactly the maximum size still passes.
        transfer.overCap = true;
        return 0;  // anything but `bytes` aborts the transfer
    }
    try {
        transfer.body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

// Curl's global setup is process-wide, so call_once lets the first client do it and makes a
// concurrent one wait.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpClient::Pending {
    std::unordered_map<NetRequestId, HttpCallback> callbacks;
};

// Touched on the worker thread only (and destroyed after the worker joined, or on it).
struct HttpClient::Transfers {
    Transfers(asio::io_context& context, const NetworkWorker& owner, std::weak_ptr<Pending> main)
        : worker(owner), pending(std::move(main)), multi(curl_multi_init()), timer(context) {}
    ~Transfers() {
        // Curl wants the easy handles detached and freed before the multi handle is cleaned up.
        CancelAll();
        if (multi != nullptr) curl_multi_cleanup(multi);
    }
    Transfers(const Transfers&) = delete;
    Transfers& operator=(const Transfers&) = delete;

    const NetworkWorker& worker;  // outlives the worker's handlers and this object's use on its thread
    std::weak_ptr<Pending> pending;
    CURLM* multi = nullptr;  // owned
    asio::steady_timer timer;
    // True while a Tick is posted or waiting on the timer, so that Add does not start a second
    // loop beside it.
    bool ticking = false;
    std::unordered_map<NetRequestId, std::unique_ptr<Transfer>> live;

    // A request that cannot be set up does not enter the live map: its handle is freed here and
    // the failure takes the same route to the main thread as any other outcome. The self argument
    // gives the loop a weak pointer.
    void Add(const std::shared_ptr<Transfers>& self, NetRequestId id, const std::string& url,
             long timeoutMs) {
        auto transfer = std::make_unique<Transfer>();
        transfer->id = id;
        transfer->easy = curl_easy_init();
        if (multi == nullptr || transfer->easy == nullptr) {
            if (transfer->easy != nullptr) curl_easy_cleanup(transfer->easy);
            return Deliver(id, Failure("could not create the request"));
        }
        CURL* easy = transfer->easy;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for timeouts, which would affect the whole multithreaded
        // process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        // Requests to the local machine bypass any proxy set in the environment.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Korvane");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText.data());
        // Lets Perform get from a finished curl handle back to its Transfer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            return Deliver(id, Failure("could not start the request"));
        }
        // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to curl
        // stay valid.
        live.emplace(id, std::move(transfer));
        if (!ticking) {
            ticking = true;
            asio::post(timer.get_executor(), [weak = std::weak_ptr(self)] { Tick(weak); });
        }
    }

    // Holds the object only while it runs; between ticks the timer handler has a weak pointer, so
    // the loop does not keep it alive. With nothing live it clears the flag and ends, and the next
    // Add starts it again.
    static void Tick(const std::weak_ptr<Transfers>& weak) {
        const auto self = weak.lock();
        if (!self) return;
        Engine::Guard("HttpClient.Tick", [&] { self->Perform(); });
        if (self->live.empty()) {
            self->ticking = false;
            return;
        }
        self->timer.expires_after(kPollInterval);
        self->timer.async_wait([weak](const std::error_code& ec) {
            // An error here means the timer was cancelled, as CancelAll does after resetting the
            // flag, so this chain ends.
            if (ec) return;
            Tick(weak);
        });
    }

    void Perform() {
        int running = 0;
        // Does what the sockets allow now and returns without waiting. Transfers that ended then
        // show up as messages below.
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer == nullptr) continue;
            const CURLcode result = message->data.result;  // read before the handle goes
            const NetRequestId id = transfer->id;
            // Must precede Remove: it reads the status from the curl handle and moves the body out
            // of the Transfer, and Remove frees both.
            HttpResponse response = Complete(*transfer, result);
            Remove(id);
            Deliver(id, std::move(response));
        }
    }

    // The status is kept even for a failure: a 200 whose body exceeds the cap gives status 200
    // with networkError set. It stays 0 if no response arrived. Causes are tried from the most
    // specific to the most general.
    static HttpResponse Complete(Transfer& transfer, CURLcode result) {
        HttpResponse response;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        if (result != CURLE_OK) {
            response.networkError = true;
            if (transfer.overCap) {
                response.error = fmt::format("response body longer than {} bytes", kMaxBodyBytes);
            } else if (transfer.errorText[0] != '\0') {
                response.error = transfer.errorText.data();
            } else {
                response.error = curl_easy_strerror(result);
            }
            return response;
        }
        response.body = std::move(transfer.body);
        // Redirects are not followed, since that curl option is left unset, so a 302 arrives here
        // as itself and is not counted as an HTTP error.
        if (status >= 400) {
            response.httpError = true;
            response.error = fmt::format("HTTP status {}", status);
        }
        response.ok = !response.networkError && !response.httpError && response.error.empty();
        return response;
    }

    static HttpResponse Failure(std::string error) {
        HttpResponse response;
        response.networkError = true;
        response.error = std::move(error);
        return response;
    }

    // The curl handle is detached, then freed, and only then is the Transfer it points into
    // destroyed. An id that already finished is ignored, which lets a late cancel arrive
    // harmlessly.
    void Remove(NetRequestId id) {
        const auto it = live.find(id);
        if (it == live.end()) return;
        curl_multi_remove_handle(multi, it->second->easy);
        curl_easy_cleanup(it->second->easy);
        live.erase(it);
    }

    void CancelAll() {
        while (!live.empty()) Remove(live.begin()->first);
        timer.cancel();
        ticking = false;
    }

    // Carries the id rather than the callback, which stays on the main thread. The entry is erased
    // before the call, so the callback may itself start or cancel requests.
    void Deliver(NetRequestId id, HttpResponse response) const {
        worker.DeliverToMain([pending = pending, id, response = std::move(response)] {
            const auto owner = pending.lock();
            if (!owner) return;
            const auto it = owner->callbacks.find(id);
            if (it == owner->callbacks.end()) return;  // cancelled
            HttpCallback callback = std::move(it->second);
            owner->callbacks.erase(it);
            callback(response);
        });
    }
};

HttpClient::HttpClient()
    : _worker(Engine::Current().Subsystem<NetworkWorker>()), _pending(std::make_shared<Pending>()) {
    // Must come before Transfers is built, because its constructor already creates a curl handle.
    InitCurlOnce();
    _transfers = std::make_shared<Transfers>(_worker.Context(), _worker, _pending);
    _worker.AddCancelHook([transfers = std::weak_ptr(_transfers)] {
        if (const auto self = transfers.lock()) self->CancelAll();
    });
}

// The worker's handlers reach this client's state: the thread must be gone before that state is.
HttpClient::~HttpClient() {
    _worker.OnShutdown();
}

NetRequestId HttpClient::Get(std::string url, float timeoutSeconds, HttpCallback callback) {
    if (!_worker.IsRunning() || !callback) return 0;
    const NetRequestId id = _nextId++;
    _pending->callbacks.emplace(id, std::move(callback));
    // The negated test also catches NaN, so NaN, infinity, zero and negative values all take the
    // default.
    if (!(timeoutSeconds > 0) || !std::isfinite(timeoutSeconds)) timeoutSeconds = kDefaultTimeoutSeconds;
    // Capped in double before the conversion; 24 hours is 86,400,000 ms, which fits even a 32-bit
    // long.
    const double clamped = std::min(static_cast<double>(timeoutSeconds) * 1000.0, 24.0 * 3600 * 1000);
    // Curl reads a timeout of 0 as no limit. A request for 0.0004 s rounds to 0 ms and is raised
    // to 1.
    const long timeoutMs = std::max(1L, static_cast<long>(std::lround(clamped)));
    _worker.Post([transfers = std::weak_ptr(_transfers), id, url = std::move(url), timeoutMs] {
        if (const auto self = transfers.lock()) self->Add(self, id, url, timeoutMs);
    });
    return id;
}

void HttpClient::Cancel(NetRequestId id) {
    // From here on a response already queued for this thread finds no callback; the posted step
    // then aborts the transfer if it is still live.
    if (_pending->callbacks.erase(id) == 0) return;
    _worker.Post([transfers = std::weak_ptr(_transfers), id] {
        if (const auto self = transfers.lock()) self->Remove(id);
    });
}

std::size_t HttpClient::InFlight() const {
    return _pending->callbacks.size();
}

void HttpClient::OnShutdown() {
    // Pending callbacks are discarded uncalled, and InFlight returns 0 afterwards.
    _pending->callbacks.clear();
}

}  // namespace Korvane::Platform
