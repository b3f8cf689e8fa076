/*
 * Runs a character's normal movement and four custom sub-modes: falling out of control, lying,
 * getting up and climbing a ladder. TakeDamage changes health, settles death and queues a
 * knock-down; the next Move applies it, CustomMovementMode detects the landing, Update times the
 * lying phase, and the end of the get-up clip brings back walking. OnMovementModeChanged does the
 * entry work of a sub-mode, so the data it reads must be stored before SetMovementMode is called.
 * Falls and climbs cache speed, rotation rate and lean weights before zeroing them. A corpse ends
 * in DeleteUnusedComponents, whose _isDeleted flag stops input and updates.
 */
#include "characters/main_character_controller.h"

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "characters/attributes.h"
#include "characters/motor_clip_monitor.h"
#include "characters/motor_input_character.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/find.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/motor/leaning_animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/inventory/inventory_identifier.h"
#include "platform/log/debug.h"
#include "platform/reflect/type_info.h"
#include "platform/time/time.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::MovementMode;
using Platform::Quaternion;
using Platform::RotationMode;
using Platform::Vector3;
using Mode = MainCharacterController::CustomMovementModeType;

namespace {

// Below this a direction has no heading: the rotation it asks for is skipped.
constexpr float kMinLookSqr = 1e-8f;
constexpr float kFallingClipFade = 0.05f;
constexpr float kLadderClimbFade = 0.05f;
constexpr const char* kEnemiesTag = "EnemiesTag";

// The base class handles the custom sub-mode as a plain int, so a Mode is converted here on the
// way in and cast back on the way out.
int SubMode(Mode mode) {
    return static_cast<int>(mode);
}

}  // namespace

void MainCharacterController::Reflect(Platform::TypeBuilder<MainCharacterController>& type) {
    type.Field("_equipment", &MainCharacterController::_equipment)
        .Field("_clipMonitor", &MainCharacterController::_clipMonitor)
        .Field("_leaningAnimator", &MainCharacterController::_leaningAnimator)
        .Field("_characterVisualObject", &MainCharacterController::_characterVisualObject)
        .Field("_removeUnusedComponents", &MainCharacterController::_removeUnusedComponents)
        .Field("_cantFallFromEdge", &MainCharacterController::_cantFallFromEdge)
        .Field("_raycastLength", &MainCharacterController::_raycastLength)
        .Field("_distanceToEdge", &MainCharacterController::_distanceToEdge)
        .Field("_attributes", &MainCharacterController::_attributes)
        .Field("_lookAtFallingDirectionSmooth", &MainCharacterController::_lookAtFallingDirectionSmooth)
        .Field("_fallingBack", &MainCharacterController::_fallingBack)
        .Field("_fallingForward", &MainCharacterController::_fallingForward)
        .Field("_layingTime", &MainCharacterController::_layingTime)
        .Field("_layingBack", &MainCharacterController::_layingBack)
        .Field("_layingForward", &MainCharacterController::_layingForward)
        .Field("_getUpFromBack", &MainCharacterController::_getUpFromBack)
        .Field("_getUpFromForward", &MainCharacterController::_getUpFromForward)
        .Field("_ladderClimb", &MainCharacterController::_ladderClimb)
        .Field("_bloodFX", &MainCharacterController::_bloodFX)
        .Field("_goreFX", &MainCharacterController::_goreFX)
        .Field("_audioSource", &MainCharacterController::_audioSource)
        .Field("_damageSound", &MainCharacterController::_damageSound)
        .Field("_goreSound", &MainCharacterController::_goreSound)
        .Field("_bodyDropSound", &MainCharacterController::_bodyDropSound)
        .Method("UseEquipment", &MainCharacterController::UseEquipment)
        .Method("SetMovementValues", &MainCharacterController::SetMovementValues)
        .Method("SwitchLeanAnimator", &MainCharacterController::SwitchLeanAnimator)
        .Method("OnLevelComplete", &MainCharacterController::OnLevelComplete);
}
KORVANE_REGISTER_COMPONENT(MainCharacterController, CustomAgentCharacter);

// ---- reads ----

Platform::Transform* MainCharacterController::RotationTargetTransform() const {
    return _rotationTargetTransform.Get();
}
void MainCharacterController::SetRotationTargetTransform(Platform::Transform* target) {
    _rotationTargetTransform = target;
}
MotorClipMonitor* MainCharacterController::ClipMonitor() const {
    return _clipMonitor.Get();
}
MotorInventoryEquipment* MainCharacterController::InventoryEquipment() const {
    return _equipment.Get();
}
Attributes* MainCharacterController::GetAttributes() const {
    return _attributes.Get();
}

// A character without an attribute set reads as 0 health, which TakeDamage treats as dead.
float MainCharacterController::Health() const {
    Attributes* attributes = _attributes.Get();
    return attributes ? attributes->GetAttributeValue(AttributeNames::Health) : 0.f;
}

