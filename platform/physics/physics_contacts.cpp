// Contact notices: after each step the manifolds give this step's pair set, diffed against the last step's.
// The pair lists and the scratch of the pass live on between steps, so a step in a settled scene allocates
// nothing.
#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_dispatch.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace Korvane::Platform {

namespace {
// Contact points further apart than this are the manifold's look-ahead, not a touch.
constexpr float kContactOffset = 0.01f;
}  // namespace

void PhysicsWorld::DropPairsOf(InstanceId id) {
    std::erase_if(_pairs, [id](const PairState& pair) { return pair.key.low == id || pair.key.high == id; });
}

void PhysicsWorld::CollectPairs() {
    ContactScratch& s = _contactScratch;
    s.points.clear();
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kContactOffset) continue;
            Collider* c0 = ColliderOf(o0, nullptr, pt.m_index0);
            Collider* c1 = ColliderOf(o1, nullptr, pt.m_index1);
            if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
            const Rigidbody* b0 = c0->_native->body;
            const Rigidbody* b1 = c1->_native->body;
            const bool trigger = c0->isTrigger() || c1->isTrigger();
            if (trigger) {
                if (b0 == nullptr && b1 == nullptr) continue;
            } else {
                const bool dynamic = (b0 != nullptr && !b0->_isKinematic) || (b1 != nullptr && !b1->_isKinematic);
                if (!dynamic) continue;
            }
            const bool swap = c1->GetInstanceID() < c0->GetInstanceID();
            PairPoint p{};
            p.key = PairKey{std::min(c0->GetInstanceID(), c1->GetInstanceID()),
                            std::max(c0->GetInstanceID(), c1->GetInstanceID())};
            p.order = static_cast<std::uint32_t>(s.points.size());
            p.a = swap ? c1 : c0;
            p.b = swap ? c0 : c1;
            p.trigger = trigger;
            if (!trigger) {
                // The manifold's normal points from body1 toward body0.
                const Vector3 normalToward0 = FromBt(pt.m_normalWorldOnB);
                const Vector3 normal = swap ? -normalToward0 : normalToward0;
                const Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                p.contact = ContactPoint{point, normal, pt.getDistance()};
                p.impulse = normal * pt.getAppliedImpulse();
            }
            s.points.push_back(p);
        }
    }
    // By pair, manifold order within one (std::stable_sort would take a buffer from the heap).
    std::sort(s.points.begin(), s.points.end(), [](const PairPoint& x, const PairPoint& y) {
        if (x.key != y.key) return x.key < y.key;
        return x.order < y.order;
    });
    s.next.clear();
    s.nextContacts.clear();
    for (const PairPoint& p : s.points) {
        if (s.next.empty() || s.next.back().key != p.key) {
            PairState state;
            state.key = p.key;
            state.a = p.a;
            state.b = p.b;
            state.firstContact = static_cast<std::uint32_t>(s.nextContacts.size());
            s.next.push_back(state);
        }
        PairState& state = s.next.back();
        state.trigger = p.trigger;
        if (!p.trigger) {
            s.nextContacts.push_back(p.contact);
            ++state.contactCount;
            state.impulse += p.impulse;
        }
    }
}

