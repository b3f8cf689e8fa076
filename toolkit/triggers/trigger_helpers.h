// Designer-configured reactions to contacts: enter/exit forwarders for triggers and collisions, and two
// magnets that pull tagged things.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "toolkit/data_assets/variables.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::HelpfulScripts::Triggers {

// The filters both forwarders share, as designer fields of each: an object is accepted when any configured
// filter holds; with none configured nothing is.
class ContactFilters {
public:
    // Takes the forwarder's own builder, so the filters are registered as fields of that component
    // and need no reflected type of their own. A new filter must be added here as well as in
    // Accepts.
    template <class T>
    static void ReflectFilters(Platform::TypeBuilder<T>& type) {
        type.Field("_variableSceneObjectTarget", &ContactFilters::_variableSceneObjectTarget)
            .Field("_dataTagsTarget", &ContactFilters::_dataTagsTarget)
            .Field("_sceneObjectTarget", &ContactFilters::_sceneObjectTarget)
            .Field("_tagTarget", &ContactFilters::_tagTarget);
    }
    // Tests the object alone. Conditions on the collider itself, such as being a trigger, belong
    // to the forwarder.
    bool Accepts(const Platform::SceneObject& object) const;

    // An indirect target: the object compared is whatever the variable holds at the moment of
    // contact.
    Platform::Ref<DataAssets::VariableSceneObject> _variableSceneObjectTarget;
    // One object must carry all of these tags to match; an empty list matches nothing.
    std::vector<Platform::Ref<Tags::Tag>> _dataTagsTarget;
    Platform::Ref<Platform::SceneObject> _sceneObjectTarget;
    std::string _tagTarget;
};

class TriggerEnterExitEvents final : public Platform::Behaviour, public ContactFilters {
public:
    static void Reflect(Platform::TypeBuilder<TriggerEnterExitEvents>& type);

    // Used only to compute the contact point. It does not limit which contacts are forwarded, and
    // while it is empty the position events stay silent.
    Platform::Ref<Platform::Collider> _triggerCollider;
    bool _ignoreTrigger = false;
    // Widens what the shared filters accept and does not narrow it: an object on one of these
    // layers passes even when every other filter fails.
    Platform::LayerMask _layerMaskTarget;
    Platform::SceneEvent<Platform::Collider*> _onTriggerEnterEvent;
    Platform::SceneEvent<Platform::Vector3> _onTriggerEnterPositionEvent;
    Platform::SceneEvent<Platform::Collider*> _onTriggerExitEvent;
    // Like its enter counterpart, raised after the collider event and skipped if a listener of
    // that event destroyed either collider.
    Platform::SceneEvent<Platform::Vector3> _onTriggerExitPositionEvent;

protected:
    void OnTriggerEnter(Platform::Collider& other) override;
    void OnTriggerExit(Platform::Collider& other) override;

private:
    // Hides the inherited overload that takes a scene object, so inside this class that one must
    // be called by its qualified name.
    bool Accepts(const Platform::Collider& other) const;
    void Raise(Platform::Collider& other, const Platform::SceneEvent<Platform::Collider*>& colliderEvent,
               const Platform::SceneEvent<Platform::Vector3>& positionEvent);
};

class CollisionEnterExitEvents final : public Platform::Behaviour, public ContactFilters {
public:
    static void Reflect(Platform::TypeBuilder<CollisionEnterExitEvents>& type);

    // Listeners receive the collision by reference, the same one the engine callback was given, so
    // they should copy what they need to keep.
    Platform::SceneEvent<const Platform::Collision&> _onCollisionEnterEvent;
    Platform::SceneEvent<const Platform::Collision&> _onCollisionExitEvent;

protected:
    void OnCollisionEnter(const Platform::Collision& collision) override;
    void OnCollisionExit(const Platform::Collision& collision) override;
};

