/*
 * Passes the process arguments to Main and returns its exit code.
 */
#include "app/cli.h"

int main(int argc, char** argv) { return Korvane::App::Main(argc, argv); }
