/*
 * Parses the settings' reachability words and records addresses the game asks to open.
 */
#include "platform/services/device_services.h"

#include "platform/log/debug.h"

namespace Korvane::Platform {

// Matching is exact and case-sensitive; "None" or an empty text gives nullopt, leaving the
// fallback to the caller.
std::optional<Reachability> ReachabilityFromString(std::string_view text) {
    if (text == "none") return Reachability::NotReachable;
    if (text == "carrier") return Reachability::ReachableViaCarrier;
    if (text == "localArea") return Reachability::ReachableViaLocalArea;
    return std::nullopt;
}

void LoggingUrlOpener::Open(const std::string& url) {
    Debug::Log("[Application]: OpenURL | url = " + url);
    _opened.push_back(url);
}

}  // namespace Korvane::Platform
