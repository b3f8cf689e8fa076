/*
 * Turns held-trigger calls into paced shots from a preloaded projectile pool. InitEquippable reads
 * the timing and fills the pool; Use runs the timers and only counts a shot as pending; LateUpdate
 * then plays the effects and calls Shoot for each pending one. Update reports the cooldown that
 * Use started as reload progress. OnEquippableDestroy empties the pool, and an empty pool is what
 * makes LateUpdate drop shots. Subclasses change the pool size and the firing pattern through
 * InitProjectiles and Shoot.
 */
#include "characters/shootable.h"

#include <cmath>

#include <fmt/format.h>

#include "characters/inventory_equipment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/render/effects.h"
#include "platform/render/particle_system.h"
#include "platform/time/time.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Characters {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::Vector3;

namespace {
// Compared with a squared length, so a level part no longer than 0.001 counts as vertical.
constexpr float kLevelEpsilon = 1e-6f;

// The one layer gate for both hit routes, the pool's callback and OnProjectileCollision. A target
// on a layer outside the mask is ignored.
void StrikeIfAttacked(const WeaponStrike& strike, Platform::LayerMask layers, Platform::Collider& target,
                      Vector3 direction, Vector3 position) {
    if (layers.Contains(Platform::LayerIndex(target.sceneObject().layer())))
        strike.Apply(target, direction, position, 1.f);
}
}  // namespace

void Shootable::Reflect(Platform::TypeBuilder<Shootable>& type) {
    type.Field("_shotOrigin", &Shootable::_shotOrigin)
        .Field("_projectileAsset", &Shootable::_projectileAsset)
        .Field("_shotFX", &Shootable::_shotFX)
        .Field("_shotFeedback", &Shootable::_shotFeedback);
}
KORVANE_REGISTER_COMPONENT(Shootable, Weapon);

bool Shootable::CheckShotTiming(float shotGap, float cooldown) {
    // A negative time is its own fault, whatever the other one holds: naming it keeps the log honest about
    // why the weapon stays silent.
    if (!(shotGap >= 0.f) || !(cooldown >= 0.f) || !std::isfinite(shotGap) || !std::isfinite(cooldown)) {
        Platform::Debug::LogError(
            fmt::format("[Shootable]: A shooting weapon needs a ShotGap and a Cooldown of 0 or more | ShotGap = "
                        "{0}, Cooldown = {1}",
                        shotGap, cooldown));
        return false;
    }
    if (shotGap == 0.f && cooldown == 0.f) {
        Platform::Debug::LogError(
            fmt::format("[Shootable]: A shooting weapon needs a ShotGap or a Cooldown above 0 | ShotGap = "
                        "{0}, Cooldown = {1}",
                        shotGap, cooldown));
        return false;
    }
    return true;
}

// A gap of 0.5 gives 4 / 0.5 = 8, plus 1 = 9 projectiles. A gap of 1.6 gives 2.5, which rounds to
// 2, so 3.
int Shootable::PoolSize(float shotGap, float cooldown) {
    if (!CheckShotTiming(shotGap, cooldown)) return 0;
    const float gap = shotGap != 0.f ? shotGap : cooldown;
    const float perLifetime = _projectilesMaxLifeTime / gap;
    // Tested as a float before the cast: a tiny gap gives a quotient too large for an int. A gap
    // of 0.01 wants 401 and gets 256.
    if (perLifetime > static_cast<float>(kMaxPoolSize - 1)) {
        Platform::Debug::LogError(
            fmt::format("[Shootable]: The projectile pool is capped | wanted = {0}, cap = {1}",
                        perLifetime + 1.f, kMaxPoolSize));
        return kMaxPoolSize;
    }
    return static_cast<int>(std::nearbyint(perLifetime)) + 1;
}

void Shootable::InitEquippable(const Platform::ItemInfo& itemInfo) {
    Weapon::InitEquippable(itemInfo);
    _shotGap = Attribute<float>("ShotGap", 0.f);
    _projectileSpeed = Attribute<float>("ProjectileSpeed", 0.f);
    // Detached with its world pose kept, so the effect no longer follows the weapon. PlayShotFX
    // therefore moves it to the muzzle at each shot, and OnEquippableDestroy has to destroy it
    // separately.
    if (Platform::ParticleSystem* fx = _shotFX.Get()) fx->transform().SetParent(nullptr, true);
    // Virtual call: a subclass may replace the count, so whatever its override reads must be set
    // before this init runs.
    InitProjectiles(PoolSize(_shotGap, _cooldown));
}

