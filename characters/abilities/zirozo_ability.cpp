/*
 * Throws a spawned object at the visible character closest to the hero's line of sight. UseAbility
 * picks the target, turns the hero and puts the object in the hand; the clip's event calls Throw,
 * which detaches it and starts two tweens plus the HitTest routine. The flight finishes in
 * OnThrowEnd, reached either from HitTest on a strike or from the move tween on arrival, and
 * physics takes over from there. _caseTransform and _thrown record whether an object is still in
 * the hand, which decides who may destroy it.
 */
#include "characters/abilities/zirozo_ability.h"

#include <limits>

#include "characters/abilities/ability_routes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_input_character.h"
#include "characters/motor_inventory_equipment.h"
#include "characters/trigger_characters_container.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/render/effects.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Ref;
using Platform::Vector3;
using TagExtensions = HelpfulScripts::Tags::TagExtensions;

void ZirozoAbility::Reflect(Platform::TypeBuilder<ZirozoAbility>& type) {
    type.Field("_template", &ZirozoAbility::_template)
        .Field("_damage", &ZirozoAbility::_damage)
        .Field("_moveSpeed", &ZirozoAbility::_moveSpeed)
        .Field("_rotateTime", &ZirozoAbility::_rotateTime)
        .Field("_sphereCastRadius", &ZirozoAbility::_sphereCastRadius)
        .Field("_pushForce", &ZirozoAbility::_pushForce)
        .Field("_targetLayers", &ZirozoAbility::_targetLayers)
        .Field("_wallLayers", &ZirozoAbility::_wallLayers)
        .Field("_damageEffect", &ZirozoAbility::_damageEffect)
        .Field("_throwAnimation", &ZirozoAbility::_throwAnimation)
        .Field("_animationCallbackName", &ZirozoAbility::_animationCallbackName);
}
KORVANE_REGISTER_COMPONENT(ZirozoAbility, CharacterAbility);

void ZirozoAbility::InitializeAbility(MainCharacterController* owner, int slot) {
    CharacterAbility::InitializeAbility(owner, slot);
    // Without an owner or its input component the container stays unset; GetVisibleCharacters then
    // returns false and UseAbility does nothing.
    if (owner == nullptr) return;
    if (const auto* input = owner->GetComponent<MotorInputCharacter>())
        _triggerCharactersContainer = input->TriggerCollidersContainer();
}

Platform::SceneObject* ZirozoAbility::Case() const {
    return _caseTransform ? &_caseTransform->sceneObject() : nullptr;
}

// Refills the caller's list with the living characters from the trigger zone that no wall hides,
// and returns whether there is at least one. The pointers are meant for immediate use: UseAbility
// keeps just the chosen one, in members.
bool ZirozoAbility::GetVisibleCharacters(std::vector<MainCharacterController*>& visible) {
    visible.clear();
    TriggerCharactersContainer* zone = _triggerCharactersContainer.Get();
    const MainCharacterController* owner = Owner();
    if (zone == nullptr || owner == nullptr) return false;
    const Vector3 origin = owner->GetPosition() + Platform::kVectorUp;
    for (int i = 0; i < zone->GetTriggerObjectsCount(); ++i) {
        MainCharacterController* character = nullptr;
        try {
            character = &zone->GetTriggerObject(i);
        } catch (const std::out_of_range&) {
            continue;  // a destroyed entry
        }
        // The hero may stand in its own zone and must not become its own target.
        if (character == owner || character->Health() <= 0) continue;
        const Vector3 direction =
            Platform::SafeNormalize(character->GetPosition() - transform().position() + Platform::kVectorUp);
        // Only as far as the character: what stands behind it hides nothing.
        const float reach =
            Platform::Mathf::Max(0.f, Platform::Distance(character->GetPosition(), owner->GetPosition()) - _sphereCastRadius);
        _wallHits = {};
        const int count = Platform::Physics::SphereCastNonAlloc(origin, _sphereCastRadius, direction, _wallHits, reach,
                                                                _wallLayers, Platform::QueryTriggerInteraction::Ignore);
        bool hidden = false;
        // One foreign collider is enough to hide the character, so the search stops there.
        // Colliders of the character itself or of the hero do not count as cover.
        for (int h = 0; h < count && !hidden; ++h) {
            const Platform::Collider* collider = _wallHits[static_cast<std::size_t>(h)].collider.Get();
            hidden = collider != nullptr &&
                     !AbilityRoutes::BelongsTo(collider->sceneObject(), character->sceneObject()) &&
                     !AbilityRoutes::BelongsTo(collider->sceneObject(), owner->sceneObject());
        }
        if (!hidden) visible.push_back(character);
    }
    return !visible.empty();
}

