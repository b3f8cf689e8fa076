/*
 * Small scene components for destroying objects, following a transform, throwing spawned objects,
 * turning with a target and centring a parent on what it holds. They work independently, except
 * that the thrower creates its objects through SceneObjectReference. Reflect exposes the fields
 * that content fills in; after that the work starts from an engine callback or from a method
 * registered for content to call. Other objects are held as Ref and resolved with Get() when
 * needed, because they may be destroyed between two uses. Work that outlasts a call either belongs
 * to its component or carries copies of all it needs.
 */
#include "toolkit/gameplay/gameplay_helpers.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/assets/assets.h"
#include "platform/core/instantiate.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/streams/stream.h"
#include "platform/time/time.h"
#include "toolkit/utils/destroy_queue.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// ---- Destroyer ----

void Destroyer::Reflect(Platform::TypeBuilder<Destroyer>& type) {
    type.Field("_doDestroyOnAwake", &Destroyer::_doDestroyOnAwake)
        .Field("_componentsToDestroy", &Destroyer::_componentsToDestroy)
        .Field("_sceneObjectsToDestroy", &Destroyer::_sceneObjectsToDestroy)
        .Field("_delay", &Destroyer::_delay)
        .Field("_delayFrame", &Destroyer::_delayFrame)
        .Field("_addToDestroyQueue", &Destroyer::_addToDestroyQueue)
        .Method("DoDestroy", &Destroyer::DoDestroy);
}

void Destroyer::Awake() {
    if (_doDestroyOnAwake) DoDestroy();
}

// Components go first, then whole objects, both through Schedule. The objects are rewrapped as
// Ref<Object>, the common type it takes.
void Destroyer::DoDestroy() {
    for (const auto& component : _componentsToDestroy) Schedule(component);
    for (const auto& object : _sceneObjectsToDestroy) Schedule(Platform::Ref<Platform::Object>(object.Get()));
}

// The entry is captured now: the arrays may change before a delayed destruction runs.
void Destroyer::Schedule(Platform::Ref<Platform::Object> entry) {
    // An empty slot in either array is skipped.
    if (!entry) return;
    // The queue outranks the frame delay, which outranks the delay in _delay. With the queue on,
    // _delayFrame 3 and _delay 2 are both ignored and the entry is handed over at once; with it
    // off, the 3 frames count and _delay is still ignored.
    if (_addToDestroyQueue) {
        if (auto* object = dynamic_cast<Platform::SceneObject*>(entry.Get()))
            DestroySceneObject(object);
        else
            DestroyComponent(entry.Get());
        return;
    }
    // Skips _delayFrame - 1 updates and acts on the next: for 3, two pass and the third destroys.
    // The check for more than 0 keeps the skip count from going negative.
    if (_delayFrame > 0) {
        // On the destroyer's own frames: destroying the destroyer first cancels it.
        Platform::Streams::UpdateOf(Platform::Ref<Platform::Object>(this), Platform::StreamGate::Always)
            .Skip(_delayFrame - 1)
            .First()
            .Subscribe([entry](const Platform::Unit&) {
                // Resolved again here, since something else may have destroyed the target during
                // the wait.
                if (Platform::Object* target = entry.Get()) Platform::Object::Destroy(target);
            })
            .AddTo(Platform::Ref<Platform::Object>(this));
        return;
    }
    Platform::Object::Destroy(entry.Get(), _delay);
}

// Schedule gets here only with the queue on. The immediate branch serves direct calls, which wait
// for neither delay.
void Destroyer::DestroyComponent(Platform::Object* object) {
    if (!object) return;
    if (!_addToDestroyQueue) {
        Platform::Object::Destroy(object);
        return;
    }
    DestroyQueue* queue = DestroyQueue::Instance();
    auto* component = dynamic_cast<Platform::Component*>(object);
    // The queue takes a component or a scene object, so an object that is neither is logged and
    // left alone, as is anything when there is no queue.
    if (!queue || !component) {
        Platform::Debug::LogError(fmt::format("[Destroyer]: No destroy queue to take the object | name = {0}",
                                              object->name()));
        return;
    }
    queue->AddInDestroyQueue(component);
}

