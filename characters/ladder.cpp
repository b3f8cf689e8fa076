/*
 * Turns a collider handed to StartClimb into a climb: it finds the controller on that collider and
 * passes on where to climb and which way to face. Moving the body is the controller's work.
 */
#include "characters/ladder.h"

#include "characters/main_character_controller.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace Korvane::Scripts::Characters::Other {

void Ladder::Reflect(Platform::TypeBuilder<Ladder>& type) {
    type.Field("_startPoint", &Ladder::_startPoint)
        .Field("_endPoint", &Ladder::_endPoint)
        .Method("StartClimb", &Ladder::StartClimb);
}
KORVANE_REGISTER_COMPONENT(Ladder, Platform::Behaviour);

void Ladder::StartClimb(Platform::Collider* other) {
    if (other == nullptr) return;
    MainCharacterController* character = other->GetComponent<MainCharacterController>();
    const Platform::Transform* start = _startPoint.Get();
    const Platform::Transform* end = _endPoint.Get();
    if (character == nullptr || start == nullptr || end == nullptr) return;
    // Positions are passed as they stand now; a ladder moved later isn't followed.
    character->StartLadderClimb(start->position(), end->position(), start->forward());
}

}  // namespace Korvane::Scripts::Characters::Other
