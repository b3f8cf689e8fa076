#include "platform/net/net_settings.h"

#include <fmt/format.h>

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {

const nlohmann::json* Section(const ProjectSettings& settings, std::string_view name) {
    const nlohmann::json& raw = settings.raw;
    if (!raw.is_object()) return nullptr;
    const auto services = raw.find("services");
    if (services == raw.end() || !services->is_object()) return nullptr;
    const auto section = services->find(name);
    return section == services->end() ? nullptr : &*section;
}

void WarnField(std::string_view field, const nlohmann::json& value) {
    Debug::LogWarning(
        fmt::format("[NetSettings]: Ignored a setting of the wrong type or range | field = {}, value = {}",
                    field, value.dump()));
}

}  // namespace

TimeServerSettings TimeServerSettings::FromSettings(const ProjectSettings& settings) {
    TimeServerSettings result;
    const nlohmann::json* section = Section(settings, "timeServer");
    if (section == nullptr) return result;
    if (!section->is_object()) {
        WarnField("services.timeServer", *section);
        return result;
    }
    if (const auto it = section->find("enabled"); it != section->end()) {
        if (it->is_boolean()) {
            result.enabled = it->get<bool>();
        } else {
            WarnField("services.timeServer.enabled", *it);
        }
    }
    if (const auto it = section->find("host"); it != section->end()) {
        if (it->is_string() && !it->get_ref<const std::string&>().empty()) {
            result.host = it->get<std::string>();
        } else {
            WarnField("services.timeServer.host", *it);
        }
    }
    if (const auto it = section->find("port"); it != section->end()) {
        if (it->is_number_integer() && it->get<std::int64_t>() >= 1 && it->get<std::int64_t>() <= 65535) {
            result.port = static_cast<std::uint16_t>(it->get<std::int64_t>());
        } else {
            WarnField("services.timeServer.port", *it);
        }
    }
    return result;
}

ProbeSettings ProbeSettings::FromSettings(const ProjectSettings& settings) {
    ProbeSettings result;
    const nlohmann::json* section = Section(settings, "probeUrls");
    if (section == nullptr) return result;
    if (!section->is_array()) {
        WarnField("services.probeUrls", *section);
        return result;
    }
    for (const auto& url : *section) {
        if (url.is_string() && !url.get_ref<const std::string&>().empty()) {
            result.urls.push_back(url.get<std::string>());
        } else {
            WarnField("services.probeUrls[]", url);
        }
    }
    return result;
}

}  // namespace Korvane::Platform