void Destroyer::DestroySceneObject(Platform::SceneObject* object) {
    if (!object) return;
    if (!_addToDestroyQueue) {
        Platform::Object::Destroy(object);
        return;
    }
    DestroyQueue* queue = DestroyQueue::Instance();
    if (!queue) {
        Platform::Debug::LogError(fmt::format("[Destroyer]: No destroy queue to take the object | name = {0}",
                                              object->name()));
        return;
    }
    queue->AddInDestroyQueue(object);
}

// ---- TransformFollower ----

void TransformFollower::Reflect(Platform::TypeBuilder<TransformFollower>& type) {
    type.Field("_isFollowMainCamera", &TransformFollower::_isFollowMainCamera)
        .Field("_followTarget", &TransformFollower::_followTarget)
        .Field("_offset", &TransformFollower::_offset)
        .Field("_isLocalOffset", &TransformFollower::_isLocalOffset)
        .Field("_isXFollow", &TransformFollower::_isXFollow)
        .Field("_isYFollow", &TransformFollower::_isYFollow)
        .Field("_isZFollow", &TransformFollower::_isZFollow)
        .Field("_isKeepSameRotation", &TransformFollower::_isKeepSameRotation)
        .Field("_isXFollowRot", &TransformFollower::_isXFollowRot)
        .Field("_isYFollowRot", &TransformFollower::_isYFollowRot)
        .Field("_isZFollowRot", &TransformFollower::_isZFollowRot)
        .Field("_smoothFollow", &TransformFollower::_smoothFollow)
        .Field("_followSpeed", &TransformFollower::_followSpeed)
        .Field("_maxDistance", &TransformFollower::_maxDistance)
        .Field("_destroyOnMainTargetNull", &TransformFollower::_destroyOnMainTargetNull)
        .Field("_framesToPass", &TransformFollower::_framesToPass)
        .Field("IsFollowing", &TransformFollower::IsFollowing);
}

// The main camera only fills an empty target; one set in content wins. It is looked up once, so a
// later change of main camera is not picked up.
void TransformFollower::Start() {
    if (_isFollowMainCamera && !_followTarget)
        if (Platform::Camera* camera = Platform::Camera::main().Get())
            _followTarget = Platform::Ref<Platform::Transform>(&camera->transform());
}

void TransformFollower::LateUpdate() {
    if (!IsFollowing) return;
    // With _framesToPass at 2, two frames pass after a move and the third moves again, so the
    // follower updates every third frame.
    if (_framesPassed < _framesToPass) {
        ++_framesPassed;
        return;
    }
    Platform::Transform* target = _followTarget.Get();
    // The frame counter is reset only past this point, so while the target is missing each frame
    // looks for it again, and following resumes as soon as there is one.
    if (!target) {
        if (_destroyOnMainTargetNull) Platform::Object::Destroy(&sceneObject());
        return;
    }
    _framesPassed = 0;

    Platform::Transform& own = transform();
    _transformPosition = own.position();
    _followTargetPosition = target->position();
    // A local offset is a point in the target's own space and turns with it; otherwise the offset
    // is added along the world axes.
    const Platform::Vector3 followed = _isLocalOffset ? target->TransformPoint(_offset) : _followTargetPosition + _offset;
    // An axis that is switched off keeps the follower's own coordinate.
    _targetVector = {_isXFollow ? followed.x : _transformPosition.x, _isYFollow ? followed.y : _transformPosition.y,
                     _isZFollow ? followed.z : _transformPosition.z};
    // With the flag off these members keep old values. That does no harm, as targetAngles is then
    // computed but not applied.
    if (_isKeepSameRotation) {
        _transformRotation = own.eulerAngles();
        _followTargetRotation = target->eulerAngles();
    }
    const Platform::Vector3 targetAngles{_isXFollowRot ? _followTargetRotation.x : _transformRotation.x,
                                         _isYFollowRot ? _followTargetRotation.y : _transformRotation.y,
                                         _isZFollowRot ? _followTargetRotation.z : _transformRotation.z};
    if (!_smoothFollow) {
        own.SetPosition(_targetVector);
        if (_isKeepSameRotation) own.SetEulerAngles(targetAngles);
        return;
    }
    // The share of the remaining way covered this frame: speed 5 at 0.02 s gives 0.1. A long frame
    // of 0.5 s would give 2.5, and the clamp to 1 makes it land on the goal, not beyond it.
    const float t = std::clamp(_followSpeed * Platform::Time::deltaTime(), 0.f, 1.f);
    _lerpResult = Platform::Lerp(_transformPosition, _targetVector, t);
    // A leash around the target's position, not around the offset point; 0 or less turns it off.
    // With a limit of 2, a result 5 units away is pulled in along the same line to 2 units.
    if (_maxDistance > 0 && Platform::Distance(_lerpResult, _followTargetPosition) > _maxDistance)
        _lerpResult = _followTargetPosition + Platform::SafeNormalize(_lerpResult - _followTargetPosition) * _maxDistance;
    own.SetPosition(_lerpResult);
    // Component by component and without wrapping, as the follower always did.
    if (_isKeepSameRotation) own.SetEulerAngles(Platform::Lerp(_transformRotation, targetAngles, t));
}

