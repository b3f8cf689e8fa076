// The controller of every humanoid, hero and enemies alike: on top of the navigation character it adds the
// custom sub-modes of a knock-down (an uncontrolled fall, lying, getting up) and of a ladder climb, custom
// rotation toward a target, the edge guard on stick input, speed freezes for abilities and the gate in front
// of the equipment. A character is the player exactly when a MotorInputCharacter sits on its object.
//
// Order inside a frame: Update runs the input step (OnHandleInput subscribers), then the sub-mode's frame
// work (the lying timer on scaled frame time, the falling body's turn); the motor's simulation step after
// each physics step runs the knock-down's impulse, the uncontrolled fall and its landing, and custom
// rotation.
//
// Damage: TakeDamage is the only way anything hurts a character. Shields absorb first (the attribute set),
// a strong hit knocks down, a killing hit runs Death once (OnDeath, then the dead flag, then the bus), and a
// dead body that starts lying cleans itself up (DeleteUnusedComponents).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "characters/custom_agent_character.h"
#include "platform/anim/animation_clip.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/tween.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Platform {
class AudioSource;
class Component;
class InventoryIdentifier;
class LeaningAnimator;
class ParticleSystem;
class Transform;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::DataAssets {
class AudioElement;
}

namespace Korvane::Scripts::Characters {

class Attributes;
class MotorClipMonitor;
class MotorInventoryEquipment;

class MainCharacterController : public CustomAgentCharacter {
public:
    // The sub-modes of the motor's Custom mode and the targets of custom rotation; content stores the
    // numbers. (The motor's hooks own the shorter names.)
#define KORVANE_CUSTOM_MOVEMENT_MODE(X) \
    X(None, 0) X(UncontrolableFalling, 1) X(Laying, 2) X(GetUp, 3) X(LadderClimb, 4)
    enum class CustomMovementModeType : int { KORVANE_CUSTOM_MOVEMENT_MODE(KORVANE_ENUM_DECLARE_MEMBER_) };
#define KORVANE_CUSTOM_ROTATION_MODE(X) \
    X(None, 0) X(LookAtTargetDirection, 1) X(LookAtTargetPosition, 2) X(LookAtTargetTransform, 3)
    enum class CustomRotationModeType : int { KORVANE_CUSTOM_ROTATION_MODE(KORVANE_ENUM_DECLARE_MEMBER_) };

    static constexpr float kMinPlanarVelocityToFalling = 13.f;
    static constexpr float kMinVerticalVelocityToFalling = 3.f;
    // A landing after a push at least this strong (or this steep) is heard.
    static constexpr float kBodyDropForce = 18.f;
    static constexpr float kBodyDropUpward = 5.f;
    static constexpr const char* kLadderClimbTweenId = "LadderClimbTween";
    // A killing hit while the body falls at least this fast (downward) keeps it falling until it lands.
    static constexpr float kDyingInTheAirVelocity = -0.5f;
    static constexpr float kGroundPauseOnHit = 0.1f;
    // The body clean-up: the detached body waits, then shrinks away; the components go sooner.
    static constexpr float kBodyShrinkDelay = 5.f;
    static constexpr float kBodyShrinkDuration = 0.5f;
    static constexpr float kLeaningDestroyDelay = 0.1f;
    static constexpr float kObjectDestroyDelay = 0.2f;

    static void Reflect(Platform::TypeBuilder<MainCharacterController>& type);

    Platform::Signal<> OnHandleInput;
    // After a hit that leaves the character alive: (damage, force).
    Platform::Signal<float, Platform::Vector3> OnDamage;
    // Invoked once, before the character counts as dead.
    Platform::Signal<MainCharacterController*> OnDeath;
    bool IsInvincible = false;

