// `korvane save list|get|set|delete`: reads and edits a save folder for testers and support, through the same
// store the game uses (same file names, envelope and atomic writes).
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/run.h"
#include "platform/core/json_read.h"
#include "app/verbs.h"
#include "platform/core/engine.h"
#include "platform/save/save_store.h"

namespace Korvane::App {

namespace {

namespace fs = std::filesystem;
using namespace Korvane::Platform;

// Filled by the command-line parser and read by RunSave. hasValue separates an empty VALUE, which
// is a valid string to store, from a missing one, since both leave `value` empty.
struct SaveArgs {
    std::string verb, key, value, type, file, saveDir, contentDir;
    bool hasValue = false;
};

// The store's file name, extension and key are project settings; read them from the content like the game
// does. Only that section: the others (physics layer pairs, for one) name things this tool never loads, and
// reading them alone would report errors that are not there.
nlohmann::json SaveSettingsOf(const fs::path& contentDir) {
    std::ifstream in(contentDir / "project.json", std::ios::binary);
    if (!in) return nlohmann::json::object();
    std::ostringstream text;
    text << in.rdbuf();
    const auto doc = Platform::JsonRead::Parse(text.str());
    if (!doc.is_object() || !doc.contains("saveStore")) return nlohmann::json::object();
    return nlohmann::json{{"saveStore", doc["saveStore"]}};
}

// The whole text must be a number in range for I: "12x" stops at the x and is refused, as is
// 3000000000 for a 32-bit integer. from_chars skips no spaces and takes no leading plus sign.
// `out` is to be used only after true.
template <class I>
bool ParseInteger(const std::string& text, I& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// std::stod throws when the text holds no number or one beyond double, such as 1e999; both end as
// false. The used count catches trailing text: "1.5abc" uses 3 of 6 characters.
template <class F>
bool ParseReal(const std::string& text, F& out) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size()) return false;
        // A finite value beyond the type (1e39 for a float) would be stored as infinity; it is refused.
        if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<F>::max())) return false;
        // Infinity and NaN also get here, since the range test above is for finite values.
        out = static_cast<F>(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The typed entry for a value given on the command line; null when the text does not parse as the type.
nlohmann::json EntryFor(const std::string& type, const std::string& text) {
    // Builds the stored form, for example {"type": "int", "value": 42} for type int and text "42".
    auto entry = [&type](nlohmann::json value) { return nlohmann::json{{"type", type}, {"value", std::move(value)}}; };
    if (type == "int") {
        std::int32_t v = 0;
        return ParseInteger(text, v) ? entry(v) : nullptr;
    }
    if (type == "long") {
        std::int64_t v = 0;
        return ParseInteger(text, v) ? entry(v) : nullptr;
    }
    if (type == "float") {
        float v = 0;
        return ParseReal(text, v) ? entry(SaveType<float>::ToJson(v)) : nullptr;
    }
    if (type == "double") {
        double v = 0;
        return ParseReal(text, v) ? entry(SaveType<double>::ToJson(v)) : nullptr;
    }
    if (type == "bool") {
        // These four spellings are the only ones accepted; "True" or "yes" gives null.
        if (text == "true" || text == "1") return entry(true);
        if (text == "false" || text == "0") return entry(false);
        return nullptr;
    }
    if (type == "string") return entry(text);
    // Reached for a type outside the list above, which --type can't give but an existing entry
    // can, such as the "?" from TypeOf.
    return nullptr;
}

// Text from the command line or a save file, with control characters as \xNN: a key holding terminal escapes
// must not drive the tester's terminal.
std::string Shown(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // char may be signed, and then a byte of 0x80 or more would be negative and count as below
        // 0x20. With the cast, UTF-8 text passes unchanged while ESC becomes \x1B.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += fmt::format("\\x{:02X}", u);
        } else {
            out += c;
        }
    }
    return out;
}

// An entry without a text type gives "?". When set has to take over the type of such a key,
// EntryFor refuses it, and the user has to name one with --type.
std::string TypeOf(const nlohmann::json& entry) {
    if (entry.is_object() && entry.contains("type") && entry["type"].is_string()) return entry["type"];
    return "?";
}

