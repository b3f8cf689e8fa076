// A ladder: a character entering its trigger climbs from the start point to the end point, facing the start
// point's forward axis. Wire the trigger's enter event to StartClimb.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class Collider;
class Transform;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters::Other {

class Ladder final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<Ladder>& type);

    // A dead character is ignored (the controller refuses a corpse): it stays where it lies.
    void StartClimb(Platform::Collider* other);

    Platform::Ref<Platform::Transform> _startPoint;
    Platform::Ref<Platform::Transform> _endPoint;
};

}  // namespace Korvane::Scripts::Characters::Other