void ZirozoAbility::UseAbility() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    std::vector<MainCharacterController*> visible;
    // Leaves before the base call, so a use without a visible target starts no clip and changes
    // nothing on the hero.
    if (!GetVisibleCharacters(visible)) return;
    CharacterAbility::UseAbility();
    owner->SetMovementValues(true, false);
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    // An object still in the hand from an interrupted use is removed before its reference is
    // overwritten. One already thrown is left to finish its flight.
    if (Platform::SceneObject* held = Case(); held != nullptr && !_thrown) Platform::Object::Destroy(held);
    Platform::SceneObject* thrown = Spawn(_template, Holder());
    // A failed spawn leaves this empty; the clip still plays, and Throw then returns without doing
    // anything.
    _caseTransform = thrown != nullptr ? &thrown->transform() : nullptr;
    _thrown = false;

    const Vector3 facing = Platform::SafeNormalize(transform().forward());
    MainCharacterController* best = nullptr;
    // Starting at infinity lets the first finite angle win, so with a non-empty list best is set
    // before it is used below.
    float bestAngle = std::numeric_limits<float>::infinity();
    Vector3 bestDirection(0.f);
    for (MainCharacterController* character : visible) {
        const Vector3 direction = Platform::SafeNormalize(character->GetPosition() - owner->GetPosition());
        const float angle = Platform::Angle(facing, direction);
        // The strict comparison keeps the earlier character on a tie: for 40, 15 and 15 degrees
        // the second one is chosen.
        if (angle < bestAngle) {
            bestAngle = angle;
            best = character;
            bestDirection = direction;
        }
    }
    _target = best;
    _targetTransform = &best->transform();
    // Kept as the goal for Throw in case the target is gone by the time the clip's event comes.
    _targetPositionAtUse = best->GetPosition();
    // Flattened without being normalized again: (0.6, 0.8, 0) becomes (0.6, 0, 0), so a target far
    // above or below also yields a weaker push later.
    _vectorDirectionToEnemy = Vector3(bestDirection.x, 0.f, bestDirection.z);
    // A target straight above or below leaves almost no horizontal direction to look along, so the
    // hero keeps its rotation.
    if (Platform::SqrMagnitude(_vectorDirectionToEnemy) > 1e-8f)
        owner->SetRotation(Platform::LookRotation(_vectorDirectionToEnemy, Platform::kVectorUp));

    // An old binding would call Throw a second time for the same event.
    if (_unbindThrow) _unbindThrow();
    _unbindThrow = BindClipEvent(_throwAnimation, 0, _animationCallbackName, [this] { Throw(); });
    PlayWithEnd(_throwAnimation, 0.1f, {}, 0, true, false, &ZirozoAbility::OnThrowAnimationEnd);
}