// ---- SceneObjectReference ----

Platform::SceneObject* SceneObjectReference::InstantiateSceneObject(Platform::Transform* parent) const {
    // An invalid asset key or an empty template leaves the switch and ends in the throw, so an
    // unassigned reference reaches the caller as an exception and not as null.
    switch (_referenceType) {
        case ReferenceType::Asset:
            if (_assetReference.RuntimeKeyIsValid())
                return Platform::Assets::Instantiate(_assetReference, Platform::Ref<Platform::Transform>(parent)).Get();
            break;
        case ReferenceType::Template:
            if (const Platform::SceneObject* original = _template.Get()) return Platform::Instantiate(*original, parent);
            break;
    }
    throw std::invalid_argument("No sceneObject assigned");
}

// ---- RandomAmountObjectThrower ----

namespace {

struct ThrowForces {
    float minForce, maxForce, maxUpward;
};

// A free function that takes all it needs as arguments, so a timer can call it after the thrower
// is gone.
void SpawnThrown(const SceneObjectReference& reference, Platform::Vector3 position, ThrowForces forces) {
    Platform::SceneObject* spawned = reference.InstantiateSceneObject();
    spawned->transform().SetPosition(position);
    // An object without a Rigidbody is just placed, with no impulse.
    if (auto* body = spawned->GetComponent<Platform::Rigidbody>()) {
        // Only x and z of the random point are used; the upward push has its own draw starting at
        // 1. With r.x 0.5, r.z -0.2, f 4 and u 3 the impulse is (2, 3, -0.8).
        const Platform::Vector3 r = Platform::Random::insideUnitSphere();
        const float f = Platform::Random::Range(forces.minForce, forces.maxForce);
        const float u = Platform::Random::Range(1.f, forces.maxUpward);
        body->AddForce({r.x * f, u, r.z * f}, Platform::ForceMode::Impulse);
    }
}

}  // namespace

void RandomAmountObjectThrower::Reflect(Platform::TypeBuilder<RandomAmountObjectThrower>& type) {
    type.Field("_throwOnStart", &RandomAmountObjectThrower::_throwOnStart)
        .Field("_throwOrigin", &RandomAmountObjectThrower::_throwOrigin)
        .Field("_referenceSceneObject", &RandomAmountObjectThrower::_referenceSceneObject)
        .Field("_minAmount", &RandomAmountObjectThrower::_minAmount)
        .Field("_maxAmount", &RandomAmountObjectThrower::_maxAmount)
        .Field("_minThrowingForce", &RandomAmountObjectThrower::_minThrowingForce)
        .Field("_maxThrowingForce", &RandomAmountObjectThrower::_maxThrowingForce)
        .Field("_maxUpwardForce", &RandomAmountObjectThrower::_maxUpwardForce)
        .Field("_throwOverTime", &RandomAmountObjectThrower::_throwOverTime)
        .Field("_throwTime", &RandomAmountObjectThrower::_throwTime)
        .Method("ThrowObjects", &RandomAmountObjectThrower::ThrowObjects)
        .Method("InstantiateObject", &RandomAmountObjectThrower::InstantiateObject);
}

