/*
 * Forces the death of character controllers that enter a trigger volume. An entering object must
 * pass the tag check and the side filter and own a controller; then one push vector is chosen, the
 * damage call is made and the kill event is raised with that controller.
 */
#include "world/interactive/kill_trigger.h"

#include "characters/main_character_controller.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "toolkit/tags/tag_extensions.h"
#include "world/interactive/interactive_tags.h"

namespace Korvane::Scripts::World {

using HelpfulScripts::Tags::TagExtensions;
using Platform::Vector3;

void KillTrigger::Reflect(Platform::TypeBuilder<KillTrigger>& type) {
    type.Field("_withBlood", &KillTrigger::_withBlood)
        .Field("_withGore", &KillTrigger::_withGore)
        .Field("_pushInOppositeDirection", &KillTrigger::_pushInOppositeDirection)
        .Field("_force", &KillTrigger::_force)
        .Field("_customForceVector", &KillTrigger::_customForceVector)
        .Field("_forceVector", &KillTrigger::_forceVector)
        .Field("_killOnlyAllies", &KillTrigger::_killOnlyAllies)
        .Field("_killOnlyEnemies", &KillTrigger::_killOnlyEnemies)
        .Field("_onKillCharacter", &KillTrigger::_onKillCharacter);
}
KORVANE_REGISTER_COMPONENT(KillTrigger, Platform::Behaviour);

// With both flags set either side passes, but an object with neither side tag is refused; with no
// flag set the side tags are not looked at.
bool KillTrigger::PassesSideFilter(const Platform::SceneObject& object) const {
    if (!_killOnlyAllies && !_killOnlyEnemies) return true;
    return (_killOnlyAllies && TagExtensions::HasTag(&object, kAlliesTag)) ||
           (_killOnlyEnemies && TagExtensions::HasTag(&object, kEnemiesTag));
}

void KillTrigger::OnTriggerEnter(Platform::Collider& other) {
    Platform::SceneObject& object = other.sceneObject();
    if (!TagExtensions::HasTag(&object, kCharacterTag) || !PassesSideFilter(object)) return;
    // A tagged collider without a controller on its object (a hit box) is no character to kill.
    auto* character = object.GetComponent<Characters::MainCharacterController>();
    if (character == nullptr) return;
    Vector3 force(0.f);
    // Pushing away from the trigger's origin takes precedence over the custom vector. With the
    // trigger at the origin, the character at (0, 0, 4) and a force of 5, the push is (0, 0, 5).
    // With neither flag it stays zero.
    if (_pushInOppositeDirection)
        force = Platform::SafeNormalize(character->transform().position() - transform().position()) * _force;
    else if (_customForceVector)
        force = _forceVector;
    // The damage is zero, so the death rests on the last argument alone.
    character->TakeDamage(0.f, force, _withBlood, _withGore, false, true);
    // Raised after the damage call without looking at its outcome.
    _onKillCharacter.Invoke(character);
}

}  // namespace Korvane::Scripts::World