void ZirozoAbility::Throw() {
    Platform::SceneObject* thrown = Case();
    // A repeated event finds _thrown set and is ignored, so one object is never given two sets of
    // tweens.
    if (thrown == nullptr || _thrown) return;
    // From here on neither the clip's end nor the next use may destroy the object.
    _thrown = true;
    PlayAbilitySound();
    Platform::Transform& t = thrown->transform();
    const Platform::Transform* holder = Holder();
    // Once free of the hand, the object no longer follows the hero's movement while the tween
    // carries it.
    t.SetParent(nullptr);
    if (holder != nullptr) t.SetPosition(holder->position());
    // Both tweens share the object's own id, so OnThrowEnd can stop them with one call and leave
    // other thrown objects flying.
    const Platform::TweenId id{thrown->GetInstanceID()};
    // One backward turn about the x axis per _rotateTime, repeated without end: 0.5 gives two
    // turns a second until the tween is killed.
    Platform::Tw::LocalRotate(&t, Vector3(-360.f, 0.f, 0.f), _rotateTime, Platform::RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Platform::Ease::Linear)
        .SetLoops(-1, Platform::LoopType::Incremental)
        .SetId(id);
    // The target's last known position: where it is now, or where it was at the use once it is gone.
    const Vector3 goal = (_targetTransform ? _targetTransform->position() : _targetPositionAtUse) +
                         Platform::kVectorUp * 1.5f;
    // Direction, speed and effect are copied for the callback, which does not capture the ability.
    // The object can thus finish its flight properly after the ability is gone.
    const Vector3 direction = _vectorDirectionToEnemy;
    const float speed = _moveSpeed;
    Platform::FeedbackPlayer* effect = _damageEffect.Get();
    const Ref<Platform::FeedbackPlayer> effectRef(effect);
    // Speed-based, so the third argument is a speed and not a duration: 15 units at speed 10 take
    // 1.5 s. The goal is fixed now, and a target that moves on afterwards is not followed.
    Platform::Tw::Move(&t, goal, speed)
        .SetSpeedBased()
        .SetEase(Platform::Ease::Linear)
        .SetId(id)
        .OnComplete([thrownRef = Ref<Platform::SceneObject>(thrown), direction, speed, effectRef] {
            if (Platform::SceneObject* c = thrownRef.Get()) OnThrowEnd(*c, false, direction, speed, effectRef.Get());
        });
    StartCoroutine(HitTest(Ref<ZirozoAbility>(this), Ref<Platform::SceneObject>(thrown)));
}

// Looks for a struck body once per frame, beginning one frame after the throw. Both references are
// resolved after each wait, since the ability or the object may vanish in between.
Platform::Routine ZirozoAbility::HitTest(Ref<ZirozoAbility> self, Ref<Platform::SceneObject> thrown) {
    while (true) {
        co_await Platform::NextFrame{};
        ZirozoAbility* zirozo = self.Get();
        Platform::SceneObject* c = thrown.Get();
        if (zirozo == nullptr || c == nullptr || c->IsDestroyRequested()) co_return;
        // Nearest reads the whole array and not just the returned count, so last frame's hits have
        // to be cleared.
        zirozo->_hits = {};
        // A sweep of just 0.1 in a fixed diagonal direction serves as a touch test around the
        // object; its flight direction plays no part.
        const int count = Platform::Physics::SphereCastNonAlloc(
            c->transform().position(), zirozo->_sphereCastRadius, Platform::SafeNormalize(Vector3(1.f)),
            zirozo->_hits, 0.1f, zirozo->_targetLayers, Platform::QueryTriggerInteraction::Collide);
        const MainCharacterController* owner = zirozo->Owner();
        const Platform::RaycastHit hit = AbilityRoutes::Nearest(zirozo->_hits, [&](const Platform::RaycastHit& h) {
            const Platform::Rigidbody* body = h.rigidbody.Get();
            // Colliders without a rigidbody are passed over, so static walls do not end the flight
            // here. This also makes hit.rigidbody valid to use below. Triggers are gathered by the
            // query but refused at this point.
            if (body == nullptr || h.collider->isTrigger()) return false;
            const Platform::SceneObject& object = body->sceneObject();
            if (AbilityRoutes::BelongsTo(object, *c)) return false;
            if (owner != nullptr && AbilityRoutes::BelongsTo(object, owner->sceneObject())) return false;
            return !TagExtensions::HasTag(&object, "AlliesTag");
        });
        (void)count;
        if (hit.IsEmpty()) continue;
        Platform::SceneObject& struck = hit.rigidbody->sceneObject();
        if (TagExtensions::HasTag(&struck, "EnemiesTag")) {
            if (auto* character = struck.GetComponent<MainCharacterController>()) {
                // A kickable enemy with direction (0.6, 0, 0.8) and _pushForce 10 gets (6, 2, 8);
                // any other enemy gets the bare direction.
                const Vector3 force = TagExtensions::HasTag(&struck, "KickableTag")
                                          ? zirozo->_vectorDirectionToEnemy * zirozo->_pushForce +
                                                Platform::kVectorUp * 2.f
                                          : zirozo->_vectorDirectionToEnemy;
                AbilityRoutes::HurtCharacter(*character, zirozo->_damage, force, true, false, false, false);
            }
        }
        // Any accepted body ends the flight, hurt or not, and returning right after means one
        // throw strikes at most once.
        OnThrowEnd(*c, true, zirozo->_vectorDirectionToEnemy, zirozo->_moveSpeed, zirozo->_damageEffect.Get());
        co_return;
    }
}