float MainCharacterController::Shield() const {
    Attributes* attributes = _attributes.Get();
    return attributes ? attributes->GetAttributeValue(AttributeNames::Shield_1) : 0.f;
}

// Both parts are compared because the sub-mode number counts only while the movement mode is
// Custom.
bool MainCharacterController::IsCustomMoveMode(Mode mode) const {
    return GetMovementMode() == MovementMode::Custom && GetCustomMovementMode() == SubMode(mode);
}

// ---- lifecycle ----

void MainCharacterController::OnEnable() {
    CustomAgentCharacter::OnEnable();
    // _isPlayer gets its value in Start, so the first subscription is made there; this one renews
    // it when a player is enabled again after OnDisable dropped it. The flag prevents a double
    // subscription.
    if (_isPlayer && !_listensToLevelCompleted) {
        EventController::Subscribe<EventMessage::LevelCompleted>(this,
                                                                 &MainCharacterController::OnLevelComplete);
        _listensToLevelCompleted = true;
    }
}

void MainCharacterController::OnDisable() {
    CustomAgentCharacter::OnDisable();
    if (_listensToLevelCompleted) {
        EventController::Unsubscribe<EventMessage::LevelCompleted>(this,
                                                                   &MainCharacterController::OnLevelComplete);
        _listensToLevelCompleted = false;
    }
}

void MainCharacterController::Start() {
    CustomAgentCharacter::Start();
    // The input component is what marks the player. The result decides who listens for level
    // completion, who switches abilities and which branch Death takes.
    _isPlayer = GetComponent<MotorInputCharacter>() != nullptr;
    if (!_isPlayer) return;
    _inventoryIdentifier = Platform::Ref<Platform::InventoryIdentifier>{GetComponent<Platform::InventoryIdentifier>()};
    EventController::Raise<EventMessage::SwitchAbilities>(true);
    if (!_listensToLevelCompleted) {
        EventController::Subscribe<EventMessage::LevelCompleted>(this,
                                                                 &MainCharacterController::OnLevelComplete);
        _listensToLevelCompleted = true;
    }
}

void MainCharacterController::OnLevelComplete() {
    _isLevelCompleted = true;
}

// Sets the flag directly on each controller found, so characters that don't subscribe to
// LevelCompleted get it too. In Death the flag holds back the level-failed popup.
void MainCharacterController::MarkLevelCompleted() {
    std::vector<MainCharacterController*> characters;
    Platform::FindObjectsOfType(characters, true);
    for (MainCharacterController* character : characters) character->OnLevelComplete();
}

void MainCharacterController::HandleInput() {
    if (_isDeleted) return;
    CustomAgentCharacter::HandleInput();
    OnHandleInput();
}

void MainCharacterController::Update() {
    if (_isDeleted) return;
    CustomAgentCharacter::Update();
    const float deltaTime = Platform::Time::deltaTime();
    // Outside Custom the number is replaced by 0, so a leftover sub-mode can't pick a case and the
    // built-in modes run the None branch. This needs Mode::None to stay 0.
    const int subMode = GetMovementMode() == MovementMode::Custom ? GetCustomMovementMode() : 0;
    switch (static_cast<Mode>(subMode)) {
        case Mode::Laying:
            // A corpse doesn't count toward getting up.
            if (_isDead) break;
            _layingTimeElapsed += deltaTime;
            if (_layingTimeElapsed >= _layingTime)
                SetMovementMode(MovementMode::Custom, SubMode(Mode::GetUp));
            // Comes after the timer test so that lost ground has the last word: if the time runs
            // out in the same frame, GetUp is entered first and falling then replaces it.
            if (!IsOnGround()) SetMovementMode(MovementMode::Custom, SubMode(Mode::UncontrolableFalling));
            break;
        case Mode::UncontrolableFalling:
            UpdateFallingBody(deltaTime);
            break;
        case Mode::None:
            if (Platform::LeaningAnimator* leaning = _leaningAnimator.Get()) {
                leaning->isAccelerating = GetSpeed() < GetMaxSpeed();
                leaning->isGrounded = IsGrounded();
            }
            break;
        case Mode::GetUp:
        case Mode::LadderClimb:
            break;
    }
}

// Turns only the visual along its flight; Land later moves the yaw it ends with onto the
// character.
void MainCharacterController::UpdateFallingBody(float deltaTime) {
    Platform::Transform* visual = _characterVisualObject.Get();
    if (!visual) return;
    Vector3 look = GetVelocity();
    // A backward fall looks against the velocity: flying toward +x, the body faces -x and so
    // travels back first.
    if (!_isFallingForward) look = -look;
    // A fall straight up or down, or at rest, has no heading to turn the body to.
    if (Platform::SqrMagnitude(look) < kMinLookSqr ||
        Platform::SqrMagnitude(Platform::ProjectOnPlane(look, Platform::kVectorUp)) < kMinLookSqr)
        return;
    // With a smoothing of 5 and a frame of 0.02, t is 0.1, a tenth of the way. The clamp keeps a
    // long frame from turning past the target.
    const float t = Platform::Mathf::Clamp01(deltaTime * _lookAtFallingDirectionSmooth);
    visual->SetRotation(Platform::Lerp(visual->rotation(), Platform::LookRotation(look), t));
}

