// The device's network reachability and its "open this address" service.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/enum_table.h"

namespace Korvane::Platform {

#define KORVANE_REACHABILITY(X) X(NotReachable, 0) X(ReachableViaCarrier, 1) X(ReachableViaLocalArea, 2)
KORVANE_ENUM(Reachability, int, KORVANE_REACHABILITY)

// "none", "carrier", "localArea" (the settings' spelling).
std::optional<Reachability> ReachabilityFromString(std::string_view text);

class INetworkReachability {
public:
    virtual ~INetworkReachability() = default;
    virtual Reachability Get() const = 0;
};

// Answers what it is told; a reachable device does not mean any address answers.
class FixedReachability final : public INetworkReachability {
public:
    explicit FixedReachability(Reachability value = Reachability::ReachableViaLocalArea) : _value(value) {}
    Reachability Get() const override { return _value; }
    void Set(Reachability value) { _value = value; }

private:
    Reachability _value;
};

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

// Logs "[Application]: OpenURL | url = {url}" and keeps the address. It never starts a program or a browser:
// the address is designer content and this build has no window to hand it to.
class LoggingUrlOpener final : public IUrlOpener {
public:
    void Open(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return _opened; }

private:
    std::vector<std::string> _opened;
};

}  // namespace Korvane::Platform
