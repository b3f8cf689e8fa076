#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "app/verbs.h"
#include "platform/core/engine.h"

namespace Korvane::App {

int Main(int argc, char** argv, const std::function<void(CLI::App&, VerbAction&)>& moreVerbs) {
    CLI::App app{"korvane: the game, headless, on its content"};
    app.require_subcommand(1);
    VerbAction action;
    AddRunCommand(app, action);
    AddValidateCommand(app, action);
    AddTablesCommand(app, action);
    AddSaveCommand(app, action);
    AddTypesCommand(app, action);
    if (moreVerbs) moreVerbs(app, action);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; every other parse failure is an option the verb can't use (exit 2).
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!action) return 0;
    // The last line of defence: whatever a verb failed to handle ends it with a message, never a terminate.
    try {
        return action();
    } catch (const std::exception& e) {
        std::cerr << "[korvane] internal error, stopped: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "[korvane] internal error, stopped" << std::endl;
    }
    if (Platform::Engine::Exists()) Platform::Engine::Shutdown();
    return 3;
}

}  // namespace Korvane::App
