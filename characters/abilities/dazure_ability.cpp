/*
 * Carries one use through a chain of callbacks: UseAbility throws the hero upward and puts a block
 * in the hand, a delayed call starts the placing clip, that clip's event spawns the real block,
 * and the clip's end clears up. The steps share the saved spawn position, the held block and the
 * unbinder of the clip event, so a new use has to replace what an earlier one left.
 */
#include "characters/abilities/dazure_ability.h"

#include "characters/abilities/ability_routes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/core/instantiate.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Vector3;

void DazureAbility::Reflect(Platform::TypeBuilder<DazureAbility>& type) {
    type.Field("_jumpForce", &DazureAbility::_jumpForce)
        .Field("_grassBlockTemplate", &DazureAbility::_grassBlockTemplate)
        .Field("_grassBlockSpawnableTemplate", &DazureAbility::_grassBlockSpawnableTemplate)
        .Field("_obstacleLayers", &DazureAbility::_obstacleLayers)
        .Field("_blockSpawnAnimation", &DazureAbility::_blockSpawnAnimation)
        .Field("_spawnAnimationEventName", &DazureAbility::_spawnAnimationEventName);
}
KORVANE_REGISTER_COMPONENT(DazureAbility, CharacterAbility);

// Sweeps a box by 0.1 from the hero and answers false at the first collider that does not belong
// to the hero. It reads the owner without a check, so the caller tests for null first.
bool DazureAbility::HasRoom() {
    const MainCharacterController* owner = Owner();
    _hits = {};
    const int count = Platform::Physics::BoxCastNonAlloc(
        owner->GetPosition(), Vector3(1.f), Platform::SafeNormalize(Vector3(1.f)), _hits, owner->GetRotation(), 0.1f,
        _obstacleLayers, Platform::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
        const Platform::Collider* collider = _hits[static_cast<std::size_t>(i)].collider.Get();
        if (collider != nullptr && !AbilityRoutes::BelongsTo(collider->sceneObject(), owner->sceneObject()))
            return false;
    }
    return true;
}

void DazureAbility::UseAbility() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr || !HasRoom()) return;
    CharacterAbility::UseAbility();
    // Saved before the jump: a use at (3, 0, 5) puts the block at (3, 0, 5), however far the hero
    // has risen by the clip event.
    _spawnPosition = owner->GetPosition();
    // Clears leftover run or fall speed, so the impulse starts from rest.
    owner->SetVelocity(Vector3(0.f));
    owner->SetMovementValues(true, false);
    owner->PauseGroundConstraint(0.1f);
    owner->AddForce(Platform::kVectorUp * _jumpForce, Platform::ForceMode::Impulse);
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    DestroyHeld(_blockInHand);
    _blockInHand = Spawn(_grassBlockTemplate, Holder());
    After(0.15f, [this] { StartPlacing(); });
}

void DazureAbility::StartPlacing() {
    if (Owner() == nullptr) return;
    // Without this a second use could leave two bindings, and one event would place two blocks.
    if (_unbindSpawn) _unbindSpawn();
    _unbindSpawn = BindClipEvent(_blockSpawnAnimation, 0, _spawnAnimationEventName, [this] { SpawnBlock(); });
    PlayWithEnd(_blockSpawnAnimation, 0.f, {}, 0, true, true, &DazureAbility::OnSpawnAnimationEnd);
}

void DazureAbility::SpawnBlock() {
    PlayAbilitySound();
    if (const Platform::SceneObject* block = _grassBlockSpawnableTemplate.Get())
        Platform::Instantiate(*block, _spawnPosition, Platform::QuaternionIdentity())->SetActive(true);
    ReleaseLock();
}

void DazureAbility::OnSpawnAnimationEnd() {
    MainCharacterController* owner = Owner();
    // Cut by a knock-down, the get-up restores; cut by another ability while walking, nothing else would.
    if (owner != nullptr && (ClipPlays(_blockSpawnAnimation, 0) || OwnerWalks())) {
        if (MotorClipMonitor* monitor = Monitor()) {
            // If another ability's clip has taken over, a reset here would cut it.
            if (ClipPlays(_blockSpawnAnimation, 0)) monitor->ResetLocomotionAnimation();
        }
        owner->SetMovementValues(false, false);
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
    }
    if (_unbindSpawn) _unbindSpawn();
    _unbindSpawn = {};
    DestroyHeld(_blockInHand);
    // On a full run SpawnBlock has released already; if the clip was cut before its event, this is
    // the release that counts.
    ReleaseLock();
}

}  // namespace Korvane::Scripts::Characters::Abilities