    CustomRotationModeType CustomRotateMode() const {
        return _customRotateMode;
    }
    void SetCustomRotateMode(CustomRotationModeType mode) {
        _customRotateMode = mode;
    }
    Platform::Transform* RotationTargetTransform() const;
    void SetRotationTargetTransform(Platform::Transform* target);
    void SetRotationTargetDirection(Platform::Vector3 direction) {
        _rotationTargetDirection = direction;
    }
    void SetRotationTargetPosition(Platform::Vector3 position) {
        _rotationTargetPosition = position;
    }

    MotorClipMonitor* ClipMonitor() const;
    MotorInventoryEquipment* InventoryEquipment() const;
    Attributes* GetAttributes() const;
    // Attribute values; 0 without an attribute set or without the attribute.
    float Health() const;
    float Shield() const;
    int CustomMoveMode() const {
        return GetCustomMovementMode();
    }
    bool IsCustomMoveMode(CustomMovementModeType mode) const;
    bool IsPlayer() const {
        return _isPlayer;
    }
    bool IsDead() const {
        return _isDead;
    }
    bool IsLevelCompleted() const {
        return _isLevelCompleted;
    }
    bool IsDeleted() const {
        return _isDeleted;
    }
    bool IsClimbing() const {
        return _ladderSequence.IsActive();
    }

    // The edge guard sits between this and the motor's movement direction.
    void SetMoveDirection(Platform::Vector3 direction);
    void StartLadderClimb(Platform::Vector3 startPoint, Platform::Vector3 endPoint,
                          Platform::Vector3 lookDirection);
    void SetRotationMode(Platform::RotationMode mode) override;
    void UseEquipment(bool inUse);
    void SetMovementValues(bool setToZero, bool onlyWalkSpeed);
    void SwitchLeanAnimator(bool enable);
    void OnGetUpFromFalling();
    void OnLevelComplete();
    // The level's results are saved (its last target is complete): every character of the loaded scenes
    // counts the level complete from now on, so a player death in the completion delay queues no failure
    // popup. The level flow calls it when it saves the results, before its delay.
    static void MarkLevelCompleted();

    // The only way to hurt a character. damage is in health units (shields absorb first); force is a world
    // vector that decides the knock-down and pushes; withGore makes a killing hit tear the body apart;
    // forceFall knocks down whatever the force; forceDeath kills whatever the health, through IsInvincible.
    void TakeDamage(float damage, Platform::Vector3 force, bool withBlood, bool withGore, bool forceFall,
                    bool forceDeath);
    // The knock-down of a hit: control stops now; the push and the fall start at the next simulation step.
    void KnockDown(Platform::Vector3 force);
    // Once per character: OnDeath, then the dead flag, then the player's failure popup or the enemy's
    // OnEnemyDeath. TakeDamage runs it; public for the callers that kill without a hit.
    void Death();
    // The body clean-up, run once when a dead character starts lying.
    void DeleteUnusedComponents();