// A pickup that flies to whatever carrying its tags touches its trigger.
class TriggerMagnetObject final : public Platform::Behaviour {
public:
// The single list of modes and their numbers. The enum below and the name table after the class
// both expand it, so a mode added here reaches both; the pull routine treats every value other
// than Rigidbody as Transform.
#define KORVANE_MAGNET_TYPE(X) X(Transform, 0) X(Rigidbody, 1)
    enum class MagnetType : int { KORVANE_MAGNET_TYPE(KORVANE_ENUM_DECLARE_MEMBER_) };

    static void Reflect(Platform::TypeBuilder<TriggerMagnetObject>& type);

    // The collecting object must carry all of these tags for its contact to start the pull.
    std::vector<Platform::Ref<Tags::Tag>> _magnetToTags;
    // Switched off in Start and on again 0.1 seconds later, so it should be the collider whose
    // contacts start the pull.
    Platform::Ref<Platform::Collider> _triggerCollider;
    MagnetType _magnetType = MagnetType::Transform;
    // The object moved in Transform mode, which need not be this component's own. _magnetRigidbody
    // takes its place in Rigidbody mode, and the field of the other mode is ignored.
    Platform::Ref<Platform::Transform> _magnetTranform;
    Platform::Ref<Platform::Rigidbody> _magnetRigidbody;
    // The full pull strength, reached one second after the pull begins: units per second in
    // Transform mode, velocity added per frame in Rigidbody mode.
    float _speed = 0;
    // Seconds between the contact and the start of the pull. The target is already fixed during
    // this time.
    float _delay = 0;
    float _distanceToInvoke = 0;
    // Raised at most once per component, on arrival or when the target is destroyed during the
    // pull.
    Platform::SceneEvent<> _event;

    // True from the accepted contact on, so it already holds during the delay and still holds
    // after arrival.
    bool IsAttracting() const { return _attracting; }

protected:
    void Start() override;
    void OnTriggerEnter(Platform::Collider& other) override;

private:
    static Platform::Routine EnableTriggerLater(Platform::Ref<TriggerMagnetObject> self);
    static Platform::Routine Attract(Platform::Ref<TriggerMagnetObject> self);

    // Held by handle because the collector can be destroyed while the pull is under way.
    Platform::Ref<Platform::Transform> _magnetTo;
    bool _attracting = false;
    // Written by the tween and read by the pull loop, which is how the two cooperate without
    // calling each other.
    float _currentSpeed = 0;
};

KORVANE_ENUM_NAMES(TriggerMagnetObject::MagnetType, KORVANE_MAGNET_TYPE)

class TaggedRigidbodyMagnet final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<TaggedRigidbodyMagnet>& type);

    // The bodies are pulled here and not to the trigger, so the two may be in different places.
    Platform::Ref<Platform::Transform> _attractingTarget;
    std::vector<Platform::Ref<Tags::Tag>> _tagsToAttract;
    // Velocity added to each listed body per frame, whatever its distance from the target.
    float _magnetForce = 0;
    // Read by nothing; kept so content that sets them loads. The save-key vocabulary lives above this layer,
    // so the key is held by its number.
    int _counterName = 0;
    float _distanceToCount = 0;

    // May contain handles to destroyed bodies, since pruning happens once per frame at the start
    // of a pass; check each before use.
    const std::vector<Platform::Ref<Platform::Rigidbody>>& AttractingObjects() const { return _attractingObjects; }
    // Follows the routine, so unlike the pickup's flag it turns false again once every pulled body
    // is gone, and a later entry can start a new pull.
    bool IsAttracting() const { return _routine.IsRunning(); }

protected:
    void OnTriggerEnter(Platform::Collider& other) override;

private:
    static Platform::Routine AttractingObjectsRoutine(Platform::Ref<TaggedRigidbodyMagnet> self);

    std::vector<Platform::Ref<Platform::Rigidbody>> _attractingObjects;
    // Kept so that a body entering during a pull joins the running routine instead of starting a
    // second one, which would apply the force twice per frame.
    Platform::RoutineHandle _routine;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Triggers
