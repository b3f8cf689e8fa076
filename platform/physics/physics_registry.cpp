// Content names of the physics components.
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

// Registers the collider classes and the rigid body as components, each paired with its base: the
// shaped colliders under Collider, Collider and Rigidbody under Behaviour.
KORVANE_REGISTER_COMPONENT(Collider, Behaviour);
KORVANE_REGISTER_COMPONENT(BoxCollider, Collider);
KORVANE_REGISTER_COMPONENT(SphereCollider, Collider);
KORVANE_REGISTER_COMPONENT(CapsuleCollider, Collider);
KORVANE_REGISTER_COMPONENT(MeshCollider, Collider);
KORVANE_REGISTER_COMPONENT(Rigidbody, Behaviour);

}  // namespace Korvane::Platform
