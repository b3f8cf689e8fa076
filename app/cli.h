// The korvane command line: run, and the content and save tools that later verbs add.
#pragma once

#include "app/verbs.h"

namespace Korvane::App {

// `moreVerbs` (tests) adds subcommands beside the game's own, to drive what no real verb can reach.
int Main(int argc, char** argv, const std::function<void(CLI::App&, VerbAction&)>& moreVerbs = {});

}  // namespace Korvane::App
