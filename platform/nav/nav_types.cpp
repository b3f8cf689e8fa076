// Content names of the navigation components.
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT(NavMeshSurface, Behaviour);
KORVANE_REGISTER_COMPONENT(NavMeshAgent, Behaviour);

}  // namespace Korvane::Platform