// Fills two parallel lists: entry i of the handles owns the instance of projectile i, which
// OnEquippableDestroy relies on. A count of 0 leaves both empty, and the weapon then fires
// nothing.
void Shootable::InitProjectiles(int count) {
    _projectiles.clear();
    _projectileOperationHandles.clear();
    _projectileIndex = 0;
    if (count <= 0) return;
    if (!_projectileAsset.IsValid()) {
        Platform::Debug::LogError(fmt::format(
            "[Shootable]: The weapon names no projectile template | name = {0}", sceneObject().name()));
        return;
    }
    _projectiles.reserve(static_cast<std::size_t>(count));
    _projectileOperationHandles.reserve(static_cast<std::size_t>(count));
    // The hit data, not the weapon, goes with each projectile: a bullet still flying after its weapon is gone
    // deals the weapon's damage.
    const std::shared_ptr<WeaponStrike> strike = Strike();
    const Platform::LayerMask layers = _layersToAttack;
    // The layer mask is captured by value, so a later change to _layersToAttack does not reach
    // projectiles already made.
    ProjectileBase::CollisionCallback onCollision = [strike, layers](Platform::Collider& target,
                                                                     Vector3 direction, Vector3 position) {
        StrikeIfAttacked(*strike, layers, target, direction, position);
    };
    for (int i = 0; i < count; ++i) {
        Platform::AssetHandle<Platform::SceneObject> handle =
            Platform::Assets::InstantiateAsync(_projectileAsset);
        handle.WaitForCompletion();
        Platform::SceneObject* instance = handle.Result().Get();
        ProjectileBase* projectile =
            instance != nullptr ? instance->GetComponentInChildren<ProjectileBase>(true) : nullptr;
        if (projectile == nullptr) {
            Platform::Debug::LogError(
                fmt::format("[Shootable]: A projectile could not be made and is skipped | AssetGUID = {0}",
                            _projectileAsset.guid));
            // This handle never joins the list, so the instance must be released here. The pool
            // ends up smaller than count, with both lists still aligned.
            if (instance != nullptr) Platform::Assets::ReleaseInstance(handle);
            continue;
        }
        projectile->Init(_projectileSpeed, onCollision, _projectilesMaxLifeTime);
        instance->SetActive(false);
        _projectiles.emplace_back(projectile);
        _projectileOperationHandles.push_back(std::move(handle));
    }
}

// Unlike the pool's callback, this reads the strike and the layers as they are at the time of the
// call.
void Shootable::OnProjectileCollision(Platform::Collider& target, Vector3 direction, Vector3 position) {
    StrikeIfAttacked(*Strike(), _layersToAttack, target, direction, position);
}

// Returns true only for a call that decides a shot. With a step of 0.02 and a gap of 0.05, the gap
// falls to 0.03, 0.01 and −0.01, so the third call after a shot may fire again.
bool Shootable::Use(bool inUse) {
    Equippable::Use(inUse);
    const float step = Platform::Time::fixedDeltaTime();
    if (_gapTimeLeft > 0) _gapTimeLeft -= step;
    if (_firstShotTimeDelayLeft > 0) _firstShotTimeDelayLeft -= step;
    if (_cooldownTimeLeft > 0) _cooldownTimeLeft -= step;
    if (!inUse) {
        // Each call with the trigger released restores the full delay. At a step of 0.02, the 13th
        // held call brings 0.25 below zero. The field starts at 0, so a weapon whose first call is
        // already held does not wait.
        _firstShotTimeDelayLeft = _firstShotTimeDelay;
        return false;
    }
    if (_gapTimeLeft > 0 || _firstShotTimeDelayLeft > 0) return false;
    if (_cooldownTimeLeft > 0) {
        if (Platform::AudioSource* source = _audioSource.Get(); source != nullptr && _playLoop)
            source->Stop();
        return false;
    }
    DecreaseUsageCount(1);
    ++_pendingShots;
    if (Platform::Transform* origin = _shotOrigin.Get()) MakeNoise(origin->position());
    _gapTimeLeft = _shotGap;
    ++_cooldownUsages;
    // With _cooldwonUseCount at 3, two shots return here and the third starts the cooldown. At 1
    // or less, every shot starts it.
    if (_cooldownUsages < _cooldwonUseCount) return true;
    _cooldownTimeLeft = _cooldown;
    _cooldownUsages = 0;
    if (!_isEventsDisabled) _reportingReload = true;
    return true;
}