// ---- simulation step ----

void MainCharacterController::Move(float deltaTime) {
    // KnockDown only stores the force; it is spent here, inside the simulation step. A step with
    // no elapsed time leaves the request waiting, and clearing the flag makes one knock-down push
    // once. The base step follows, so the body already moves as a falling one.
    if (_knockDownPending && deltaTime > 0) {
        _knockDownPending = false;
        AddForce(_knockDownForce, Platform::ForceMode::Impulse);
        SetMovementMode(MovementMode::Custom, SubMode(Mode::UncontrolableFalling));
    }
    CustomAgentCharacter::Move(deltaTime);
}

void MainCharacterController::CustomMovementMode(float deltaTime) {
    switch (static_cast<Mode>(GetCustomMovementMode())) {
        case Mode::UncontrolableFalling: {
            const Vector3 velocity = GetVelocity();
            // Taken before FallingMovement, so the landing test judges the speed the body brought
            // into this step, not what is left after it.
            _planarVelocity = Vector3(velocity.x, 0.f, velocity.z);
            FallingMovement(deltaTime, GetDesiredVelocity());
            // Touching the ground isn't enough. Contact is ignored while a hit has paused the
            // ground constraint, or a fresh knock-down could end before the body left the floor,
            // and a body still sliding at kMinPlanarVelocityToFalling or faster goes on falling.
            if (IsOnGround() && !IsGroundConstraintPaused() &&
                Platform::Magnitude(_planarVelocity) < kMinPlanarVelocityToFalling)
                Land();
            break;
        }
        case Mode::Laying:
        case Mode::GetUp:
            // Gravity keeps a body on the ground and tells the lying step when the ground went away.
            FallingMovement(deltaTime, Vector3(0.f));
            break;
        case Mode::None:
        case Mode::LadderClimb:
            break;
    }
}

// Ends a fall and goes on to Laying. The drop sound has to be decided before the mode change,
// because EnterLaying zeroes _pushForce.
void MainCharacterController::Land() {
    SetVelocity(Vector3(0.f));
    if (Platform::Transform* visual = _characterVisualObject.Get()) {
        // Read before SetRotation, which would turn a visual parented to the character along with
        // it. With the visual at world yaw 120 and the character at 90, the character goes to 120
        // and the visual's local rotation to identity, so the body still faces 120 while its pitch
        // and roll are dropped.
        const float yaw = visual->eulerAngles().y;
        SetRotation(Platform::Euler(0.f, yaw, 0.f));
        visual->SetLocalRotation(Platform::QuaternionIdentity());
    }
    // The whole length is never less than the upward part, so the second test makes a difference
    // only while kBodyDropUpward is the smaller constant.
    if (Platform::Magnitude(_pushForce) >= kBodyDropForce || _pushForce.y >= kBodyDropUpward) {
        DataAssets::AudioElement* sound = _bodyDropSound.Get();
        Platform::AudioSource* source = _audioSource.Get();
        if (sound && source)
            if (Platform::AudioClip* clip = sound->GetAudioClip()) source->PlayOneShot(clip);
    }
    SetMovementMode(MovementMode::Custom, SubMode(Mode::Laying));
}

void MainCharacterController::CustomRotationMode(float deltaTime) {
    switch (_customRotateMode) {
        case CustomRotationModeType::LookAtTargetDirection:
            _lookDirection = _rotationTargetDirection;
            break;
        case CustomRotationModeType::LookAtTargetPosition:
            _lookDirection = _rotationTargetPosition - GetPosition();
            break;
        case CustomRotationModeType::LookAtTargetTransform:
            // A lost target leaves _lookDirection as it was, so the character keeps turning to the
            // last known direction.
            if (Platform::Transform* target = _rotationTargetTransform.Get())
                _lookDirection = target->position() - GetPosition();
            break;
        case CustomRotationModeType::None:
            break;
    }
    // A target at the character's own position has no direction: keep facing as before.
    const Vector3 planar = Platform::ProjectOnPlane(_lookDirection, GetUpVector());
    if (Platform::SqrMagnitude(planar) < kMinLookSqr) return;
    // The part along the up vector is gone by now: a target 2 ahead and 2 up is faced as straight
    // ahead, without tilting.
    RotateTowards(Platform::SafeNormalize(planar), deltaTime, true);
}

// ---- modes ----

