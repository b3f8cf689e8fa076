// The network sections of project settings ("services" in project.json). Defaults never leave the machine:
// the time server is disabled and local, the probe has no addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/project_settings.h"

namespace Korvane::Platform {

// services.timeServer: { "enabled": bool, "host": string, "port": 1-65535 }
struct TimeServerSettings {
    bool enabled = false;
    std::string host = "127.0.0.1";
    std::uint16_t port = 13;

    // A missing section gives the defaults; a field of the wrong type or range keeps its default and logs a
    // warning.
    static TimeServerSettings FromSettings(const ProjectSettings& settings);
};

// services.probeUrls: [string, ...]
struct ProbeSettings {
    std::vector<std::string> urls;

    static ProbeSettings FromSettings(const ProjectSettings& settings);
};

}  // namespace Korvane::Platform
