#include <CLI/CLI.hpp>

#include "app/verbs.h"

namespace Korvane::App {

// Filled in by the content and save tools.
void AddTablesCommand(CLI::App& /*app*/, VerbAction& /*action*/) {}

}  // namespace Korvane::App