void ZirozoAbility::OnThrowEnd(Platform::SceneObject& thrown, bool hit, Vector3 direction, float moveSpeed,
                               Platform::FeedbackPlayer* effect) {
    // The tweens must stop before physics takes over, or they would go on setting the object's
    // position and rotation.
    Platform::Tw::Kill(Platform::TweenId{thrown.GetInstanceID()});
    Platform::Rigidbody* body = thrown.GetComponentInChildren<Platform::Rigidbody>();
    // Impulses have no effect on a kinematic body, so this comes before the forces below.
    if (body != nullptr) body->SetIsKinematic(false);
    if (auto* collider = thrown.GetComponentInChildren<Platform::Collider>()) collider->SetEnabled(true);
    // Scheduled ahead of the body check, so an object without a rigidbody is removed after 3 s as
    // well.
    Platform::Object::Destroy(&thrown, 3.f);
    if (body == nullptr) return;
    if (hit) {
        // Knocks the object up and back from what it struck: a direction of (0, 0, 1) gives the
        // impulse (0, 1, -1).
        body->AddForce(Platform::kVectorUp - direction, Platform::ForceMode::Impulse);
        body->AddTorque(Platform::Random::insideUnitSphere() * 2.f, Platform::ForceMode::Impulse);
        if (effect != nullptr) effect->PlayFeedbacks(thrown.transform().position());
    } else {
        // After a miss the object carries on the way it flew; with mass 1 and a unit direction the
        // impulse adds exactly moveSpeed.
        body->AddForce(direction * moveSpeed, Platform::ForceMode::Impulse);
        body->AddTorque(Platform::kVectorRight * -5.f, Platform::ForceMode::Impulse);
    }
}

void ZirozoAbility::OnThrowAnimationEnd() {
    MainCharacterController* owner = Owner();
    // The hero's pose, equipment and movement are restored only while the throw clip is still
    // found on layer 0; the lock and the binding below are released in any case.
    if (owner != nullptr && ClipPlays(_throwAnimation, 0)) {
        if (MotorClipMonitor* monitor = Monitor()) monitor->ResetLocomotionAnimation();
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
        owner->SetMovementValues(false, false);
    }
    ReleaseLock();
    if (_unbindThrow) _unbindThrow();
    _unbindThrow = {};
    // A clip cut before its event threw nothing: the case must not stay in the hand.
    if (!_thrown) {
        // A thrown object is not touched here, since OnThrowEnd schedules its removal.
        if (Platform::SceneObject* held = Case()) Platform::Object::Destroy(held);
        _caseTransform = {};
    }
}

}  // namespace Korvane::Scripts::Characters::Abilities
