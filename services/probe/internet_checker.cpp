#include "services/probe/internet_checker.h"

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "platform/net/http_client.h"
#include "platform/net/net_settings.h"
#include "platform/services/services.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::Utils {

using Instances = Platform::SingleInstance<InternetChecker>;
using HelpfulScripts::Utils::RoutineController;

namespace {

// What one request answered; shared between the client's callback and the probe's routine frame.
struct ProbeAnswer {
    bool done = false;
    bool ok = false;
};

// Cancels the request when the probe's routine ends without its answer (stopped by another probe's success
// or by the checker's destruction), so no transfer outlives the probe that asked for it.
class RequestGuard {
public:
    RequestGuard(Platform::NetRequestId id, std::shared_ptr<ProbeAnswer> answer)
        : _id(id), _answer(std::move(answer)) {}
    RequestGuard(const RequestGuard&) = delete;
    RequestGuard& operator=(const RequestGuard&) = delete;
    ~RequestGuard() {
        if (_id != 0 && !_answer->done && Platform::Engine::Exists())
            Platform::Engine::Current().Subsystem<Platform::HttpClient>().Cancel(_id);
    }

private:
    Platform::NetRequestId _id;
    std::shared_ptr<ProbeAnswer> _answer;
};

}  // namespace

void InternetChecker::Reflect(Platform::TypeBuilder<InternetChecker>& type) {
    type.Field("_checkTimeGap", &InternetChecker::_checkTimeGap)
        .Field("_websitesToPing", &InternetChecker::_websitesToPing)
        .Field("_requestTimeout", &InternetChecker::_requestTimeout);
}

InternetChecker* InternetChecker::Instance() {
    return Instances::Instance();
}

void InternetChecker::Awake() {
    if (!Instances::Claim(*this, true)) return;
    _configuredAddresses = Platform::ProbeSettings::FromSettings(Platform::Engine::Current().Settings()).urls;
    RoutineController::StartRoutine(InternetCheckingRoutine(Platform::Ref<InternetChecker>(this)),
                                    kRoutineId);
}

void InternetChecker::OnDestroy() {
    Instances::ReleaseIfSelf(*this);
}

const std::vector<std::string>& InternetChecker::Addresses() const {
    return _websitesToPing.empty() ? _configuredAddresses : _websitesToPing;
}

Platform::Routine InternetChecker::InternetCheckingRoutine(Platform::Ref<InternetChecker> self) {
    while (self) {
        self->_isCheckingCompleted = false;
        self->CheckConnection([self](ConnectionResult result) {
            if (InternetChecker* checker = self.Get()) checker->OnCheckResult(result);
        });
        co_await Platform::WaitForSeconds{self->_checkTimeGap};
        const Platform::WaitUntil completed{[self] { return !self || self->_isCheckingCompleted; }};
        co_await completed;
    }
}

// One probe cycle's shared state: its own count and callback, so an answer can only ever count in the cycle
// that asked, and a success abandons that cycle's other probes only.
struct InternetChecker::Cycle {
    int remaining = 0;
    bool reported = false;
    ResultCallback callback;
    std::vector<Platform::RoutineHandle> probes;
};

void InternetChecker::CheckConnection(ResultCallback callback) {
    if (Platform::Services::Current().Reachability().Get() == Platform::Reachability::NotReachable) {
        callback(ConnectionResult::NetorkCardDisabled);
        return;
    }
    const std::vector<std::string> addresses = Addresses();
    _availableServers = static_cast<int>(addresses.size());
    // Nothing to ask is nothing reached; without this the loop would wait for a result that never comes.
    if (addresses.empty()) {
        callback(ConnectionResult::CannotReachWebsite);
        return;
    }
    auto cycle = std::make_shared<Cycle>();
    cycle->remaining = _availableServers;
    cycle->callback = std::move(callback);
    const Platform::Ref<InternetChecker> self(this);
    for (const std::string& url : addresses)
        cycle->probes.push_back(StartCoroutine(TestURL(self, url, cycle)));
}

Platform::Routine InternetChecker::TestURL(Platform::Ref<InternetChecker> self, std::string url,
                                           std::shared_ptr<Cycle> cycle) {
    auto answer = std::make_shared<ProbeAnswer>();
    const Platform::NetRequestId id = Platform::Engine::Current().Subsystem<Platform::HttpClient>().Get(
        std::move(url), self->_requestTimeout, [answer](const Platform::HttpResponse& response) {
            answer->done = true;
            answer->ok = response.ok;
        });
    const RequestGuard guard(id, answer);
    // Awaitables are named locals: this compiler destroys a temporary awaitable that owns a closure twice
    // when the frame is destroyed while suspended (a stopped probe, an engine shut down mid-wait).
    const Platform::WaitUntil answered{[answer] { return answer->done; }};
    if (id != 0) co_await answered;

    if (!self || cycle->reported) co_return;
    if (answer->ok) {
        cycle->reported = true;
        const ResultCallback callback = cycle->callback;
        // The cycle has its answer: its other addresses are abandoned (their requests cancelled).
        for (Platform::RoutineHandle& probe : cycle->probes) probe.Stop();
        callback(ConnectionResult::Working);
        co_return;
    }
    self->_availableServers = --cycle->remaining;
    if (cycle->remaining == 0) {
        cycle->reported = true;
        cycle->callback(ConnectionResult::CannotReachWebsite);
    }
}

void InternetChecker::OnCheckResult(ConnectionResult result) {
    const bool available = result == ConnectionResult::Working;
    if (available != _isInternetAvailable) OnInternetStateChanged.Invoke(result);
    _isInternetAvailable = available;
    _isCheckingCompleted = true;
}

KORVANE_REGISTER_COMPONENT(InternetChecker, Platform::Behaviour);

}  // namespace Korvane::Scripts::Utils
