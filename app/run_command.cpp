/*
 * Registers the `run` subcommand and turns its option texts into a RunOptions for Run. Parsing the
 * command line starts nothing: CLI11 fills the shared Args and the callback stores a closure in
 * the caller's `action`. Calling that closure converts the numbers and the time, and either prints
 * the first problem and returns 2 or hands back the result of Run. The helpers above it only
 * accept a text that converts as a whole, and quote a refused one shortened.
 */
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <string>

#include "app/run.h"
#include "app/verbs.h"

namespace Korvane::App {

namespace {

// Numbers are read here rather than by the option parser: its range checks print the whole range of a double
// (hundreds of digits) and end with codes of their own, where a run promises exit 2 and a line naming the option.
template <class I>
bool ParseWhole(const std::string& text, I& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// The option's text as typed, trimmed to a line: a pasted megabyte must not flood the message.
std::string Shown(const std::string& text) {
    std::string out;
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative
    // there, compare below 0x20 and turn into "?".
    for (const char c : text.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    return text.size() > 40 ? out + "..." : out;
}

std::string WholeProblem(const char* option, const std::string& text, std::uint64_t max) {
    return fmt::format("{}: \"{}\" is not a whole number from 0 to {}", option, Shown(text), max);
}

// "2027-01-03T17:00:00Z": a date and a time of day in UTC, the "Z" optional, a space allowed for the "T".
bool ParseUtc(const std::string& text, std::chrono::sys_time<std::chrono::microseconds>& out) {
    // The length is settled first, as the fixed positions indexed below rely on it; text[19] is
    // read only when there are 20 characters.
    if (text.size() != 19 && !(text.size() == 20 && text[19] == 'Z')) return false;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The digits-only test refuses a sign that ParseWhole lets through for an int: in
    // "2027-01--5T00:00:00" the day field is "-5", which parses as a number.
    const auto field = [&](std::size_t at, std::size_t length, int& value) {
        const std::string part = text.substr(at, length);
        return ParseWhole(part, value) && part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!field(0, 4, y) || !field(5, 2, mo) || !field(8, 2, d) || !field(11, 2, h) || !field(14, 2, mi) ||
        !field(17, 2, s))
        return false;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                           std::chrono::day{static_cast<unsigned>(d)}};
    // ok() refuses dates missing from the calendar, such as month 13 or 2027-02-29. A leap second
    // written as :60 is refused as well. `out` is written only once everything has passed.
    if (y < 1970 || !date.ok() || h > 23 || mi > 59 || s > 59) return false;
    out = std::chrono::sys_days{date} + std::chrono::hours{h} + std::chrono::minutes{mi} + std::chrono::seconds{s};
    return true;
}

}  // namespace

void AddRunCommand(CLI::App& app, VerbAction& action) {
    struct Args {
        std::string frames, seconds, randomInputSeed, seed, liveEvery;
        std::string saveDir, contentDir, traceFile, inputFile, ads, now;
        bool quiet = false;
    };
    // Shared ownership keeps the strings alive after this function returns: CLI11 writes into them
    // during parsing, and the stored action reads them later still.
    auto args = std::make_shared<Args>();
    CLI::App* cmd = app.add_subcommand("run", "Boot the start scene and step frames on a fixed 1/60 s clock");
    auto* frames = cmd->add_option("--frames", args->frames, "Number of frames to run");
    auto* seconds = cmd->add_option("--seconds", args->seconds, "Seconds of game clock to run");
    frames->excludes(seconds);
    cmd->add_option("--save-dir", args->saveDir, "Save folder (default: the user's data folder)");
    cmd->add_option("--content", args->contentDir, "Content folder (default: ./content)");
    cmd->add_option("--trace", args->traceFile, "Write the run as JSON lines to this file");
    auto* input = cmd->add_option("--input", args->inputFile, "Scripted input, JSON lines");
    auto* randomInput = cmd->add_option("--random-input", args->randomInputSeed,
                                        "Seeded random sticks, fire, abilities and taps; a seed replays a run");
    // Random play cannot be combined with a script or with --seed, while --seed together with
    // --input is allowed.
    randomInput->excludes(input);
    auto* seed = cmd->add_option("--seed", args->seed, "Seed the game's random stream, so a scripted run replays");
    seed->excludes(randomInput);
    auto* liveEvery = cmd->add_option("--live-every", args->liveEvery, "Report the live objects every N frames");
    cmd->add_option("--ads", args->ads, "Answer every advertisement with this outcome")
        ->check(CLI::IsMember({"watched", "skipped", "none"}));
    auto* now = cmd->add_option("--now", args->now,
                                "The UTC time the game's clocks start at, e.g. 2027-01-03T17:00:00Z (default: the real clock)");
    cmd->add_flag("--quiet", args->quiet, "No engine log on the console");
    // `action` is captured by reference, so the caller's object must still exist when the command
    // line is parsed.
    cmd->callback([&action, args, frames, seconds, randomInput, seed, liveEvery, now] {
        // Whether each option was given is copied into the action as a plain bool, so running it
        // needs no pointer into the CLI11 objects.
        action = [args, framesSet = static_cast<bool>(*frames), secondsSet = static_cast<bool>(*seconds),
                  randomSet = static_cast<bool>(*randomInput), seedSet = static_cast<bool>(*seed),
                  liveSet = static_cast<bool>(*liveEvery), nowSet = static_cast<bool>(*now)] {
            RunOptions run;
            std::string problem;
            constexpr int kMaxInt = std::numeric_limits<int>::max();
            constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();
            int number = 0;
            std::uint64_t seedValue = 0;
            if (framesSet) {
                // The sign check is needed because -5 parses as an int; 2147483648 already fails
                // in ParseWhole where int has 32 bits.
                if (ParseWhole(args->frames, number) && number >= 0)
                    run.frames = number;
                else
                    problem = WholeProblem("--frames", args->frames, kMaxInt);
            }
            // From here on each step is skipped once a problem is set, so only the first bad
            // option is reported.
            if (secondsSet && problem.empty()) {
                // The range check (finite, not below 0, within the frame counter) is the run's own.
                char* end = nullptr;
                const double value = std::strtod(args->seconds.c_str(), &end);
                // An empty text needs its own test: strtod then leaves `end` at the start, which
                // is also the end of the text. "1.5s" is refused because `end` stops at the "s".
                if (args->seconds.empty() || end != args->seconds.c_str() + args->seconds.size())
                    problem = fmt::format("--seconds: \"{}\" is not a number", Shown(args->seconds));
                else
                    run.seconds = value;
            }
            if (randomSet && problem.empty()) {
                // No sign check here: for an unsigned type from_chars does not accept a minus.
                if (ParseWhole(args->randomInputSeed, seedValue))
                    run.randomInputSeed = seedValue;
                else
                    problem = WholeProblem("--random-input", args->randomInputSeed, kMaxSeed);
            }
            if (seedSet && problem.empty()) {
                if (ParseWhole(args->seed, seedValue))
                    run.seed = seedValue;
                else
                    problem = WholeProblem("--seed", args->seed, kMaxSeed);
            }
            if (liveSet && problem.empty()) {
                if (ParseWhole(args->liveEvery, number) && number >= 0)
                    run.liveEvery = number;
                else
                    problem = WholeProblem("--live-every", args->liveEvery, kMaxInt);
            }
            if (nowSet && problem.empty()) {
                std::chrono::sys_time<std::chrono::microseconds> at{};
                if (ParseUtc(args->now, at))
                    run.now = at;
                else
                    problem = fmt::format("--now: \"{}\" is not a UTC time like 2027-01-03T17:00:00Z", Shown(args->now));
            }
            if (!problem.empty()) {
                std::cerr << "[run] " << problem << std::endl;
                return 2;
            }
            run.saveDir = args->saveDir;
            // Only the content folder gets its default here; an empty save, trace or input path is
            // passed on to Run as empty.
            run.contentDir = args->contentDir.empty() ? DefaultContentDir() : std::filesystem::path(args->contentDir);
            run.traceFile = args->traceFile;
            run.inputFile = args->inputFile;
            run.quiet = args->quiet;
            run.ads = args->ads;
            return Run(run);
        };
    });
}

}  // namespace Korvane::App
