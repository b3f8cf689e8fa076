// `korvane run`: boots the engine on the content, steps frames on a fixed clock, and reports what happens.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Korvane::App {

struct RunOptions {
    // The UTC time the game's clocks read at start-up, running on from there; unset: the real clock.
    std::optional<std::chrono::sys_time<std::chrono::microseconds>> now;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::filesystem::path saveDir;
    std::filesystem::path contentDir;
    std::filesystem::path traceFile;
    std::filesystem::path inputFile;
    std::optional<std::uint64_t> randomInputSeed;  // seeded random play instead of a script file
    std::optional<std::uint64_t> seed;             // the game's random stream; unset: seeded from the device
    int liveEvery = 0;                              // report the live objects every this many frames; 0: never
    std::string ads;  // the fake ad network's outcome: watched, skipped or none; empty keeps the settings
    float frameSeconds = 1.f / 60;
    bool quiet = false;
};

// Returns the process exit code: 0 for a clean run, non-zero when it could not start.
int Run(const RunOptions& options);
// The game's clocks read `at` from now on and run on with real time, until the engine is reset.
void SetGameClock(std::chrono::sys_time<std::chrono::microseconds> at);

std::filesystem::path DefaultSaveDir();
std::filesystem::path DefaultContentDir();

}  // namespace Korvane::App