    // ---- designer fields ----
    Platform::Ref<MotorInventoryEquipment> _equipment;
    Platform::Ref<MotorClipMonitor> _clipMonitor;
    Platform::Ref<Platform::LeaningAnimator> _leaningAnimator;
    Platform::Ref<Platform::Transform> _characterVisualObject;
    bool _removeUnusedComponents = true;
    bool _cantFallFromEdge = false;
    float _raycastLength = 2.f;
    float _distanceToEdge = 1.5f;
    Platform::Ref<Attributes> _attributes;
    float _lookAtFallingDirectionSmooth = 5.f;
    Platform::ClipTransition _fallingBack;
    Platform::ClipTransition _fallingForward;
    float _layingTime = 2.f;
    Platform::ClipTransition _layingBack;
    Platform::ClipTransition _layingForward;
    Platform::ClipTransition _getUpFromBack;
    Platform::ClipTransition _getUpFromForward;
    Platform::ClipTransition _ladderClimb;
    Platform::Ref<Platform::ParticleSystem> _bloodFX;
    Platform::Ref<Platform::ParticleSystem> _goreFX;
    Platform::Ref<Platform::AudioSource> _audioSource;
    Platform::Ref<DataAssets::AudioElement> _damageSound;
    Platform::Ref<DataAssets::AudioElement> _goreSound;
    Platform::Ref<DataAssets::AudioElement> _bodyDropSound;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void HandleInput() override;
    void OnMovementModeChanged(Platform::MovementMode prevMode, int prevCustomMode) override;
    void Move(float deltaTime) override;
    void CustomMovementMode(float deltaTime) override;
    void CustomRotationMode(float deltaTime) override;

private:
    void EnterUncontrolableFalling();
    void EnterLaying();
    void EnterGetUp();
    void EnterLadderClimb();
    void UpdateFallingBody(float deltaTime);
    void Land();
    // Stops this character's climb only; the capsule collides again.
    void EndLadderSequence();
    void FaceClimbDirection();
    bool HasGroundAhead(Platform::Vector3 direction);
    Platform::Vector3 GetNearestWalkableRoundAxisDirection(Platform::Vector3 direction);
    void SetCapsuleEnabled(bool enabled);
    void TearApart();
    void FallDead(Platform::Vector3 force);
    void PlayOneShot(const Platform::Ref<DataAssets::AudioElement>& sound) const;
    void UnregisterInventoryIdentifier();
    const Platform::ClipTransition& Choose(const Platform::ClipTransition& forward,
                                           const Platform::ClipTransition& back) const;

    bool _isFallingForward = false;
    float _layingTimeElapsed = 0;
    Platform::Vector3 _planarVelocity{0.f};
    Platform::Vector3 _pushForce{0.f};
    bool _knockDownPending = false;
    Platform::Vector3 _knockDownForce{0.f};
    Platform::Vector3 _startClimbPoint{0.f};
    Platform::Vector3 _endClimbPoint{0.f};
    Platform::Vector3 _lookClimbPoint{0.f};
    Platform::Sequence _ladderSequence;
    CustomRotationModeType _customRotateMode = CustomRotationModeType::None;
    Platform::Ref<Platform::Transform> _rotationTargetTransform;
    Platform::Vector3 _rotationTargetDirection{0.f};
    Platform::Vector3 _rotationTargetPosition{0.f};
    Platform::Vector3 _lookDirection{0.f};
    float _cachedRootBlend = 0;
    float _cachedSpineBlend = 0;
    float _cachedArmsBlend = 0;
    float _cachedMaxWalkSpeed = 0;
    float _cachedRotationRate = 0;
    Platform::RotationMode _cachedRotationMode = Platform::RotationMode::None;
    // The play id of the get-up clip now expected to end: an end callback of an earlier play changes nothing.
    std::uint64_t _getUpPlayId = 0;
    bool _isPlayer = false;
    bool _isLevelCompleted = false;
    bool _isDead = false;
    bool _isDeleted = false;
    bool _listensToLevelCompleted = false;
    bool _reportedMissingVisual = false;
    // The item framework's identifier component of the player's object (a component of that registered type).
    Platform::Ref<Platform::InventoryIdentifier> _inventoryIdentifier;
    std::array<Platform::RaycastHit, 1> _raycastHits{};
    Platform::Vector3 _selectedVector{0.f};
    float _minAngle = 0;
};

KORVANE_ENUM_NAMES(MainCharacterController::CustomMovementModeType, KORVANE_CUSTOM_MOVEMENT_MODE)
KORVANE_ENUM_NAMES(MainCharacterController::CustomRotationModeType, KORVANE_CUSTOM_ROTATION_MODE)

}  // namespace Korvane::Scripts::Characters

namespace Korvane::Scripts::HelpfulScripts::EventSystem {
template <>
struct MessageTraits<EventMessage::OnEnemyDeath> {
    using Args = ArgList<Characters::MainCharacterController*>;
};
}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