void MainCharacterController::SetRotationMode(RotationMode mode) {
    const int subMode = GetMovementMode() == MovementMode::Custom ? GetCustomMovementMode() : 0;
    // A range test: the sub-modes from UncontrolableFalling to LadderClimb must stay together in
    // the enum, with None outside the range.
    const bool inKnockDownOrClimb =
        subMode >= SubMode(Mode::UncontrolableFalling) && subMode <= SubMode(Mode::LadderClimb);
    // A rotation mode asked for during a knock-down or climb is stored, not applied, so the body
    // doesn't start to steer. None still passes, since falling and climbing use it to switch
    // rotation off; in GetUp even None is only stored. OnGetUpFromFalling applies the stored mode.
    if ((mode != RotationMode::None && inKnockDownOrClimb) ||
        (mode == RotationMode::None && subMode == SubMode(Mode::GetUp))) {
        _cachedRotationMode = mode;
        return;
    }
    CustomAgentCharacter::SetRotationMode(mode);
}

void MainCharacterController::OnMovementModeChanged(MovementMode prevMode, int prevCustomMode) {
    if (_isDeleted) return;
    const MovementMode mode = GetMovementMode();
    // For a living player a mode change sends true when the new mode is Walking and false
    // otherwise, so a fall or a climb sends false.
    if (_isPlayer && Health() > 0)
        EventController::Raise<EventMessage::SwitchAbilities>(mode == MovementMode::Walking);
    CustomAgentCharacter::OnMovementModeChanged(prevMode, prevCustomMode);
    // Whatever ends a climb (a knock-down, a death, a state machine) ends only this character's sequence.
    if (prevMode == MovementMode::Custom && prevCustomMode == SubMode(Mode::LadderClimb)) EndLadderSequence();
    if (mode != MovementMode::Custom) return;
    switch (static_cast<Mode>(GetCustomMovementMode())) {
        case Mode::UncontrolableFalling:
            EnterUncontrolableFalling();
            break;
        case Mode::Laying:
            EnterLaying();
            break;
        case Mode::GetUp:
            EnterGetUp();
            break;
        case Mode::LadderClimb:
            EnterLadderClimb();
            break;
        case Mode::None:
            break;
    }
}

const Platform::ClipTransition& MainCharacterController::Choose(const Platform::ClipTransition& forward,
                                                                const Platform::ClipTransition& back) const {
    return _isFallingForward ? forward : back;
}

// Can run again before the character has stood up, when a lying or rising body loses its ground or
// is knocked down once more. The steps must bear repeating, so the caches skip values that are
// already zeroed.
void MainCharacterController::EnterUncontrolableFalling() {
    if (MotorInventoryEquipment* equipment = _equipment.Get()) equipment->UseEquipment(false);
    SwitchLeanAnimator(false);
    SetMovementValues(true, false);
    // On a repeated entry the mode is already None and the one stored first is kept; otherwise the
    // character would get up with None as its rotation mode.
    if (GetRotationMode() != RotationMode::None) _cachedRotationMode = GetRotationMode();
    SetRotationMode(RotationMode::None);
    if (MotorClipMonitor* monitor = _clipMonitor.Get())
        monitor->PlayAnimation(Choose(_fallingForward, _fallingBack), kFallingClipFade, {}, 0, {}, true,
                               true);
}

void MainCharacterController::EnterLaying() {
    // Land has already used the push for its sound; clearing it keeps a later landing from
    // sounding for an old hit.
    _pushForce = Vector3(0.f);
    if (MotorInventoryEquipment* equipment = _equipment.Get()) equipment->UseEquipment(false);
    // The full time counts again after each landing: with _layingTime 2, a body knocked away after
    // 1.5 still lies for 2 once it lands.
    _layingTimeElapsed = 0;
    if (MotorClipMonitor* monitor = _clipMonitor.Get())
        monitor->PlayAnimation(Choose(_layingForward, _layingBack), 0.f, {}, 0, {}, true, true);
    // A living body waits here for Update to start GetUp; a dead one has come to rest, so its
    // clean-up begins.
    if (_isDead) DeleteUnusedComponents();
}

void MainCharacterController::EnterGetUp() {
    MotorClipMonitor* monitor = _clipMonitor.Get();
    if (!monitor) return;
    // The callback learns its own play's id once the play exists; only that play's end gets the body up.
    auto playId = std::make_shared<std::uint64_t>(0);
    Platform::Ref<MainCharacterController> self{this};
    Platform::AnimState* state = monitor->PlayAnimation(
        Choose(_getUpFromForward, _getUpFromBack), 0.f, {}, 0,
        [self, playId] {
            MainCharacterController* controller = self.Get();
            if (controller && *playId != 0 && controller->_getUpPlayId == *playId)
                controller->OnGetUpFromFalling();
        },
        true, true);
    *playId = state ? state->playId() : 0;
    // If play 7 is cut off by a fall and the next get-up is play 9, this holds 9 and a late end of
    // 7 is ignored. Id 0 means no play, so a callback that fires before the id is filled in does
    // nothing.
    _getUpPlayId = *playId;
}

