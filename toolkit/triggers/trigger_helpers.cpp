/*
 * Forwards trigger and collision contacts to designer events when the other object passes the
 * filters, and runs the per-frame pulls of the two magnets. Both forwarders decide through
 * ContactFilters; the trigger one adds a layer test and a contact point. A magnet's pull starts
 * from OnTriggerEnter and continues in a routine. The routines are static and hold a handle to
 * their component instead of a bare pointer, so each must resolve that handle again after every
 * wait and stop when the component is gone.
 */
#include "toolkit/triggers/trigger_helpers.h"

#include "platform/math/mathf.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::HelpfulScripts::Triggers {

namespace {

constexpr float kTriggerReenableDelay = 0.1f;
constexpr float kPullSpeedUpSeconds = 1.f;

}  // namespace

// The filters are alternatives tried in turn, and the first match settles it. An object that fails
// the tag list is still accepted if it is the configured scene object.
bool ContactFilters::Accepts(const Platform::SceneObject& object) const {
    if (_variableSceneObjectTarget) {
        // The variable is read at each contact, so giving it another object retargets the filter
        // without touching this component. A variable that holds nothing matches nothing.
        const Platform::Ref<Platform::SceneObject>& held = _variableSceneObjectTarget->Value();
        if (held && held.Get() == &object) return true;
    }
    // An unset tag list must not count as a match, so it is ruled out before HasAllTags is asked.
    if (!_dataTagsTarget.empty() && Tags::TagExtensions::HasAllTags(&object, _dataTagsTarget)) return true;
    if (_sceneObjectTarget && _sceneObjectTarget.Get() == &object) return true;
    // This compares the object's own engine tag, a separate thing from the Tag assets tested
    // above.
    return !_tagTarget.empty() && object.CompareTag(_tagTarget);
}

void TriggerEnterExitEvents::Reflect(Platform::TypeBuilder<TriggerEnterExitEvents>& type) {
    type.Field("_triggerCollider", &TriggerEnterExitEvents::_triggerCollider)
        .Field("_ignoreTrigger", &TriggerEnterExitEvents::_ignoreTrigger);
    ContactFilters::ReflectFilters(type);
    type.Field("_layerMaskTarget", &TriggerEnterExitEvents::_layerMaskTarget)
        .Field("_onTriggerEnterEvent", &TriggerEnterExitEvents::_onTriggerEnterEvent)
        .Field("_onTriggerEnterPositionEvent", &TriggerEnterExitEvents::_onTriggerEnterPositionEvent)
        .Field("_onTriggerExitEvent", &TriggerEnterExitEvents::_onTriggerExitEvent)
        .Field("_onTriggerExitPositionEvent", &TriggerEnterExitEvents::_onTriggerExitPositionEvent);
}

bool TriggerEnterExitEvents::Accepts(const Platform::Collider& other) const {
    // Runs ahead of the filters, so with the flag set a trigger collider is refused even on the
    // configured target object.
    if (_ignoreTrigger && other.isTrigger()) return false;
    const Platform::SceneObject& object = other.sceneObject();
    // The qualified call is needed because this class's own Accepts hides the inherited one. The
    // layer mask is one more alternative, so a matching layer is enough by itself.
    return ContactFilters::Accepts(object) || _layerMaskTarget.Contains(object.layer());
}

// Raises the collider event first, then the position event with the point on the volume's bounds
// closest to the other object's position. Without a configured trigger collider only the first is
// raised.
void TriggerEnterExitEvents::Raise(Platform::Collider& other,
                                   const Platform::SceneEvent<Platform::Collider*>& colliderEvent,
                                   const Platform::SceneEvent<Platform::Vector3>& positionEvent) {
    // Taken before the event is invoked, since afterwards the reference may point to a destroyed
    // collider and only the handle can tell.
    const Platform::Ref<Platform::Collider> collider(&other);
    colliderEvent.Invoke(&other);
    // A listener may have destroyed either side; the point needs both.
    if (Platform::Collider* volume = _triggerCollider.Get(); volume && collider)
        positionEvent.Invoke(volume->ClosestPointOnBounds(other.transform().position()));
}

void TriggerEnterExitEvents::OnTriggerEnter(Platform::Collider& other) {
    if (Accepts(other)) Raise(other, _onTriggerEnterEvent, _onTriggerEnterPositionEvent);
}

void TriggerEnterExitEvents::OnTriggerExit(Platform::Collider& other) {
    if (Accepts(other)) Raise(other, _onTriggerExitEvent, _onTriggerExitPositionEvent);
}

