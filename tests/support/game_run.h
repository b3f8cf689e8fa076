// The whole game run in-process as `korvane run` runs it, and its trace read back: what the whole-program tests
// (a mission won, the road, the map, the soak) judge a run by. Header-only, so that only the test programs that
// link the app layer pull it in.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "app/run.h"
#include "tests/support/scratch_folder.h"

namespace Korvane::Testing {

using Json = nlohmann::json;
// What a test says of one trace entry, or nullopt for an entry it leaves out.
using Describe = std::function<std::optional<std::string>(const Json&)>;

struct GameRun {
    int exit = -1;
    std::vector<Json> entries;

    static std::int64_t FrameOf(const Json& entry) { return entry.value("frame", std::int64_t{-1}); }

    std::vector<std::string> Collect(const Describe& describe) const {
        std::vector<std::string> texts;
        for (const Json& entry : entries)
            if (std::optional<std::string> text = describe(entry)) texts.push_back(std::move(*text));
        return texts;
    }
    // The frame of the nth entry (from 1) that matches; nullopt when there are fewer.
    std::optional<std::int64_t> NthFrame(int nth, const std::function<bool(const Json&)>& match) const {
        for (const Json& entry : entries)
            if (match(entry) && --nth == 0) return FrameOf(entry);
        return std::nullopt;
    }
    // The save as it stood at the end of a frame: each key's last value written up to and including it.
    std::map<std::string, Json> SaveAt(std::int64_t frame) const {
        std::map<std::string, Json> saved;
        for (const Json& entry : entries)
            if (entry.value("kind", "") == "saveWrite" && FrameOf(entry) <= frame)
                saved[entry.at("key").get<std::string>()] = entry.at("entry").at("value");
        return saved;
    }
    // What a level paid in one currency ("Soft", "Hard"), as its completion reported it.
    int Paid(const std::string& currency, const std::string& level) const {
        double paid = 0;
        for (const Json& entry : entries)
            if (entry.value("kind", "") == "resource" && entry.value("name", "") == currency &&
                entry.at("fields").value("flow", "") == "Source" && entry.at("fields").value("itemId", "") == level)
                paid += entry.at("fields").at("amount").get<double>();
        return static_cast<int>(std::lround(paid));
    }
    // The soft currency the pickups raised over the bus in a span of frames, both ends included.
    int SoftPickedUp(std::int64_t from, std::int64_t to) const {
        int picked = 0;
        for (const Json& entry : entries)
            if (entry.value("kind", "") == "bus" && entry.value("message", "") == "AddSoftCurrency" &&
                FrameOf(entry) >= from && FrameOf(entry) <= to)
                picked += entry.at("arguments").at(0).get<int>();
        return picked;
    }
    std::vector<std::string> Errors() const;
    std::vector<std::string> Scenes() const;
};

namespace Trace {

inline bool IsProgression(const Json& entry, const std::string& status, const std::string& level) {
    return entry.value("kind", "") == "progression" && entry.value("name", "") == level &&
           entry.at("fields").value("status", "") == status;
}

// Errors reported as such and errors or exceptions in the engine log.
inline std::optional<std::string> Error(const Json& entry) {
    const std::string kind = entry.value("kind", "");
    const std::string type = entry.value("type", "");
    const bool logged = kind == "error" || (kind == "log" && (type == "Error" || type == "Exception"));
    if (!logged) return std::nullopt;
    return entry.value("message", "");
}

// Engine log lines of any level that hold `text`.
inline Describe Logged(std::string text) {
    return [text](const Json& entry) -> std::optional<std::string> {
        if (entry.value("kind", "") != "log") return std::nullopt;
        const std::string message = entry.value("message", "");
        if (message.find(text) == std::string::npos) return std::nullopt;
        return message;
    };
}

// Single loads only: the map's sea tiles come in additively.
inline std::optional<std::string> Scene(const Json& entry) {
    if (entry.value("kind", "") != "sceneLoaded" || entry.value("mode", "") == "Additive") return std::nullopt;
    return entry.at("scene").get<std::string>();
}

// Progression events as "{status} {level}", popup analytics as "{event} {popup}".
inline std::optional<std::string> ProgressionOrPopup(const Json& entry) {
    const std::string kind = entry.value("kind", "");
    const std::string name = entry.value("name", "");
    if (kind == "progression") return entry.at("fields").value("status", "") + " " + name;
    if (kind == "design" && (name == "PopupOpened" || name == "PopupClosed"))
        return name + " " + entry.at("fields").at("customFields").value("PopupName", "");
    return std::nullopt;
}

// Advertisement events as "{action} {placement}".
inline std::optional<std::string> Ad(const Json& entry) {
    if (entry.value("kind", "") != "ad") return std::nullopt;
    return entry.value("name", "") + " " + entry.at("fields").value("placement", "");
}

// Resource events as "{flow} {currency} {amount} {itemType} {itemId}".
inline std::optional<std::string> Resource(const Json& entry) {
    if (entry.value("kind", "") != "resource") return std::nullopt;
    const Json& fields = entry.at("fields");
    return fields.value("flow", "") + " " + entry.value("name", "") + " " +
           std::to_string(std::lround(fields.at("amount").get<double>())) + " " + fields.value("itemType", "") + " " +
           fields.value("itemId", "");
}

// The arguments of each raise of one bus message.
inline Describe Raised(std::string message) {
    return [message](const Json& entry) -> std::optional<std::string> {
        if (entry.value("kind", "") != "bus" || entry.value("message", "") != message) return std::nullopt;
        return entry.at("arguments").dump();
    };
}

// A design event's custom fields, for one event name.
inline Describe Design(std::string name) {
    return [name](const Json& entry) -> std::optional<std::string> {
        if (entry.value("kind", "") != "design" || entry.value("name", "") != name) return std::nullopt;
        return entry.at("fields").at("customFields").dump();
    };
}

}  // namespace Trace

inline std::vector<std::string> GameRun::Errors() const { return Collect(Trace::Error); }
inline std::vector<std::string> GameRun::Scenes() const { return Collect(Trace::Scene); }

// Runs the game on `options` (its trace file is required) with the run's own printing kept out of the test's
// output, and reads the trace back.
inline GameRun PlayGame(const App::RunOptions& options) {
    GameRun run;
    if (options.traceFile.empty()) {
        ADD_FAILURE() << "a game run needs a trace file";
        return run;
    }
    testing::internal::CaptureStdout();
    run.exit = App::Run(options);
    testing::internal::GetCapturedStdout();
    std::ifstream trace(options.traceFile);
    for (std::string text; std::getline(trace, text);) run.entries.push_back(Json::parse(text));
    return run;
}

// Writes one key into a save folder the way a tester would, through `korvane save set`.
inline void SeedSave(const std::filesystem::path& saveDir, const std::string& key, const std::string& value,
                     const std::string& type) {
    std::vector<std::string> args = {"korvane", "save",        "set", key, value, "--type", type, "--save-dir",
                                     saveDir.string(), "--content", (SourceDir() / "content").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    testing::internal::CaptureStdout();
    const int exit = App::Main(static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(exit, 0) << key;
}

// Missions 0 to `last` won, as a player who got that far left the save.
inline void SeedMissionsWon(const std::filesystem::path& saveDir, int last) {
    for (int id = 0; id <= last; ++id) SeedSave(saveDir, "IsLevelCompleted" + std::to_string(id), "true", "bool");
    SeedSave(saveDir, "LastOpenedLevelID", std::to_string(last), "int");
}

// The options every whole-program test starts from: the bundled content, a save folder and a trace file in
// `dir`, a fixed seed, nothing printed.
inline App::RunOptions BundledRun(const std::filesystem::path& dir, int frames, std::uint64_t seed,
                                  const std::string& traceName = "trace.jsonl") {
    App::RunOptions options;
    options.frames = frames;
    options.seed = seed;
    options.contentDir = SourceDir() / "content";
    options.saveDir = dir / "save";
    options.traceFile = dir / traceName;
    options.quiet = true;
    return options;
}

}  // namespace Korvane::Testing
