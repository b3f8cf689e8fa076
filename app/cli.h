// The korvane command line: run, and the content and save tools that later verbs add.
#pragma once

namespace Korvane::App {

int Main(int argc, char** argv);

}  // namespace Korvane::App