void PhysicsWorld::Deliver(const PairState& pair, bool enter) {
    Collider* a = pair.a.Get();
    Collider* b = pair.b.Get();
    if (a == nullptr || b == nullptr || !a->_native->inWorld || !b->_native->inWorld) return;
    ContactScratch& s = _contactScratch;
    // Each behaviour once per pair, on its first side; a handful per pair, so a linear look-up is enough.
    s.targets.clear();
    auto gather = [&](Collider& self, bool sideA) {
        auto addObject = [&](SceneObject& object) {
            for (Component* comp : object.components()) {
                if (!comp->IsBehaviour()) continue;
                auto* behaviour = static_cast<Behaviour*>(comp);
                if (!behaviour->isActiveAndEnabled()) continue;
                const InstanceId id = behaviour->GetInstanceID();
                const bool seen = std::any_of(s.targets.begin(), s.targets.end(),
                                              [id](const auto& target) { return target.first.Id() == id; });
                if (!seen) s.targets.emplace_back(Ref<Behaviour>(behaviour), sideA);
            }
        };
        addObject(self.sceneObject());
        Rigidbody* body = self._native->body;
        if (body != nullptr && &body->sceneObject() != &self.sceneObject()) addObject(body->sceneObject());
    };
    gather(*a, true);
    gather(*b, false);

    // The notice of each side is described once, on its first receiver, into a reused Collision.
    bool described[2] = {false, false};
    auto describe = [&](Collider& self, Collider& other, bool sideA) -> const Collision& {
        Collision& c = s.notice[sideA ? 0 : 1];
        if (described[sideA ? 0 : 1]) return c;
        described[sideA ? 0 : 1] = true;
        c.collider = &other;
        c.rigidbody = other._native->body;
        c.sceneObject = &other.sceneObject();
        const Rigidbody* selfBody = self._native->body;
        const Rigidbody* otherBody = other._native->body;
        const Vector3 vs = selfBody != nullptr ? selfBody->velocity() : Vector3(0.f);
        const Vector3 vo = otherBody != nullptr ? otherBody->velocity() : Vector3(0.f);
        c.relativeVelocity = vo - vs;
        c.contacts.clear();
        c.impulse = Vector3(0.f);
        if (enter) {
            const auto first = _contacts.begin() + pair.firstContact;
            c.contacts.assign(first, first + pair.contactCount);
            c.impulse = pair.impulse;
            if (!sideA) {
                for (ContactPoint& p : c.contacts) p.normal = -p.normal;
                c.impulse = -c.impulse;
            }
        }
        return c;
    };
    // Indexed: a receiver's handler never reaches this list, but an index stays right whatever it does.
    for (std::size_t i = 0; i < s.targets.size(); ++i) {
        const auto [receiverRef, sideA] = s.targets[i];
        Behaviour* receiver = receiverRef.Get();
        Collider* self = sideA ? pair.a.Get() : pair.b.Get();
        Collider* other = sideA ? pair.b.Get() : pair.a.Get();
        if (receiver == nullptr || self == nullptr || other == nullptr || !receiver->isActiveAndEnabled()) continue;
        if (pair.trigger) {
            Engine::Guard(enter ? "Behaviour.OnTriggerEnter" : "Behaviour.OnTriggerExit", [&] {
                if (enter) ContactDispatch::TriggerEnter(*receiver, *other);
                else ContactDispatch::TriggerExit(*receiver, *other);
            });
        } else {
            const Collision& notice = describe(*self, *other, sideA);
            Engine::Guard(enter ? "Behaviour.OnCollisionEnter" : "Behaviour.OnCollisionExit", [&] {
                if (enter) ContactDispatch::CollisionEnter(*receiver, notice);
                else ContactDispatch::CollisionExit(*receiver, notice);
            });
        }
    }
}

void PhysicsWorld::DeliverContacts() {
    CollectPairs();
    ContactScratch& s = _contactScratch;
    // Both lists are ordered by key: one merge walk finds the pairs that left and the pairs that came.
    s.exits.clear();
    s.enters.clear();
    auto last = _pairs.begin();
    auto next = s.next.begin();
    while (last != _pairs.end() || next != s.next.end()) {
        if (next == s.next.end() || (last != _pairs.end() && last->key < next->key)) {
            s.exits.push_back(*last++);
        } else if (last == _pairs.end() || next->key < last->key) {
            s.enters.push_back(*next++);
        } else {
            ++last;
            ++next;
        }
    }
    _pairs.swap(s.next);
    _contacts.swap(s.nextContacts);
    // Handlers may remove colliders, which edits _pairs; they walk copies, and the contacts stay put.
    for (const PairState& p : s.exits) Deliver(p, false);
    for (const PairState& p : s.enters) Deliver(p, true);
}

}  // namespace Korvane::Platform
