// Small reusable scene components: a configurable destroyer, a transform follower, a thrower that scatters
// spawned objects (the pickups enemies drop), the source of a spawned object, a sway rotator and a
// parent-centring aid.
#pragma once

#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Both lists keep Refs, while the single-object calls take raw pointers. A Ref can come up empty
// once its object is destroyed, so a list entry may outlast what it points to and has to be tested
// before use.
class Destroyer final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<Destroyer>& type);

    void DoDestroy();
    void DestroyComponent(Platform::Object* object);
    void DestroySceneObject(Platform::SceneObject* object);

    bool _doDestroyOnAwake = false;
    std::vector<Platform::Ref<Platform::Object>> _componentsToDestroy;
    std::vector<Platform::Ref<Platform::SceneObject>> _sceneObjectsToDestroy;
    float _delay = 0;
    int _delayFrame = 0;
    bool _addToDestroyQueue = false;

protected:
    void Awake() override;

private:
    // The handle is passed by value and typed as the common base Object, so a scheduled entry does
    // not depend on the list it came from staying unchanged.
    void Schedule(Platform::Ref<Platform::Object> entry);
};

// By default the three position axes are on, the three rotation axes are off, the offset is zero
// and smoothing is off. Code that adds this component at run time has to set whatever should
// differ.
class TransformFollower final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<TransformFollower>& type);

    bool IsFollowing = true;

    bool _isFollowMainCamera = false;
    Platform::Ref<Platform::Transform> _followTarget;
    Platform::Vector3 _offset{0.f};
    bool _isLocalOffset = false;
    bool _isXFollow = true;
    bool _isYFollow = true;
    bool _isZFollow = true;
    bool _isKeepSameRotation = false;
    bool _isXFollowRot = false;
    bool _isYFollowRot = false;
    bool _isZFollowRot = false;
    bool _smoothFollow = false;
    float _followSpeed = 0;
    float _maxDistance = 0;
    bool _destroyOnMainTargetNull = false;
    int _framesToPass = 0;
    int _framesPassed = 0;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    // These are members rather than locals, so their values carry over from one LateUpdate to the
    // next. All of them start at zero.
    Platform::Vector3 _targetVector{0.f};
    Platform::Vector3 _lerpResult{0.f};
    Platform::Vector3 _transformPosition{0.f};
    Platform::Vector3 _transformRotation{0.f};
    Platform::Vector3 _followTargetPosition{0.f};
    Platform::Vector3 _followTargetRotation{0.f};
};

// What a thrower spawns: a template held directly, or one reached through the asset loader.
class SceneObjectReference {
public:
// One list feeds both the enum and, through KORVANE_ENUM_NAMES after the class, its name table, so
// a new kind is added here once and the two cannot drift apart. Each entry carries its own number:
// Template is 0 and Asset is 1.
#define KORVANE_SCENE_OBJECT_REFERENCE_TYPE(X) X(Template, 0) X(Asset, 1)
    enum class ReferenceType : int { KORVANE_SCENE_OBJECT_REFERENCE_TYPE(KORVANE_ENUM_DECLARE_MEMBER_) };

    static void Reflect(Platform::TypeBuilder<SceneObjectReference>& type) {
        // The strings are separate from the member pointers: renaming a member does not rename the
        // reflected field, so both have to be changed together if they are to stay alike.
        type.Field("_referenceType", &SceneObjectReference::_referenceType)
            .Field("_template", &SceneObjectReference::_template)
            .Field("_assetReference", &SceneObjectReference::_assetReference);
    }

    // Throws "No sceneObject assigned" when there is nothing to make.
    Platform::SceneObject* InstantiateSceneObject(Platform::Transform* parent = nullptr) const;

    // Selects between the two sources below. Both members exist whichever kind is chosen, so
    // filling _assetReference alone leaves the kind at Template.
    ReferenceType _referenceType = ReferenceType::Template;
    Platform::Ref<Platform::SceneObject> _template;
    Platform::AssetReference _assetReference;
};

KORVANE_ENUM_NAMES(SceneObjectReference::ReferenceType, KORVANE_SCENE_OBJECT_REFERENCE_TYPE)

class RandomAmountObjectThrower final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<RandomAmountObjectThrower>& type);

    void ThrowObjects();
    void InstantiateObject();
    int GetMinAmount() const { return _minAmount; }
    int GetMaxAmount() const { return _maxAmount; }
    // Stores the pair exactly as given, without ordering or clamping: after (2, 5) the getters
    // return 2 and 5, and after (5, 2) they return 5 and 2. Passing the smaller number first is up
    // to the caller.
    void SetMinMaxAmount(int min, int max) {
        _minAmount = min;
        _maxAmount = max;
    }

    bool _throwOnStart = false;
    Platform::Ref<Platform::Transform> _throwOrigin;
    // Held by value, so each thrower has its own choice of source and changing one does not affect
    // another.
    SceneObjectReference _referenceSceneObject;
    int _minAmount = 0;
    int _maxAmount = 0;
    float _minThrowingForce = 0;
    float _maxThrowingForce = 0;
    // Starts at 3, unlike the two throwing forces, which start at 0, and has no matching minimum
    // field.
    float _maxUpwardForce = 3;
    bool _throwOverTime = false;
    float _throwTime = 0;

protected:
    void Start() override;

private:
    // The origin's place now, or where it was last seen once it is gone, so a delayed drop is never lost.
    Platform::Vector3 OriginPosition();

    // The fallback behind OriginPosition. It is the zero vector until a position has been stored
    // in it.
    Platform::Vector3 _lastOriginPosition{0.f};
};

class LookAtOriginRotator final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<LookAtOriginRotator>& type);

    Platform::Ref<Platform::Transform> _target;
    float _speed = 0;
    float _lerpSpeed = 0;

protected:
    void Start() override;
    void Update() override;

private:
    // This pair lives in the component, so it persists from one Update to the next.
    float _rotationDelta = 0;
    float _previousYRotation = 0;
};

class CenterParent final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<CenterParent>& type);

    void CenterParentToTarget();
    void CenterParentToMesh();
    void CenterParentToChild();

    bool _toMeshCenter = false;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
