/*
 * Declares the options of the run subcommand and turns the parsed values into RunOptions. Parsing
 * does not start the run: the callback stores a closure in the caller's action, and Main calls it
 * once parsing is over.
 */
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>

#include "app/run.h"
#include "app/verbs.h"

namespace Korvane::App {

void AddRunCommand(CLI::App& app, VerbAction& action) {
    struct Args {
        int frames = 0;
        double seconds = 0;
        std::string saveDir, contentDir, traceFile, inputFile, ads;
        std::uint64_t randomInputSeed = 0;
        std::uint64_t seed = 0;
        int liveEvery = 0;
        bool quiet = false;
    };
    // The options write into these fields during parsing, after this function has returned, so the
    // callback and the action share ownership of the struct.
    auto args = std::make_shared<Args>();
    CLI::App* cmd = app.add_subcommand("run", "Boot the start scene and step frames on a fixed 1/60 s clock");
    auto* frames = cmd->add_option("--frames", args->frames, "Number of frames to run")->check(CLI::NonNegativeNumber);
    auto* seconds =
        cmd->add_option("--seconds", args->seconds, "Seconds of game clock to run")->check(CLI::NonNegativeNumber);
    frames->excludes(seconds);
    cmd->add_option("--save-dir", args->saveDir, "Save folder (default: the user's data folder)");
    cmd->add_option("--content", args->contentDir, "Content folder (default: ./content)");
    cmd->add_option("--trace", args->traceFile, "Write the run as JSON lines to this file");
    auto* input = cmd->add_option("--input", args->inputFile, "Scripted input, JSON lines");
    auto* randomInput = cmd->add_option("--random-input", args->randomInputSeed,
                                        "Seeded random sticks, fire, abilities and taps; a seed replays a run")
                            ->check(CLI::NonNegativeNumber);
    randomInput->excludes(input);
    auto* seed = cmd->add_option("--seed", args->seed, "Seed the game's random stream, so a scripted run replays")
                     ->check(CLI::NonNegativeNumber);
    // --seed still goes with --input, which is how a scripted run gets a fixed random stream.
    seed->excludes(randomInput);
    cmd->add_option("--live-every", args->liveEvery, "Report the live objects every N frames")
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--ads", args->ads, "Answer every advertisement with this outcome")
        ->check(CLI::IsMember({"watched", "skipped", "none"}));
    cmd->add_flag("--quiet", args->quiet, "No engine log on the console");
    // An option converts to true when it was given, which is known only once parsing is done. The
    // answers are copied as bools, so the action needs no CLI objects. `action` is held by
    // reference and must outlive the parse.
    cmd->callback([&action, args, frames, seconds, randomInput, seed] {
        action = [args, framesSet = static_cast<bool>(*frames), secondsSet = static_cast<bool>(*seconds),
                  randomSet = static_cast<bool>(*randomInput), seedSet = static_cast<bool>(*seed)] {
            RunOptions run;
            // Set only when given, because the default 0 is also a valid value: --frames 0 steps
            // no frame, while leaving it out lets Run fall back to 60.
            if (framesSet) run.frames = args->frames;
            if (secondsSet) run.seconds = args->seconds;
            run.saveDir = args->saveDir;
            // The content default is filled in here; an empty saveDir is passed on and resolved by
            // Run.
            run.contentDir = args->contentDir.empty() ? DefaultContentDir() : std::filesystem::path(args->contentDir);
            run.traceFile = args->traceFile;
            run.inputFile = args->inputFile;
            if (randomSet) run.randomInputSeed = args->randomInputSeed;
            if (seedSet) run.seed = args->seed;
            run.liveEvery = args->liveEvery;
            run.quiet = args->quiet;
            run.ads = args->ads;
            return Run(run);
        };
    });
}

}  // namespace Korvane::App
