// The motor's mode vocabularies. State-machine content stores these as numbers, so the numbers are fixed.
#pragma once

#include "platform/reflect/enum_table.h"

namespace Korvane::Platform {

// Swimming and Flying exist for their numbers only: the motor does not simulate them.
#define KORVANE_MOVEMENT_MODES(X) \
    X(None, 0) X(Walking, 1) X(Falling, 2) X(Swimming, 3) X(Flying, 4) X(Custom, 5)
KORVANE_ENUM(MovementMode, int, KORVANE_MOVEMENT_MODES)

// OrientWithRootMotion exists for its number only (there is no root motion).
#define KORVANE_ROTATION_MODES(X) \
    X(None, 0)                    \
    X(OrientToMovement, 1) X(OrientToCameraViewDirection, 2) X(OrientWithRootMotion, 3) X(Custom, 4)
KORVANE_ENUM(RotationMode, int, KORVANE_ROTATION_MODES)

}  // namespace Korvane::Platform