void Shootable::Update() {
    if (!_reportingReload) return;
    if (_cooldownTimeLeft > 0) {
        // A cooldown of 2 with 0.5 left reports 0.75. The time left falls only in Use, so progress
        // stands still while nobody calls it.
        EventController::Raise<EventMessage::ReloadWeapon>(1.f - _cooldownTimeLeft / _cooldown);
        return;
    }
    // Cleared before the final 1, so the end of a reload is reported once.
    _reportingReload = false;
    EventController::Raise<EventMessage::ReloadWeapon>(1.f);
}

void Shootable::LateUpdate() {
    // Several Use calls may come between two frames; each shot they decided is fired here, in the
    // same late frame.
    for (; _pendingShots > 0; --_pendingShots) {
        if (_projectiles.empty()) {
            _pendingShots = 0;
            return;
        }
        PlayShotFX();
        Shoot();
        PlayUseSound();
    }
}

// The result is not normalised again: (0, 0.6, 0.8) becomes (0, 0, 0.8). Callers must test for the
// zero vector, which means there is no level direction to fire in.
Vector3 Shootable::LevelDirection(Vector3 direction) const {
    direction.y = 0.f;
    if (Platform::SqrMagnitude(direction) > kLevelEpsilon) return direction;
    Vector3 holder = HolderTransform()->forward();
    holder.y = 0.f;
    return Platform::SqrMagnitude(holder) > kLevelEpsilon ? holder : Vector3(0.f);
}

void Shootable::PlayShotFX() {
    Platform::Transform* origin = _shotOrigin.Get();
    if (Platform::ParticleSystem* fx = _shotFX.Get(); fx != nullptr && origin != nullptr) {
        fx->transform().SetPositionAndRotation(origin->position(), origin->rotation());
        fx->Play();
    }
    if (Platform::FeedbackPlayer* feedback = _shotFeedback.Get()) feedback->PlayFeedbacks();
}

void Shootable::Shoot() {
    Platform::Transform* origin = _shotOrigin.Get();
    if (origin == nullptr || _projectiles.empty()) return;
    const Vector3 direction = LevelDirection(origin->forward());
    if (direction == Vector3(0.f)) return;
    _projectilyDirection = direction;
    // A projectile that is gone (destroyed by something else) is passed over.
    for (std::size_t tries = 0; tries < _projectiles.size(); ++tries) {
        ProjectileBase* projectile = _projectiles[static_cast<std::size_t>(_projectileIndex)].Get();
        // Moves on even past a missing entry, so the next shot starts with the following slot: in
        // a pool of 3, slot 2 wraps to 0. The loop's bound ends the search when every projectile
        // is gone.
        _projectileIndex = (_projectileIndex + 1) % static_cast<int>(_projectiles.size());
        if (projectile == nullptr) continue;
        projectile->StartProjectile(origin->position(), direction);
        return;
    }
}

void Shootable::DisableAllEvents() {
    Weapon::DisableAllEvents();
    // PlayShotFX skips a null feedback, so dropping the reference is enough to silence it.
    _shotFeedback = nullptr;
}

void Shootable::OnEquippableDestroy() {
    _reportingReload = false;
    // Sent even when no reload was running, so a listener is not left showing a partly finished
    // one.
    EventController::Raise<EventMessage::ReloadWeapon>(1.f);
    for (std::size_t i = 0; i < _projectiles.size(); ++i)
        if (ProjectileBase* projectile = _projectiles[i].Get())
            projectile->OnProjectileDestroy(_projectileOperationHandles[i]);
    _projectiles.clear();
    _projectileOperationHandles.clear();
    _pendingShots = 0;
    // An effect on the weapon's own object is left alone here, since destroying it would destroy
    // the weapon's object as well.
    if (Platform::ParticleSystem* fx = _shotFX.Get(); fx != nullptr && &fx->sceneObject() != &sceneObject())
        Platform::Object::Destroy(&fx->sceneObject());
    _shotFX = nullptr;
}

}  // namespace Korvane::Scripts::Characters