// With rawStrings a string value comes out bare, as get prints it; otherwise it is JSON, quoted
// and escaped, which keeps each row of list on one line. An entry without "value" is shown whole.
// The replace handler swaps invalid UTF-8 for a replacement character, where the default would
// throw.
std::string ValueText(const nlohmann::json& entry, bool rawStrings) {
    if (!entry.is_object() || !entry.contains("value"))
        return entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const nlohmann::json& value = entry["value"];
    if (rawStrings && value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int RunSave(const SaveArgs& args) {
    if ((args.verb != "list" && args.key.empty()) || (args.verb == "set" && !args.hasValue)) {
        std::cerr << fmt::format("[save] {} needs {}\n", args.verb, args.verb == "set" ? "KEY and VALUE" : "KEY");
        return 2;
    }
    EngineConfig config;
    config.saveDir = args.saveDir.empty() ? DefaultSaveDir() : fs::path(args.saveDir);
    config.settings.raw = SaveSettingsOf(args.contentDir.empty() ? DefaultContentDir() : fs::path(args.contentDir));
    config.consoleLog = true;  // a damaged file is reported where the tester looks
    Engine::Create(std::move(config));
    SaveStoreSubsystem& store = Engine::Current().Subsystem<SaveStoreSubsystem>();
    // Looking changes nothing: a game running on the folder keeps its write in flight, and a damaged file
    // stays where it is for support (the verbs that write move it aside, as the game does).
    const bool onlyReads = args.verb == "list" || args.verb == "get";
    store.SetReadOnly(onlyReads);
    const auto file = store.ResolveFile(args.file);
    int result = 0;
    if (!file) {
        result = 2;
    } else if (onlyReads && store.IsDamaged(args.file)) {
        std::cerr << fmt::format("[save] {} is damaged and was left as it is; nothing {}\n", *file,
                                 args.verb == "list" ? "listed" : "read");
        result = 1;
    } else if (args.verb == "list") {
        for (const std::string& key : store.GetKeys(args.file)) {
            const nlohmann::json* entry = store.Find(args.file, key);
            const std::string shownKey = nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            std::cout << fmt::format("{}\t{}\t{}\n", shownKey, Shown(TypeOf(*entry)), ValueText(*entry, false));
        }
    } else if (args.verb == "get") {
        if (const nlohmann::json* entry = store.Find(args.file, args.key)) {
            std::cout << ValueText(*entry, true) << '\n';
        } else {
            std::cerr << fmt::format("[save] no key \"{}\" in {}\n", Shown(args.key), *file);
            result = 1;
        }
    } else if (args.verb == "set") {
        // Without --type, an existing key keeps its type; a new one is a string.
        std::string type = args.type;
        if (type.empty()) {
            const nlohmann::json* existing = store.Find(args.file, args.key);
            type = existing != nullptr ? TypeOf(*existing) : "string";
        }
        nlohmann::json entry = EntryFor(type, args.value);
        if (entry.is_null()) {
            std::cerr << fmt::format("[save] \"{}\" is not a {} (--type sets int, long, float, double, bool or string)\n",
                                     Shown(args.value), Shown(type));
            result = 2;
        } else if (!store.Put(args.file, args.key, std::move(entry))) {
            result = 2;
        } else {
            std::cout << fmt::format("[save] {} = {} ({}) in {}\n", Shown(args.key), Shown(args.value), type, *file);
        }
    } else if (args.verb == "delete") {
        if (!store.KeyExists(args.file, args.key)) {
            std::cout << fmt::format("[save] no key \"{}\" in {}; nothing to delete\n", Shown(args.key), *file);
        } else if (!store.DeleteKey(args.file, args.key)) {
            result = 2;
        } else {
            std::cout << fmt::format("[save] deleted {} from {}\n", Shown(args.key), *file);
        }
    }
    Engine::Shutdown();
    return result;
}

}  // namespace

void AddSaveCommand(CLI::App& app, VerbAction& action) {
    auto args = std::make_shared<SaveArgs>();
    CLI::App* cmd = app.add_subcommand("save", "Read and edit a save folder: list | get KEY | set KEY VALUE | delete KEY");
    // The three positionals are filled in the order they are declared, so `save set lives 3` gives
    // verb, key and value.
    cmd->add_option("verb", args->verb, "list, get, set or delete")
        ->required()
        ->check(CLI::IsMember({"list", "get", "set", "delete"}));
    cmd->add_option("key", args->key, "The key (any text)");
    auto* value = cmd->add_option("value", args->value, "The value to set");
    cmd->add_option("--type", args->type, "Type of the value to set (default: the key's current type, else string)")
        ->check(CLI::IsMember({"int", "long", "float", "double", "bool", "string"}));
    cmd->add_option("--file", args->file, "File relative to the save folder (default: the main file)");
    cmd->add_option("--save-dir", args->saveDir, "Save folder (default: the user's data folder)");
    cmd->add_option("--content", args->contentDir, "Content folder whose project.json names the files (default: ./content)");
    cmd->callback([&action, args, value] {
        // Read in the callback because only after parsing is it known whether VALUE was given.
        // RunSave itself waits until Main calls the action, which shares ownership of the
        // arguments.
        args->hasValue = static_cast<bool>(*value);
        action = [args] { return RunSave(*args); };
    });
}

}  // namespace Korvane::App
