// Content names of the motor components.
#include "platform/motor/character_motor.h"
#include "platform/motor/distance_lod.h"
#include "platform/motor/leaning_animator.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT(CharacterMotor, Behaviour);
KORVANE_REGISTER_COMPONENT(LeaningAnimator, Behaviour);
KORVANE_REGISTER_COMPONENT(DistanceLOD, Behaviour);

}  // namespace Korvane::Platform
