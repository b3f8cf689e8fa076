/*
 * Hands out copies of the typed network sections already held by ProjectSettings, with no parsing
 * or checking here.
 */
#include "platform/net/net_settings.h"

namespace Korvane::Platform {

TimeServerSettings TimeServerSettings::FromSettings(const ProjectSettings& settings) { return settings.timeServer; }

ProbeSettings ProbeSettings::FromSettings(const ProjectSettings& settings) { return settings.probe; }

}  // namespace Korvane::Platform
