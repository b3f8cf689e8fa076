/*
 * Turns the raw project.json document into typed settings and converts between layer names and
 * indices. ReadSections walks the known sections and hands each value to a small reader that
 * reports problems through the LoadContext, with a PointerScope marking the place in the document.
 * Reading goes on after an error, so one pass reports problems from several sections, and the
 * result is false if there was one. Absent keys count as success and leave the current value.
 */
#include "platform/core/project_settings.h"

#include "platform/log/debug.h"
#include "platform/reflect/field_io.h"

namespace Korvane::Platform {

// Unnamed layers are stored as empty strings, so an empty name must not match one of them.
// Duplicates resolve to the lowest index, and entries past the 32nd are ignored. With the default
// list, "Water" gives 4.
int ProjectSettings::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < layers.size() && i < 32; ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

// An index outside the list gives an empty string, the same answer as for an unnamed layer.
std::string ProjectSettings::LayerToName(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return {};
    return layers[static_cast<std::size_t>(layer)];
}

namespace {

constexpr int kLayerCount = 32;

// Reads json[key] into `out` when present; a wrong value is reported and leaves `out` as it was.
template <class T>
bool ReadSetting(const Json& json, const char* key, T& out, LoadContext& context) {
    if (!json.contains(key)) return true;
    PointerScope at(context, key);
    // Reading goes into a copy, so a failure halfway through a compound value can't leave `out`
    // partly changed.
    T value = out;
    if (!ReadValue(json[key], value, context)) return false;
    out = std::move(value);
    return true;
}

// Same contract as ReadSetting, but an empty string is an error too.
bool ReadNonEmpty(const Json& json, const char* key, std::string& out, LoadContext& context) {
    if (!json.contains(key)) return true;
    PointerScope at(context, key);
    const Json& value = json[key];
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        context.Error("expected a non-empty string, got " + DescribeJson(value));
        return false;
    }
    out = value.get<std::string>();
    return true;
}

// The section `key` of `json` when it is an object; null (and an error) when it is something else.
const Json* Section(const Json& json, const char* key, LoadContext& context, bool& ok) {
    // An absent section returns null without touching `ok`, so callers must look at `ok`, not at
    // the null, to tell an error from an omission.
    if (!json.contains(key)) return nullptr;
    const Json& section = json[key];
    if (section.is_object()) return &section;
    PointerScope at(context, key);
    context.Error("expected an object, got " + DescribeJson(section));
    ok = false;
    return nullptr;
}

// An index needs no name: 10 is accepted even when the list has six entries. An index outside
// 0-31, or a fractional type such as 4.0, ends at the general error at the bottom.
bool ReadLayer(const Json& value, const ProjectSettings& settings, int& out, LoadContext& context) {
    if (value.is_number_integer()) {
        // An unsigned value too large for the signed type turns negative here and is refused by
        // the range check.
        const auto index = value.get<long long>();
        if (index >= 0 && index < kLayerCount) {
            out = static_cast<int>(index);
            return true;
        }
    } else if (value.is_string()) {
        // An unknown name leaves -1 in `out`, so the caller must use the result only on success.
        out = settings.NameToLayer(value.get<std::string>());
        if (out >= 0) return true;
        context.Error("no layer named " + DescribeJson(value));
        return false;
    }
    context.Error("expected a layer name or a layer index 0-31, got " + DescribeJson(value));
    return false;
}

// Valid pairs are kept even when others are wrong. With the default layers, [["Water", "UI"],
// ["Water"]] stores {4, 5}, reports the second entry and returns false. A value that isn't an
// array leaves the old list in place.
bool ReadLayerPairs(const Json& json, ProjectSettings& settings, LoadContext& context) {
    if (!json.contains("ignoreLayerPairs")) return true;
    PointerScope at(context, "ignoreLayerPairs");
    const Json& pairs = json["ignoreLayerPairs"];
    if (!pairs.is_array()) {
        context.Error("expected an array of layer pairs, got " + DescribeJson(pairs));
        return false;
    }
    bool ok = true;
    std::vector<std::array<int, 2>> read;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        PointerScope entry(context, i);
        const Json& pair = pairs[i];
        if (!pair.is_array() || pair.size() != 2) {
            context.Error("expected a pair of layers, got " + DescribeJson(pair));
            ok = false;
            continue;
        }
        std::array<int, 2> layers{};
        bool pairOk = true;
        for (std::size_t side = 0; side < 2; ++side) {
            PointerScope s(context, side);
            // ReadLayer comes first in the condition so that the second side is still checked, and
            // reported, after the first one failed.
            pairOk = ReadLayer(pair[side], settings, layers[side], context) && pairOk;
        }
        if (pairOk) read.push_back(layers);
        ok = ok && pairOk;
    }
    settings.physics.ignoreLayerPairs = std::move(read);
    return ok;
}