void RandomAmountObjectThrower::Start() {
    if (_throwOnStart) ThrowObjects();
}

// Also refreshes the remembered place, so once the origin is destroyed, calls go on returning
// where it last stood.
Platform::Vector3 RandomAmountObjectThrower::OriginPosition() {
    if (const Platform::Transform* origin = _throwOrigin.Get()) _lastOriginPosition = origin->position();
    return _lastOriginPosition;
}

void RandomAmountObjectThrower::ThrowObjects() {
    // Both ends inclusive; reversed bounds draw the minimum, the engine's rule for an empty range.
    const int upper = _maxAmount < std::numeric_limits<int>::max() ? _maxAmount + 1 : _maxAmount;
    // The upper bound is exclusive, hence the + 1 above: 2 and 5 become Range(2, 6), which draws 2
    // to 5. The largest int is passed unchanged, because adding 1 would overflow.
    const int n = Platform::Random::Range(_minAmount, upper);
    if (n <= 0) return;
    // Called for its side effect: it updates _lastOriginPosition, which is copied into Pending
    // below.
    OriginPosition();
    if (!_throwOverTime) {
        for (int i = 0; i < n; ++i) InstantiateObject();
        return;
    }
    // A drop must survive its thrower and its origin: each timer holds what it needs, and the origin's place
    // is tracked every frame until the last drop is out.
    struct Pending {
        SceneObjectReference reference;
        Platform::Ref<Platform::Transform> origin;
        Platform::Vector3 lastPosition;
        ThrowForces forces;
        int left;
        Platform::Disposable tracking;
    };
    // Shared by the tracking callback and by each timer, so it lives until the last of them lets
    // go, whatever happens to the thrower.
    auto pending = std::make_shared<Pending>(Pending{_referenceSceneObject, _throwOrigin, _lastOriginPosition,
                                                     ThrowForces{_minThrowingForce, _maxThrowingForce, _maxUpwardForce},
                                                     n, {}});
    pending->tracking = Platform::Streams::EveryUpdate().Subscribe([pending](const Platform::Unit&) {
        if (const Platform::Transform* origin = pending->origin.Get()) pending->lastPosition = origin->position();
    });
    // The first drop goes out at once and the last one interval before _throwTime: 4 drops over 2
    // s fall at 0, 0.5, 1 and 1.5 s. The return above for n <= 0 rules out a division by zero.
    const float interval = _throwTime / static_cast<float>(n);
    auto spawn = [pending] {
        if (const Platform::Transform* origin = pending->origin.Get()) pending->lastPosition = origin->position();
        // A failed drop is logged and still counted below; otherwise left would never reach 0 and
        // the tracking would run on.
        try {
            SpawnThrown(pending->reference, pending->lastPosition, pending->forces);
        } catch (const std::exception& e) {
            Platform::Debug::LogException(e, "RandomAmountObjectThrower.InstantiateObject");
        }
        // The tracking callback holds pending, and pending holds the tracking subscription.
        // Disposing it with the last drop ends the per-frame work.
        if (--pending->left == 0) pending->tracking.Dispose();
    };
    for (int i = 0; i < n; ++i) {
        const float due = interval * static_cast<float>(i);
        // Written as a negation so that NaN counts as due too. It covers the first drop, and all
        // of them when _throwTime is 0 or negative.
        if (!(due > 0.f)) {
            spawn();
            continue;
        }
        // Not tied to the component, unlike Destroyer's frame delay, so the remaining drops come
        // even after the thrower is destroyed.
        Platform::Streams::Timer(due).Subscribe([spawn](const std::int64_t&) { spawn(); });
    }
}

// Throws a single object now. Here an unassigned reference throws through to the caller, while the
// timed drops catch it.
void RandomAmountObjectThrower::InstantiateObject() {
    SpawnThrown(_referenceSceneObject, OriginPosition(),
                ThrowForces{_minThrowingForce, _maxThrowingForce, _maxUpwardForce});
}

// ---- LookAtOriginRotator ----

void LookAtOriginRotator::Reflect(Platform::TypeBuilder<LookAtOriginRotator>& type) {
    type.Field("_target", &LookAtOriginRotator::_target)
        .Field("_speed", &LookAtOriginRotator::_speed)
        .Field("_lerpSpeed", &LookAtOriginRotator::_lerpSpeed);
}