void MainCharacterController::OnGetUpFromFalling() {
    // A fall during the get-up leaves _getUpPlayId unchanged, so the id alone could still match;
    // the mode test keeps the falling body from standing up.
    if (!IsCustomMoveMode(Mode::GetUp)) return;
    _getUpPlayId = 0;
    // GetUp must be left first, because SetRotationMode stores a mode asked for during GetUp
    // instead of applying it.
    SetMovementMode(MovementMode::Walking);
    SetRotationMode(_cachedRotationMode);
    SwitchLeanAnimator(true);
    if (MotorClipMonitor* monitor = _clipMonitor.Get()) monitor->ResetLocomotionAnimation();
    maxWalkSpeed = _cachedMaxWalkSpeed;
    rotationRate = _cachedRotationRate;
    if (MotorInventoryEquipment* equipment = _equipment.Get()) equipment->ReturnEquipment();
}

// ---- ladder ----

void MainCharacterController::StartLadderClimb(Vector3 startPoint, Vector3 endPoint, Vector3 lookDirection) {
    // A corpse never climbs.
    if (_isDead || _isDeleted) return;
    // Stored before the mode change, because EnterLadderClimb reads all three.
    _startClimbPoint = startPoint;
    _endClimbPoint = endPoint;
    _lookClimbPoint = lookDirection;
    SetMovementMode(MovementMode::Custom, SubMode(Mode::LadderClimb));
}

void MainCharacterController::FaceClimbDirection() {
    // A zero direction can't give a rotation; the character keeps its present facing.
    if (Platform::SqrMagnitude(_lookClimbPoint) < kMinLookSqr) return;
    SetRotation(Platform::LookRotation(_lookClimbPoint, Platform::kVectorUp));
}

void MainCharacterController::SetCapsuleEnabled(bool enabled) {
    GetCapsuleCollider().SetEnabled(enabled);
}

// Builds the climb as one tween sequence: to the start point, two thirds of the way up with the
// climb clip, then past the end. Capsule, speed, rotation and lean are switched off first, so that
// the tweens alone place the body.
void MainCharacterController::EnterLadderClimb() {
    if (MotorInventoryEquipment* equipment = _equipment.Get()) {
        equipment->UseEquipment(false);
        equipment->HideAllEquipments();
    }
    SetCapsuleEnabled(false);
    SetMovementValues(true, false);
    SwitchLeanAnimator(false);
    SetRotationMode(RotationMode::None);
    FaceClimbDirection();

    // An earlier sequence would go on moving the same body against the new one.
    _ladderSequence.Kill();
    // Climb durations follow the height: a rise of 6 gives 0.9 for the part with the clip and 0.3
    // for the last part, after a fixed 0.1 to reach the start.
    const float rise = _endClimbPoint.y - _startClimbPoint.y;
    const Vector3 start = _startClimbPoint;
    const Vector3 end = _endClimbPoint;
    // One third back from the end: climbing from height 0 to 6, a third of the distance is 2, so
    // the point is at height 4. The climb clip gives way to the locomotion animation there.
    const Vector3 twoThirds =
        end + Platform::SafeNormalize(start - end) * (Platform::Distance(start, end) / 3.f);
    // One unit past the end along the climb's facing: end (0, 6, 0) with facing (0, 0, 1) gives
    // (0, 6, 1).
    const Vector3 beyond = end + Platform::SafeNormalize(_lookClimbPoint);
    // The callbacks capture this reference and test it before use, since they run long after this
    // method has returned.
    Platform::Ref<MainCharacterController> self{this};
    Platform::Ref<Platform::Transform> body{&transform()};
    auto linear = [](Platform::Tween tween) {
        tween.SetEase(Platform::Ease::Linear);
        return tween;
    };
    Platform::Sequence sequence = Platform::Tw::Sequence();
    sequence.SetId(kLadderClimbTweenId);
    sequence.SetLink(self);
    sequence.Append(linear(Platform::Tw::Move(body, start, 0.1f)))
        .AppendCallback([self] {
            MainCharacterController* c = self.Get();
            if (!c) return;
            c->FaceClimbDirection();
            if (MotorClipMonitor* monitor = c->_clipMonitor.Get())
                monitor->PlayAnimation(c->_ladderClimb, kLadderClimbFade, {}, 0, {}, true, true);
        })
        .Append(linear(Platform::Tw::Move(body, twoThirds, rise * 0.15f)))
        .AppendCallback([self] {
            if (MainCharacterController* c = self.Get())
                if (MotorClipMonitor* monitor = c->_clipMonitor.Get()) monitor->ResetLocomotionAnimation();
        })
        .Append(linear(Platform::Tw::Move(body, beyond, rise * 0.05f)))
        .AppendCallback([self] {
            MainCharacterController* c = self.Get();
            if (!c) return;
            // The sequence ends here on its own: leaving the sub-mode below must not kill it again.
            c->_ladderSequence = Platform::Sequence();
            if (MotorInventoryEquipment* equipment = c->_equipment.Get()) equipment->ReturnEquipment();
            c->SetCapsuleEnabled(true);
            c->maxWalkSpeed = c->_cachedMaxWalkSpeed;
            c->rotationRate = c->_cachedRotationRate;
            c->SwitchLeanAnimator(true);
            c->SetRotationMode(RotationMode::OrientToMovement);
            c->SetMovementMode(MovementMode::Walking);
        });
    // A second way out beside OnMovementModeChanged: a character found falling during a tween
    // update ends its climb here.
    sequence.OnUpdate([self] {
        MainCharacterController* c = self.Get();
        if (c && c->IsCustomMoveMode(Mode::UncontrolableFalling)) c->EndLadderSequence();
    });
    _ladderSequence = sequence;
}

