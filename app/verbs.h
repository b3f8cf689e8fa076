// Each verb of the command line adds its subcommand here and, when parsed, sets the action to run.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace Korvane::App {

using VerbAction = std::function<int()>;

void AddRunCommand(CLI::App& app, VerbAction& action);
void AddValidateCommand(CLI::App& app, VerbAction& action);
void AddTablesCommand(CLI::App& app, VerbAction& action);
void AddSaveCommand(CLI::App& app, VerbAction& action);
void AddTypesCommand(CLI::App& app, VerbAction& action);

}  // namespace Korvane::App