// Records the starting yaw, so the first Update measures only what the target has turned since.
void LookAtOriginRotator::Start() {
    if (const Platform::Transform* target = _target.Get()) _previousYRotation = target->eulerAngles().y;
}

void LookAtOriginRotator::Update() {
    const Platform::Transform* target = _target.Get();
    if (!target) return;
    const float yaw = target->eulerAngles().y;
    // Wrapped, so crossing 0°/360° is a small turn and not a lurch the other way round.
    const float turned = Platform::Mathf::DeltaAngle(_previousYRotation, yaw);
    // The angle follows how far the target turned this frame, not where it points. From 350° to
    // 10° is a turn of 20; at _speed 2 the goal is 40, and a step of 0.1 takes the angle from 0 to
    // 4. Once the target stops, the goal is 0 and the angle eases back.
    _rotationDelta = Platform::Mathf::LerpAngle(_rotationDelta, turned * _speed,
                                                Platform::Time::deltaTime() * _lerpSpeed);
    const Platform::Vector3 own = transform().localEulerAngles();
    // Only the local y is replaced; x and z keep what others have set.
    transform().SetLocalEulerAngles({own.x, _rotationDelta, own.z});
    _previousYRotation = yaw;
}

// ---- CenterParent ----

void CenterParent::Reflect(Platform::TypeBuilder<CenterParent>& type) {
    type.Field("_toMeshCenter", &CenterParent::_toMeshCenter)
        .Method("CenterParentToTarget", &CenterParent::CenterParentToTarget)
        .Method("CenterParentToMesh", &CenterParent::CenterParentToMesh)
        .Method("CenterParentToChild", &CenterParent::CenterParentToChild);
}

void CenterParent::CenterParentToTarget() {
    if (_toMeshCenter)
        CenterParentToMesh();
    else
        CenterParentToChild();
}

void CenterParent::CenterParentToMesh() {
    Platform::MeshRenderer* renderer = sceneObject().GetComponentInChildren<Platform::MeshRenderer>();
    // Without a mesh below, nothing moves.
    if (!renderer) return;
    Platform::Transform& meshObject = renderer->transform();
    Platform::Transform& own = transform();
    // The renderer on this very object: centring it on itself would make it its own parent.
    if (&meshObject == &own) return;
    // The direct parent may be an object between this one and the mesh, so it is remembered and
    // not assumed to be this transform.
    Platform::Transform* formerParent = meshObject.parent();
    const int siblingIndex = meshObject.GetSiblingIndex();
    // Detached with its world position kept, so the move on the next line doesn't carry the mesh
    // along.
    meshObject.SetParent(nullptr, true);
    own.SetPosition(renderer->bounds().center);
    meshObject.SetParent(formerParent, true);
    // Attaching again doesn't keep the old place among the siblings, so it is put back.
    meshObject.SetSiblingIndex(siblingIndex);
}

void CenterParent::CenterParentToChild() {
    Platform::Transform& own = transform();
    // Copied: detaching changes the list being walked. No children, nothing to centre on.
    const std::vector<Platform::Transform*> children = own.children();
    if (children.empty()) return;
    // Averages the children's own positions, not the bounds of their meshes: children at x 0, 4
    // and 8 put the parent at 4.
    Platform::Vector3 sum{0.f};
    for (Platform::Transform* child : children) {
        // All children are detached before the parent moves, so they keep their places in the
        // world.
        child->SetParent(nullptr, true);
        sum += child->position();
    }
    own.SetPosition(sum / static_cast<float>(children.size()));
    // Attached again in the copied order, which keeps the order among the children.
    for (Platform::Transform* child : children) child->SetParent(&own, true);
}

// A record is a value held in another type's field, as _referenceSceneObject is, so unlike the
// components below it is registered without a base class.
KORVANE_REGISTER_RECORD(SceneObjectReference);
KORVANE_REGISTER_COMPONENT(Destroyer, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(TransformFollower, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(RandomAmountObjectThrower, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(LookAtOriginRotator, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(CenterParent, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