// Stops a climb that was cut short and turns the capsule back on, which the sequence's last
// callback would otherwise have done.
void MainCharacterController::EndLadderSequence() {
    if (!_ladderSequence.IsActive()) return;
    // The field is emptied before the kill, so a call that comes back here meanwhile finds no
    // active sequence and returns.
    Platform::Sequence sequence = _ladderSequence;
    _ladderSequence = Platform::Sequence();
    SetCapsuleEnabled(true);
    sequence.Kill(false);
}

// ---- input side ----

void MainCharacterController::SetMoveDirection(Vector3 direction) {
    // With the edge guard on, a direction without ground ahead is swapped for a walkable axis.
    // Zero skips the probe, so a stop gets through even at an edge.
    if (direction == Vector3(0.f) || !_cantFallFromEdge || HasGroundAhead(direction)) {
        SetMovementDirection(direction);
        return;
    }
    SetMovementDirection(GetNearestWalkableRoundAxisDirection(direction));
}

bool MainCharacterController::HasGroundAhead(Vector3 direction) {
    // The ray starts one unit up, so ground slightly higher than the character still counts. From
    // height 0 with _raycastLength 3 it reaches down to -2. The probe distance scales with the
    // length of the direction: half a stick looks half as far.
    const Vector3 origin = GetPosition() + direction * _distanceToEdge + Platform::kVectorUp;
    return Platform::Physics::RaycastNonAlloc(origin, -Platform::kVectorUp, _raycastHits, _raycastLength,
                                              collisionLayers, Platform::QueryTriggerInteraction::Ignore) > 0;
}

// Picks the world axis nearest in angle that has ground ahead and slows it by that angle. For
// (0.6, 0, 0.8) with no ground toward +z, +x is next at about 53 degrees and gets 1 - 53 / 90,
// about 0.41, so the character slides along the edge at (0.41, 0, 0).
Vector3 MainCharacterController::GetNearestWalkableRoundAxisDirection(Vector3 direction) {
    static constexpr std::array<Vector3, 4> kAxes{Vector3(0.f, 0.f, 1.f), Vector3(1.f, 0.f, 0.f),
                                                  Vector3(0.f, 0.f, -1.f), Vector3(-1.f, 0.f, 0.f)};
    // Both fields are reset, so nothing carries over from the last call, and infinity lets the
    // first axis with ground be taken.
    _minAngle = std::numeric_limits<float>::infinity();
    _selectedVector = Vector3(0.f);
    for (const Vector3& axis : kAxes) {
        const float angle = Platform::Angle(direction, axis);
        // The angle is compared first, so a ray is cast only for an axis that would win. On a tie
        // the earlier axis stays.
        if (angle < _minAngle && HasGroundAhead(axis)) {
            _selectedVector = axis;
            _minAngle = angle;
        }
    }
    // Still zero means that none of the four axes has ground, so the character stops.
    if (_selectedVector == Vector3(0.f)) return Vector3(0.f);
    // An axis more than 90 degrees off the stick would steer toward the edge: it gives no movement instead.
    return _selectedVector *
           Platform::Mathf::Clamp01(1.f - Platform::Angle(direction, _selectedVector) / 90.f);
}

void MainCharacterController::UseEquipment(bool inUse) {
    MotorInventoryEquipment* equipment = _equipment.Get();
    if (!equipment) return;
    // A release always reaches the slot, so a weapon never stays in use behind the gate.
    if (!inUse) {
        equipment->UseEquipment(false);
        return;
    }
    // Starting needs normal movement, a living character and running time. A press during a fall,
    // a climb or a pause is dropped, not kept for later.
    const int subMode = GetMovementMode() == MovementMode::Custom ? GetCustomMovementMode() : 0;
    if (subMode == SubMode(Mode::None) && !_isDead && Platform::Time::timeScale() != 0.f)
        equipment->UseEquipment(true);
}

// Zeroes the walking speed, and the rotation rate unless onlyWalkSpeed is set, or puts the cached
// values back. A second zeroing keeps the cache: the first call stores a speed of 5, the next one
// sees 0 and leaves the 5 alone.
void MainCharacterController::SetMovementValues(bool setToZero, bool onlyWalkSpeed) {
    if (setToZero) {
        if (maxWalkSpeed != 0.f) _cachedMaxWalkSpeed = maxWalkSpeed;
        if (!onlyWalkSpeed && rotationRate != 0.f) _cachedRotationRate = rotationRate;
        maxWalkSpeed = 0.f;
        if (!onlyWalkSpeed) rotationRate = 0.f;
        return;
    }
    maxWalkSpeed = _cachedMaxWalkSpeed;
    if (!onlyWalkSpeed) rotationRate = _cachedRotationRate;
}

