// The states of one keyed run; their names appear in log texts.
#pragma once

#include "platform/reflect/enum_table.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

#define KORVANE_ROUTINE_STATES(X) X(Ready, 0) X(Running, 1) X(Paused, 2) X(Finished, 3)
KORVANE_ENUM(RoutineState, int, KORVANE_ROUTINE_STATES)

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