void CollisionEnterExitEvents::Reflect(Platform::TypeBuilder<CollisionEnterExitEvents>& type) {
    ContactFilters::ReflectFilters(type);
    type.Field("_onCollisionEnterEvent", &CollisionEnterExitEvents::_onCollisionEnterEvent)
        .Field("_onCollisionExitEvent", &CollisionEnterExitEvents::_onCollisionExitEvent);
}

void CollisionEnterExitEvents::OnCollisionEnter(const Platform::Collision& collision) {
    // The collision holds its collider by handle, which may be empty; such a contact is dropped
    // because there is no object to filter.
    if (const Platform::Collider* other = collision.collider.Get(); other && Accepts(other->sceneObject()))
        _onCollisionEnterEvent.Invoke(collision);
}

void CollisionEnterExitEvents::OnCollisionExit(const Platform::Collision& collision) {
    if (const Platform::Collider* other = collision.collider.Get(); other && Accepts(other->sceneObject()))
        _onCollisionExitEvent.Invoke(collision);
}

void TriggerMagnetObject::Reflect(Platform::TypeBuilder<TriggerMagnetObject>& type) {
    type.Field("_magnetToTags", &TriggerMagnetObject::_magnetToTags)
        .Field("_triggerCollider", &TriggerMagnetObject::_triggerCollider)
        .Field("_magnetType", &TriggerMagnetObject::_magnetType)
        .Field("_magnetTranform", &TriggerMagnetObject::_magnetTranform)
        .Field("_magnetRigidbody", &TriggerMagnetObject::_magnetRigidbody)
        .Field("_speed", &TriggerMagnetObject::_speed)
        .Field("_delay", &TriggerMagnetObject::_delay)
        .Field("_distanceToInvoke", &TriggerMagnetObject::_distanceToInvoke)
        .Field("_event", &TriggerMagnetObject::_event);
}

void TriggerMagnetObject::Start() {
    // A pickup dropped onto its collector would otherwise be taken in the frame it appears.
    if (Platform::Collider* trigger = _triggerCollider.Get()) trigger->SetEnabled(false);
    StartCoroutine(EnableTriggerLater(Platform::Ref<TriggerMagnetObject>(this)));
}

// Both the magnet and its collider can be destroyed during the wait, so each handle is resolved
// only after it. The handle parameter is copied into the routine's frame and so outlives the call
// in Start.
Platform::Routine TriggerMagnetObject::EnableTriggerLater(Platform::Ref<TriggerMagnetObject> self) {
    co_await Platform::WaitForSeconds{kTriggerReenableDelay};
    if (TriggerMagnetObject* magnet = self.Get())
        if (Platform::Collider* trigger = magnet->_triggerCollider.Get()) trigger->SetEnabled(true);
}

void TriggerMagnetObject::OnTriggerEnter(Platform::Collider& other) {
    // The first matching collider becomes the target for good: nothing clears this flag, so later
    // entries, even after arrival, start no second pull.
    if (_attracting) return;
    if (!Tags::TagExtensions::HasAllTags(&other.sceneObject(), _magnetToTags)) return;
    _attracting = true;
    _magnetTo = Platform::Ref<Platform::Transform>(&other.transform());
    StartCoroutine(Attract(Platform::Ref<TriggerMagnetObject>(this)));
}