bool ReadNetSettings(const Json& services, ProjectSettings& settings, LoadContext& context, bool& ok) {
    if (const Json* section = Section(services, "timeServer", context, ok)) {
        PointerScope at(context, "timeServer");
        TimeServerSettings& time = settings.timeServer;
        ok = ReadSetting(*section, "enabled", time.enabled, context) && ok;
        ok = ReadNonEmpty(*section, "host", time.host, context) && ok;
        // Read as 64 bits so that a port such as 70000 reaches the range check below and is
        // reported with its limits, instead of being cut to 16 bits. The stored port changes only
        // once the check passes.
        std::int64_t port = time.port;
        if (ReadSetting(*section, "port", port, context)) {
            if (port >= 1 && port <= 65535) {
                time.port = static_cast<std::uint16_t>(port);
            } else {
                PointerScope at(context, "port");
                context.Error("expected a port 1-65535, got " + DescribeJson((*section)["port"]));
                ok = false;
            }
        } else {
            // ReadSetting has already reported the reason; only the result is left to record.
            ok = false;
        }
    }
    if (services.contains("probeUrls")) {
        PointerScope at(context, "probeUrls");
        const Json& urls = services["probeUrls"];
        if (!urls.is_array()) {
            context.Error("expected an array of addresses, got " + DescribeJson(urls));
            return false;
        }
        // The list from the file replaces the old one instead of adding to it. This comes after
        // the array check, so a value of the wrong kind keeps the old addresses, while a bad entry
        // drops only itself.
        settings.probe.urls.clear();
        for (std::size_t i = 0; i < urls.size(); ++i) {
            PointerScope entry(context, i);
            if (urls[i].is_string() && !urls[i].get_ref<const std::string&>().empty()) {
                settings.probe.urls.push_back(urls[i].get<std::string>());
            } else {
                context.Error("expected a non-empty string, got " + DescribeJson(urls[i]));
                ok = false;
            }
        }
    }
    return ok;
}

bool ReadScreen(const Json& json, Vector2& out, LoadContext& context) {
    if (!json.contains("screen")) return true;
    Vector2 size = out;
    // Read into a local so the size is checked before it is stored: a width of 0 with a height of
    // 1080 is refused as a whole, and both old sides stay.
    if (!ReadSetting(json, "screen", size, context)) return false;
    if (size.x < 1 || size.y < 1) {
        PointerScope at(context, "screen");
        context.Error("expected a width and a height of at least 1, got " + DescribeJson(json["screen"]));
        return false;
    }
    out = size;
    return true;
}

class LoggingContext final : public ReportOnlyContext {
public:
    // Silences the output only; values are still read and stored.
    bool quiet = false;
    void Report(bool error, const std::string& line) override {
        if (quiet) return;
        if (error) {
            Debug::LogError(line);
        } else {
            Debug::LogWarning(line);
        }
    }
};

}  // namespace

// A repeated read applies the values again but logs nothing, because the flag is set after the
// first one. A caller that reports through its own context sets the flag itself, as the overload
// below doesn't.
void ProjectSettings::ReadSections() {
    LoggingContext context;
    context.quiet = sectionsReported;
    context.SetFile("project.json");
    ReadSections(context);
    sectionsReported = true;
}

bool ProjectSettings::ReadSections(LoadContext& context) {
    if (!raw.is_object()) return true;
    bool ok = true;
    if (const Json* section = Section(raw, "physics", context, ok)) {
        PointerScope at(context, "physics");
        // The reader stands left of && here and in the lines below; the other way round, the first
        // error would keep later settings from being read.
        ok = ReadSetting(*section, "gravity", physics.gravity, context) && ok;
        ok = ReadSetting(*section, "queriesHitTriggers", physics.queriesHitTriggers, context) && ok;
        // Names are looked up in `layers`, which this method doesn't fill, so the list must be in
        // place before the call.
        ok = ReadLayerPairs(*section, *this, context) && ok;
    }
    if (const Json* section = Section(raw, "saveStore", context, ok)) {
        PointerScope at(context, "saveStore");
        ok = ReadNonEmpty(*section, "mainFile", saveStore.mainFile, context) && ok;
        ok = ReadSetting(*section, "extension", saveStore.extension, context) && ok;
        ok = ReadSetting(*section, "keyHex", saveStore.keyHex, context) && ok;
        ok = ReadSetting(*section, "allowPlainTables", saveStore.allowPlainTables, context) && ok;
    }
    if (const Json* section = Section(raw, "localization", context, ok)) {
        PointerScope at(context, "localization");
        ok = ReadNonEmpty(*section, "defaultLanguage", localization.defaultLanguage, context) && ok;
        ok = ReadNonEmpty(*section, "defaultTable", localization.defaultTable, context) && ok;
    }
    if (const Json* section = Section(raw, "services", context, ok)) {
        PointerScope at(context, "services");
        ok = ReadNetSettings(*section, *this, context, ok) && ok;
    }
    ok = ReadScreen(raw, screen, context) && ok;
    if (raw.contains("axes")) {
        // Read into a plain list first, so that a failed read leaves the optional unset if it was
        // unset.
        std::vector<std::string> names;
        if (ReadSetting(raw, "axes", names, context)) {
            axes = std::move(names);
        } else {
            ok = false;
        }
    }
    return ok;
}

}  // namespace Korvane::Platform
