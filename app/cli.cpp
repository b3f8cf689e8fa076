#include "app/cli.h"

#include <CLI/CLI.hpp>

#include "app/run.h"

namespace Korvane::App {

int Main(int argc, char** argv) {
    CLI::App app{"korvane: the game, headless, on its content"};
    app.require_subcommand(1);

    RunOptions run;
    std::string saveDir, contentDir, traceFile, inputFile;
    int frames = 0;
    double seconds = 0;
    CLI::App* runCommand = app.add_subcommand("run", "Boot the start scene and step frames on a fixed 1/60 s clock");
    auto* framesOption = runCommand->add_option("--frames", frames, "Number of frames to run")->check(CLI::NonNegativeNumber);
    auto* secondsOption =
        runCommand->add_option("--seconds", seconds, "Seconds of game clock to run")->check(CLI::NonNegativeNumber);
    framesOption->excludes(secondsOption);
    runCommand->add_option("--save-dir", saveDir, "Save folder (default: the user's data folder)");
    runCommand->add_option("--content", contentDir, "Content folder (default: ./content)");
    runCommand->add_option("--trace", traceFile, "Write the run as JSON lines to this file");
    runCommand->add_option("--input", inputFile, "Scripted input, JSON lines");
    runCommand->add_flag("--quiet", run.quiet, "No engine log on the console");

    CLI11_PARSE(app, argc, argv);

    if (runCommand->parsed()) {
        if (*framesOption) run.frames = frames;
        if (*secondsOption) run.seconds = seconds;
        run.saveDir = saveDir;
        run.contentDir = contentDir.empty() ? DefaultContentDir() : std::filesystem::path(contentDir);
        run.traceFile = traceFile;
        run.inputFile = inputFile;
        return Run(run);
    }
    return 0;
}

}  // namespace Korvane::App
