// The base of every ability slot of the hero: the use check, the shared lock, the reload and the HUD icon.
//
// The lock is shared by all abilities through the bus (IsOneOfAbilityUsing). An ability frees it only while
// it holds it itself: a release after another ability took the lock changes nothing, so no ability frees
// the lock for another. Every delayed step (reload, clip ends, delays) holds handles to the ability and its
// owner and does nothing once either is gone.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "characters/motor_clip_monitor.h"
#include "platform/anim/animation_clip.h"
#include "platform/assets/asset_reference.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class AudioSource;
class SceneObject;
class Sprite;
class Transform;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::DataAssets {
class AudioElement;
}

namespace Korvane::Scripts::Characters {
class MainCharacterController;
class MotorClipMonitor;
class MotorInventoryEquipment;
}  // namespace Korvane::Scripts::Characters

namespace Korvane::Scripts::Characters::Abilities {

class CharacterAbility : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<CharacterAbility>& type);

    virtual void InitializeAbility(MainCharacterController* owner, int slot);
    virtual void UseAbility();
    // The UseAbility listener: runs the ability only for this slot, when it is not reloading, no ability acts,
    // and the owner is alive, on walkable ground and walking (not lying or getting up).
    void CheckAbility(int slot);
    void OnOneOfAbilityUsing(bool value);

    MainCharacterController* Owner() const { return _characterController.Get(); }
    int AbilityIndex() const { return _abilityIndex; }
    bool IsReloading() const { return _isReloading; }
    bool IsLockSet() const { return _isOneOfAbilityUsing; }
    bool HoldsLock() const { return _holdsLock; }
    Platform::Sprite* Icon() const;

    Platform::AssetReference _abilityIcon;
    Platform::Color _abilityIconColor = Platform::Color::White();
    float _reloadTime = 0;
    Platform::Ref<Platform::AudioSource> _audioSource;
    std::vector<Platform::Ref<DataAssets::AudioElement>> _useAbilitySounds;

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Frees the shared lock when this ability holds it; otherwise nothing.
    void ReleaseLock();
    void PlayAbilitySound(bool unlessPlaying = false);
    // Runs the action after that many seconds of game time, unless this ability is gone by then.
    void After(float seconds, std::function<void()> action);
    MotorClipMonitor* Monitor() const;
    MotorInventoryEquipment* Equipment() const;
    // The equipment slot's holder (the hand), or the owner's transform without one.
    Platform::Transform* Holder() const;
    // The owner's "Custom" sub-modes (knocked down, lying, getting up, climbing).
    bool OwnerIsCustom() const;
    bool OwnerWalks() const;
    // Binds a named clip event on the state the monitor will play the transition on.
    std::function<void()> BindClipEvent(const Platform::ClipTransition& transition, int layer,
                                        const std::string& name, std::function<void()> call);

    // Plays the clip through the owner's animation front; the end step runs after the clip's nominal length
    // while this ability exists, whether or not the clip still plays.
    template <class A>
    void PlayWithEnd(const Platform::ClipTransition& transition, float fade, Platform::Ref<Platform::AvatarMask> mask,
                     int layer, bool stopMovement, bool stopOthers, void (A::*end)()) {
        MotorClipMonitor* monitor = Monitor();
        if (monitor == nullptr) return;
        std::function<void()> onEnd;
        if (end != nullptr)
            onEnd = [self = Platform::Ref<A>(static_cast<A*>(this)), end] {
                if (A* ability = self.Get()) (ability->*end)();
            };
        monitor->PlayAnimation(transition, fade, std::move(mask), layer, std::move(onEnd), stopMovement, stopOthers);
    }
    bool ClipPlays(const Platform::ClipTransition& transition, int layer) const;
    // A new, active instance of the template under the parent (the template's local placement kept).
    static Platform::SceneObject* Spawn(const Platform::Ref<Platform::SceneObject>& original, Platform::Transform* parent);
    // Destroys what the handle names, when it still exists, and forgets it.
    static void DestroyHeld(Platform::Ref<Platform::SceneObject>& held);

    Platform::Ref<MainCharacterController> _characterController;
    int _abilityIndex = 0;
    bool _isReloading = false;
    bool _isOneOfAbilityUsing = false;

private:
    Platform::Ref<Platform::Sprite> _icon;
    bool _holdsLock = false;
};

}  // namespace Korvane::Scripts::Characters::Abilities
