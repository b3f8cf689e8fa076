#include "app/cli.h"

#include <CLI/CLI.hpp>

#include "app/verbs.h"

namespace Korvane::App {

int Main(int argc, char** argv) {
    CLI::App app{"korvane: the game, headless, on its content"};
    app.require_subcommand(1);
    VerbAction action;
    AddRunCommand(app, action);
    AddValidateCommand(app, action);
    AddTablesCommand(app, action);
    AddSaveCommand(app, action);
    AddTypesCommand(app, action);
    CLI11_PARSE(app, argc, argv);
    return action ? action() : 0;
}

}  // namespace Korvane::App