void MainCharacterController::SwitchLeanAnimator(bool enable) {
    Platform::LeaningAnimator* leaning = _leaningAnimator.Get();
    if (!leaning) return;
    if (!enable) {
        // Only a weight above zero is cached, so switching off twice doesn't store 0 and lose the
        // value to restore.
        if (leaning->rootWeight > 0) _cachedRootBlend = leaning->rootWeight;
        if (leaning->spineWeight > 0) _cachedSpineBlend = leaning->spineWeight;
        if (leaning->armsWeight > 0) _cachedArmsBlend = leaning->armsWeight;
        leaning->rootWeight = leaning->spineWeight = leaning->armsWeight = 0.f;
    } else {
        leaning->rootWeight = _cachedRootBlend;
        leaning->spineWeight = _cachedSpineBlend;
        leaning->armsWeight = _cachedArmsBlend;
    }
    // Sets both flags at once; Update overwrites them with the real state while no custom sub-mode
    // is active.
    leaning->isAccelerating = enable;
    leaning->isGrounded = enable;
}

// ---- the pieces of a hit this controller owns ----

void MainCharacterController::KnockDown(Vector3 force) {
    // The force is tested here as well as in TakeDamage, so a direct call can't bring NaN into the
    // motor either.
    if (_isDeleted || !Platform::IsFinite(force)) return;
    PauseGroundConstraint(0.1f);
    // Old velocity and movement input are wiped, so the throw comes from the force and not from
    // how the character was moving.
    SetVelocity(Vector3(0.f));
    SetMovementDirection(Vector3(0.f));
    // A push from behind makes the body fall forward. A force straight up or exactly sideways
    // gives 0 and counts as backward.
    _isFallingForward = Platform::Dot(GetForwardVector(), force) > 0;
    _pushForce = force;
    // The two copies live differently: Move spends _knockDownForce, while _pushForce lasts until
    // EnterLaying for the drop sound. A second knock-down before that Move replaces the first
    // force and isn't added to it.
    _knockDownForce = force;
    _knockDownPending = true;
}

// Health and death are settled first, because the choice of push depends on whether the character
// is now dead; blood, sound and OnDamage come last. A corpse can still be hit, so its body reacts
// to later blows.
void MainCharacterController::TakeDamage(float damage, Vector3 force, bool withBlood, bool withGore,
                                         bool forceFall, bool forceDeath) {
    if (IsInvincible && !forceDeath) return;
    // A NaN would reach the attribute set and the motor; such a hit is no hit.
    if (!std::isfinite(damage) || !Platform::IsFinite(force)) return;
    Platform::Transform* visual = _characterVisualObject.Get();
    if (visual == nullptr) {
        // Logged once per character; the hit itself still counts without a visual.
        if (!_reportedMissingVisual)
            Platform::Debug::LogError(fmt::format(
                "[MainCharacterController]: No character visual object | name = {0}", sceneObject().name()));
        _reportedMissingVisual = true;
    } else if (!visual->sceneObject().activeInHierarchy()) {
        return;  // a body already torn apart
    }

    Attributes* attributes = _attributes.Get();
    // Damage of 0 or less leaves health alone, so a hit can be a pure push and a negative value
    // doesn't heal.
    if (damage > 0 && attributes) attributes->ChangeAttributeByValue(AttributeNames::Health, -damage);
    if (forceDeath && attributes) attributes->SetAttributeValue(AttributeNames::Health, 0.f);
    if (forceDeath || Health() <= 0) {
        if (withGore) TearApart();
        Death();
    }

    const Vector3 planar(force.x, 0.f, force.z);
    // One of the three is enough. The planar length leaves out y: a force of (3, 0, 4) counts as
    // 5.
    const bool knockDown = forceFall || force.y >= kMinVerticalVelocityToFalling ||
                           Platform::Magnitude(planar) >= kMinPlanarVelocityToFalling;
    if (knockDown) {
        // Throws the living and the dead alike; a corpse thrown this way is cleaned up once it
        // lands and enters Laying.
        KnockDown(force);
    } else if (_isDead) {
        FallDead(force);
    } else if (!_isDeleted) {
        AddForce(force, Platform::ForceMode::Acceleration);
    }

    // Blood shows only once the shield is used up, and not while earlier particles are alive, so
    // quick hits don't restart the effect.
    if (Shield() <= 0 && withBlood)
        if (Platform::ParticleSystem* blood = _bloodFX.Get(); blood && blood->particleCount() == 0) blood->Play();

    // A killing blow gives no damage sound and no OnDamage; Death reports it through OnDeath.
    if (Health() > 0) {
        PlayOneShot(_damageSound);
        if (OnDamage.HasSubscribers()) OnDamage(damage, force);
    }
}