// Arrival is raised once and ends the pull: a delayed destroy in the handler must not credit it again.
Platform::Routine TriggerMagnetObject::Attract(Platform::Ref<TriggerMagnetObject> self) {
    // A delay of zero or less skips the wait altogether.
    if (self->_delay > 0) {
        co_await Platform::WaitForSeconds{self->_delay};
        // The component may have been destroyed during the delay, and the code below dereferences
        // the handle unchecked.
        if (!self) co_return;
    }
    // This reference is good only up to the next wait, so the loop below resolves the handle
    // afresh instead of using it.
    TriggerMagnetObject& start = *self;
    if (start._magnetType == MagnetType::Transform)
        if (Platform::Transform* moved = start._magnetTranform.Get()) {
            // In this mode the loop writes the position itself, so the body is made kinematic to
            // keep forces from moving it too, and the object's colliders are switched off so that
            // it is not stopped or touched on the way.
            if (Platform::Rigidbody* body = moved->sceneObject().GetComponent<Platform::Rigidbody>())
                body->SetIsKinematic(true);
            std::vector<Platform::Collider*> colliders;
            moved->sceneObject().GetComponents(colliders);
            for (Platform::Collider* collider : colliders) collider->SetEnabled(false);
        }
    start._currentSpeed = 0;
    // Raises _currentSpeed from 0 to _speed over one second while the loop below reads it each
    // frame, so the pull starts gently. The callbacks go through the handle because the tween runs
    // outside this routine, and the link ties it to the magnet.
    Platform::Tw::To([self] { return self ? self->_currentSpeed : 0.f; },
                     [self](float speed) {
                         if (TriggerMagnetObject* magnet = self.Get()) magnet->_currentSpeed = speed;
                     },
                     start._speed, kPullSpeedUpSeconds)
        .SetLink(Platform::Ref<Platform::Object>(self.Get()));

    while (true) {
        TriggerMagnetObject* magnet = self.Get();
        if (!magnet) co_return;
        Platform::Transform* target = magnet->_magnetTo.Get();
        // A target that disappears ends the pull just as arrival does, event included, so
        // listeners cannot take the event as proof that the target still exists.
        if (!target) {
            magnet->_event.Invoke();
            co_return;
        }
        // Read again each frame, so a moving target is followed.
        const Platform::Vector3 goal = target->position();
        Platform::Transform* moved = nullptr;
        if (magnet->_magnetType == MagnetType::Rigidbody) {
            if (Platform::Rigidbody* body = magnet->_magnetRigidbody.Get()) {
                // The force adds to the body's velocity each frame, so here _currentSpeed is a
                // velocity increment and not the travel speed it is in Transform mode.
                body->AddForce(Platform::SafeNormalize(goal - body->position()) * magnet->_currentSpeed,
                               Platform::ForceMode::VelocityChange);
                moved = &body->transform();
            }
        } else if ((moved = magnet->_magnetTranform.Get())) {
            // Scaling by the frame time makes the speed units per second: at speed 6 and a frame
            // of 0.02 seconds the object moves 0.12 units.
            const Platform::Vector3 step =
                Platform::SafeNormalize(goal - moved->position()) * magnet->_currentSpeed * Platform::Time::deltaTime();
            moved->SetPosition(moved->position() + step);
        }
        // With nothing to move, moved stays null, so arrival cannot be raised and the loop goes on
        // waiting. The limit is inclusive: at _distanceToInvoke 0.5, a distance of exactly 0.5
        // counts as arrived.
        if (moved && Platform::Distance(moved->position(), goal) <= magnet->_distanceToInvoke) {
            magnet->_event.Invoke();
            co_return;
        }
        co_await Platform::NextFrame{};
    }
}

void TaggedRigidbodyMagnet::Reflect(Platform::TypeBuilder<TaggedRigidbodyMagnet>& type) {
    type.Field("_attractingTarget", &TaggedRigidbodyMagnet::_attractingTarget)
        .Field("_tagsToAttract", &TaggedRigidbodyMagnet::_tagsToAttract)
        .Field("_magnetForce", &TaggedRigidbodyMagnet::_magnetForce)
        .Field("_counterName", &TaggedRigidbodyMagnet::_counterName)
        .Field("_distanceToCount", &TaggedRigidbodyMagnet::_distanceToCount);
}

void TaggedRigidbodyMagnet::OnTriggerEnter(Platform::Collider& other) {
    if (!Tags::TagExtensions::HasAllTags(&other.sceneObject(), _tagsToAttract)) return;
    const Platform::Ref<Platform::Rigidbody> body = other.attachedRigidbody();
    // The pull works through forces, so a tagged collider with no rigidbody attached is passed
    // over.
    if (!body) return;
    _attractingObjects.push_back(body);
    // Nothing else starts the pull: the first body in starts it, and it ends once the list has emptied.
    if (!_routine.IsRunning()) _routine = StartCoroutine(AttractingObjectsRoutine(Platform::Ref<TaggedRigidbodyMagnet>(this)));
}

Platform::Routine TaggedRigidbodyMagnet::AttractingObjectsRoutine(Platform::Ref<TaggedRigidbodyMagnet> self) {
    while (TaggedRigidbodyMagnet* magnet = self.Get()) {
        // Must come first in each pass, because the force loop dereferences every handle without
        // checking it. Destruction is the one thing that takes a body off the list; leaving the
        // trigger does not.
        std::erase_if(magnet->_attractingObjects, [](const Platform::Ref<Platform::Rigidbody>& b) { return !b; });
        if (magnet->_attractingObjects.empty()) co_return;
        // Without a live target no force is applied, but the bodies stay listed and the routine
        // keeps running, so the pull resumes once a target is set.
        if (const Platform::Transform* target = magnet->_attractingTarget.Get())
            for (const Platform::Ref<Platform::Rigidbody>& body : magnet->_attractingObjects)
                body->AddForce(Platform::SafeNormalize(target->position() - body->position()) * magnet->_magnetForce,
                               Platform::ForceMode::VelocityChange);
        co_await Platform::NextFrame{};
    }
}

KORVANE_REGISTER_COMPONENT(TriggerEnterExitEvents, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(CollisionEnterExitEvents, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(TriggerMagnetObject, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(TaggedRigidbodyMagnet, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Triggers
