// The one door through which contact notices reach behaviours' protected hooks.
#pragma once

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {

class ContactDispatch final {
public:
    ContactDispatch() = delete;
    static void TriggerEnter(Behaviour& receiver, Collider& other) { receiver.OnTriggerEnter(other); }
    static void TriggerExit(Behaviour& receiver, Collider& other) { receiver.OnTriggerExit(other); }
    static void CollisionEnter(Behaviour& receiver, const Collision& c) { receiver.OnCollisionEnter(c); }
    static void CollisionExit(Behaviour& receiver, const Collision& c) { receiver.OnCollisionExit(c); }
};

}  // namespace Korvane::Platform