void MainCharacterController::TearApart() {
    PlayOneShot(_goreSound);
    Platform::Transform* visual = _characterVisualObject.Get();
    if (visual == nullptr) return;
    // Hiding the visual also marks the body as torn: TakeDamage returns early once it is inactive.
    visual->sceneObject().SetActive(false);
    if (Platform::ParticleSystem* gore = _goreFX.Get()) {
        gore->transform().SetPosition(visual->position());
        gore->Play();
    }
}

// Handles a corpse whose hit was too weak for a knock-down. One whose vertical speed is at or
// below kDyingInTheAirVelocity goes on falling and lies down when it lands; otherwise it lies down
// at once.
void MainCharacterController::FallDead(Vector3 force) {
    _isFallingForward = Platform::Dot(GetForwardVector(), force) > 0;
    if (GetVelocity().y <= kDyingInTheAirVelocity) {
        PauseGroundConstraint(kGroundPauseOnHit);
        SetMovementDirection(Vector3(0.f));
        SetMovementMode(MovementMode::Custom, SubMode(Mode::UncontrolableFalling));
        return;
    }
    // Killed where it already lies: it enters lying no more, so its clean-up starts here.
    if (IsCustomMoveMode(Mode::Laying)) {
        DeleteUnusedComponents();
        return;
    }
    SetMovementMode(MovementMode::Custom, SubMode(Mode::Laying));
}

void MainCharacterController::PlayOneShot(const Platform::Ref<DataAssets::AudioElement>& sound) const {
    DataAssets::AudioElement* element = sound.Get();
    Platform::AudioSource* source = _audioSource.Get();
    if (element == nullptr || source == nullptr) return;
    if (Platform::AudioClip* clip = element->GetAudioClip()) source->PlayOneShot(clip);
}

void MainCharacterController::Death() {
    // Later hits on a corpse stop here, so its death isn't announced again.
    if (_isDead) return;
    if (OnDeath.HasSubscribers()) OnDeath(this);
    _isDead = true;
    if (_isPlayer) {
        UnregisterInventoryIdentifier();
        EventController::Raise<EventMessage::StopCameraFollow>();
        EventController::Raise<EventMessage::StopCameraFollow>();
        // A player who dies after completing the level gets no level-failed popup.
        if (!_isLevelCompleted)
            EventController::Raise<EventMessage::SetPopupInQueueByEnum>(HelpfulScripts::DataAssets::PopupNames::LevelFailedPopup,
                                                                        HelpfulScripts::EventSystem::PopupArgs{});
        return;
    }
    // The player has returned above, so only other characters carrying the enemies tag are
    // reported.
    if (HelpfulScripts::Tags::TagExtensions::HasTag(&sceneObject(), kEnemiesTag))
        EventController::Raise<EventMessage::OnEnemyDeath>(this);
}

void MainCharacterController::UnregisterInventoryIdentifier() {
    Platform::InventoryIdentifier* identifier = _inventoryIdentifier.Get();
    if (identifier == nullptr) {
        Platform::Debug::LogWarning(fmt::format(
            "[MainCharacterController]: No inventory identifier to unregister | name = {0}", sceneObject().name()));
        return;
    }
    identifier->Unregister();
}

// Reached from EnterLaying for a corpse coming to rest, or from FallDead for one that already
// lies. With _removeUnusedComponents off, nothing is destroyed and the body stays in the scene,
// but _isDeleted is still set.
void MainCharacterController::DeleteUnusedComponents() {
    if (_isDeleted) return;
    if (MotorInventoryEquipment* equipment = _equipment.Get()) equipment->HideAllEquipments();
    if (_removeUnusedComponents) {
        if (Platform::Transform* visual = _characterVisualObject.Get()) {
            // Detached so that destroying the character's object doesn't take the visible body
            // with it before the shrink has finished.
            visual->SetParent(nullptr, true);
            Platform::Ref<Platform::SceneObject> body{&visual->sceneObject()};
            Platform::Sequence shrink = Platform::Tw::Sequence();
            shrink.AppendInterval(kBodyShrinkDelay)
                .Append(Platform::Tw::Scale(Platform::Ref<Platform::Transform>(visual), 0.f, kBodyShrinkDuration)
                            .SetEase(Platform::Ease::InBack));
            shrink.SetTarget(body);
            shrink.OnComplete([body] {
                // The body may already be gone when the shrink ends, so the reference is tested
                // first.
                if (Platform::SceneObject* object = body.Get()) Platform::Object::Destroy(object);
            });
        }
        if (MotorClipMonitor* monitor = _clipMonitor.Get()) Platform::Object::Destroy(monitor);
        if (Platform::LeaningAnimator* leaning = _leaningAnimator.Get())
            Platform::Object::Destroy(leaning, kLeaningDestroyDelay);
        Platform::Object::Destroy(&sceneObject(), kObjectDestroyDelay);
    }
    _isDeleted = true;
}

}  // namespace Korvane::Scripts::Characters
