/*
 * Registers Text3D under Behaviour; its members are defined inline.
 */
#include "platform/render/text_3d.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT(Text3D, Behaviour);

}  // namespace Korvane::Platform
