/*
 * Turns the static query calls into a shape plus cast or overlap arguments and hands them to the
 * current PhysicsWorld, which does the geometry. Each public form picks a shape builder and then
 * one of a few shared helpers: nearest hit, caller's buffer, fresh vector, or yes/no. The helpers
 * collect into per-thread scratch lists, except where a cast's vector is itself the result, so a
 * list's contents last only until the next query on that thread. Settings calls pass straight
 * through, and layer names come from the engine's project settings.
 */
#include "platform/physics/physics.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace Korvane::Platform {

namespace {

// Looked up on every call rather than kept, so no reference outlives the world it came from.
PhysicsWorld& World() { return PhysicsWorld::Current(); }

using Shape = PhysicsWorld::QueryShape;
using Kind = PhysicsWorld::ShapeKind;

// Leaves kind and the size fields at QueryShape's defaults; the ray and line forms depend on that
// default kind meaning a ray.
Shape RayShape(Vector3 origin) {
    Shape s;
    s.center = origin;
    return s;
}
Shape SphereShape(Vector3 center, float radius) {
    Shape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}
// halfExtents runs from the center to a face, unlike BoxCollider::size, which is the full edge: at
// scale 1 a collider of size (1, 1, 1) matches half extents (0.5, 0.5, 0.5).
Shape BoxShape(Vector3 center, Vector3 halfExtents, Quaternion orientation) {
    Shape s;
    s.kind = Kind::Box;
    s.center = center;
    s.halfExtents = halfExtents;
    s.orientation = orientation;
    return s;
}
// Converts two end-sphere centres into a centre, a rotation from the up axis and a half height
// that leaves out the caps. For p1 = (0, 0, 0), p2 = (0, 4, 0) and radius 0.5 the centre is (0, 2,
// 0) and halfHeight is 2, while the whole capsule is 5 long. CapsuleCollider::height includes the
// caps, so the two measures must not be mixed.
Shape CapsuleShape(Vector3 p1, Vector3 p2, float radius) {
    Shape s;
    s.kind = Kind::Capsule;
    s.center = (p1 + p2) * 0.5f;
    s.radius = radius;
    s.halfHeight = Distance(p1, p2) * 0.5f;
    s.orientation = FromToRotation(kVectorUp, p2 - p1);
    return s;
}

// One list per thread, kept between calls so that repeated queries can reuse its capacity. Nothing
// here clears it: the callers count on Cast to replace what the last query left.
std::vector<RaycastHit>& Scratch() {
    thread_local std::vector<RaycastHit> hits;
    return hits;
}

// Asks for the nearest hit only, which is the true before hits; the buffered and collecting forms
// pass false there. A null hit means the caller wants just the answer.
bool Single(const Shape& shape, Vector3 dir, float maxDistance, LayerFilter mask, QueryTriggerInteraction q,
            RaycastHit* hit) {
    std::vector<RaycastHit>& hits = Scratch();
    World().Cast(shape, dir, maxDistance, mask.bits, q, true, hits);
    // A miss overwrites the caller's hit with an empty one, so an earlier result can't be mistaken
    // for a new one.
    if (hit != nullptr) *hit = hits.empty() ? RaycastHit{} : hits.front();
    return !hits.empty();
}

// total is the count before it is cut to the buffer: 5 hits for 3 slots give total 5 and
// bufferTooSmall true, while 3 hits for 3 slots fit and give false.
void Report(BufferReport* report, std::size_t total, std::size_t capacity) {
    if (report == nullptr) return;
    report->total = static_cast<int>(total);
    report->bufferTooSmall = total > capacity;
}

// Collects every hit first and copies afterwards, so a small buffer loses the farthest hits and
// the report still knows the full count. With 2 hits and 4 slots it fills slots 0 and 1, resets 2
// and 3 and returns 2. An empty span returns 0 but still gets its report.
int Buffered(const Shape& shape, Vector3 dir, float maxDistance, LayerFilter mask, QueryTriggerInteraction q,
             std::span<RaycastHit> results, BufferReport* report) {
    std::vector<RaycastHit>& hits = Scratch();
    World().Cast(shape, dir, maxDistance, mask.bits, q, false, hits);
    Report(report, hits.size(), results.size());
    const std::size_t count = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), count, results.begin());
    for (std::size_t i = count; i < results.size(); ++i) results[i].Reset();
    return static_cast<int>(count);
}

std::vector<RaycastHit> All(const Shape& shape, Vector3 dir, float maxDistance, LayerFilter mask,
                            QueryTriggerInteraction q) {
    // A local list instead of the scratch one, because it is handed to the caller, who may keep it
    // across later queries.
    std::vector<RaycastHit> hits;
    World().Cast(shape, dir, maxDistance, mask.bits, q, false, hits);
    return hits;
}

// Holds plain pointers, so read it only right after the query that filled it; a collider may be
// destroyed later. What leaves this file is converted to Ref first.
std::vector<Collider*>& OverlapScratch() {
    thread_local std::vector<Collider*> found;
    return found;
}

// The overlap counterpart of Buffered: the cut, the report and the reset of unused slots work the
// same way, but the entries have no distance and keep the order Overlap gave them.
int OverlapInto(const Shape& shape, LayerFilter mask, QueryTriggerInteraction q, std::span<Ref<Collider>> results,
                BufferReport* report) {
    std::vector<Collider*>& found = OverlapScratch();
    World().Overlap(shape, mask.bits, q, false, found);
    Report(report, found.size(), results.size());
    const std::size_t count = std::min(found.size(), results.size());
    for (std::size_t i = 0; i < count; ++i) results[i] = found[i];
    for (std::size_t i = count; i < results.size(); ++i) results[i].Reset();
    return static_cast<int>(count);
}

std::vector<Ref<Collider>> OverlapAll(const Shape& shape, LayerFilter mask, QueryTriggerInteraction q) {
    std::vector<Collider*>& found = OverlapScratch();
    World().Overlap(shape, mask.bits, q, false, found);
    // Builds the vector from the iterator range, turning each pointer into a Ref.
    return {found.begin(), found.end()};
}

// The true tells Overlap that one match is enough, so only whether the list is empty counts here,
// not how many it holds.
bool Any(const Shape& shape, LayerFilter mask, QueryTriggerInteraction q) {
    std::vector<Collider*>& found = OverlapScratch();
    World().Overlap(shape, mask.bits, q, true, found);
    return !found.empty();
}

}  // namespace

// Gives the transform of the collider's own object, not that of a body it is attached to. Null
// when the hit has no collider, so check it after a miss.
Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c != nullptr ? &c->transform() : nullptr;
}

int Physics::NameToLayer(std::string_view name) {
    return Engine::Current().Settings().NameToLayer(name);
}

std::string Physics::LayerToName(int layer) {
    // Rejects out-of-range layers before the settings are asked; the caller gets an empty string.
    if (layer < 0 || layer >= kLayerCount) return {};
    return Engine::Current().Settings().LayerToName(layer);
}

// Layers 0 and 3 give 1 | 8 = 9, and a repeated name changes nothing. The test for layer >= 0 also
// keeps the -1 of an unknown name out of the shift, where it would be undefined.
LayerMask Physics::GetMask(std::initializer_list<std::string_view> layerNames) {
    std::uint32_t bits = 0;
    for (std::string_view name : layerNames)
        if (const int layer = NameToLayer(name); layer >= 0) bits |= 1u << layer;
    // The bits are gathered unsigned so that layer 31 can be shifted safely; its mask then turns
    // negative in the signed LayerMask, which is still a valid set of bits.
    return LayerMask{static_cast<std::int32_t>(bits)};
}

// ---- rays ----

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerFilter layerMask, QTI query) {
    return Single(RayShape(origin), direction, maxDistance, layerMask, query, nullptr);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerFilter layerMask,
                      QTI query) {
    return Single(RayShape(origin), direction, maxDistance, layerMask, query, &hit);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerFilter layerMask, QTI query) {
    return Single(RayShape(ray.origin), ray.direction, maxDistance, layerMask, query, &hit);
}
int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             LayerFilter layerMask, QTI query, BufferReport* report) {
    return Buffered(RayShape(origin), direction, maxDistance, layerMask, query, results, report);
}
int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerFilter layerMask,
                             QTI query, BufferReport* report) {
    return Buffered(RayShape(ray.origin), ray.direction, maxDistance, layerMask, query, results, report);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            LayerFilter layerMask, QTI query) {
    return All(RayShape(origin), direction, maxDistance, layerMask, query);
}
// The direction is the full difference, not a unit vector, and the length goes in separately as
// the limit: from (0, 0, 0) to (3, 0, 4) the cast stops at 5.
bool Physics::Linecast(Vector3 start, Vector3 end, LayerFilter layerMask, QTI query) {
    const float length = Distance(start, end);
    if (length <= 0) return false;  // a zero-length line meets nothing
    return Single(RayShape(start), end - start, length, layerMask, query, nullptr);
}
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerFilter layerMask, QTI query) {
    const float length = Distance(start, end);
    if (length <= 0) {
        // This early return bypasses Single, which otherwise empties the hit on a miss, so it has
        // to be done here.
        hit.Reset();
        return false;
    }
    return Single(RayShape(start), end - start, length, layerMask, query, &hit);
}

// ---- sweeps ----

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerFilter layerMask, QTI query) {
    return Single(SphereShape(origin, radius), direction, maxDistance, layerMask, query, &hit);
}
int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance, LayerFilter layerMask, QTI query, BufferReport* report) {
    return Buffered(SphereShape(origin, radius), direction, maxDistance, layerMask, query, results, report);
}
std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               LayerFilter layerMask, QTI query) {
    return All(SphereShape(origin, radius), direction, maxDistance, layerMask, query);
}
bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                      Quaternion orientation, float maxDistance, LayerFilter layerMask, QTI query) {
    return Single(BoxShape(center, halfExtents, orientation), direction, maxDistance, layerMask, query, &hit);
}
int Physics::BoxCastNonAlloc(Vector3 center, Vector3 halfExtents, Vector3 direction, std::span<RaycastHit> results,
                             Quaternion orientation, float maxDistance, LayerFilter layerMask,
                             QTI query, BufferReport* report) {
    return Buffered(BoxShape(center, halfExtents, orientation), direction, maxDistance, layerMask,
                    query, results, report);
}
std::vector<RaycastHit> Physics::BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                            Quaternion orientation, float maxDistance, LayerFilter layerMask,
                                            QTI query) {
    return All(BoxShape(center, halfExtents, orientation), direction, maxDistance, layerMask, query);
}
// The two points fix both the capsule's place and its tilt, so no orientation is taken, unlike the
// box forms.
bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, LayerFilter layerMask, QTI query) {
    return Single(CapsuleShape(point1, point2, radius), direction, maxDistance, layerMask, query, &hit);
}
int Physics::CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                 std::span<RaycastHit> results, float maxDistance, LayerFilter layerMask,
                                 QTI query, BufferReport* report) {
    return Buffered(CapsuleShape(point1, point2, radius), direction, maxDistance, layerMask, query, results, report);
}
std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                float maxDistance, LayerFilter layerMask, QTI query) {
    return All(CapsuleShape(point1, point2, radius), direction, maxDistance, layerMask, query);
}

// ---- checks and overlaps ----

bool Physics::CheckSphere(Vector3 center, float radius, LayerFilter layerMask, QTI query) {
    return Any(SphereShape(center, radius), layerMask, query);
}
bool Physics::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, LayerFilter layerMask, QTI query) {
    return Any(BoxShape(center, halfExtents, orientation), layerMask, query);
}
bool Physics::CheckCapsule(Vector3 point1, Vector3 point2, float radius, LayerFilter layerMask, QTI query) {
    return Any(CapsuleShape(point1, point2, radius), layerMask, query);
}
std::vector<Ref<Collider>> Physics::OverlapSphere(Vector3 center, float radius, LayerFilter layerMask, QTI query) {
    return OverlapAll(SphereShape(center, radius), layerMask, query);
}
// The return value never exceeds the size of results; pass a report to learn that more colliders
// were found.
int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, std::span<Ref<Collider>> results,
                                   LayerFilter layerMask, QTI query, BufferReport* report) {
    return OverlapInto(SphereShape(center, radius), layerMask, query, results, report);
}
std::vector<Ref<Collider>> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                               LayerFilter layerMask, QTI query) {
    return OverlapAll(BoxShape(center, halfExtents, orientation), layerMask, query);
}
int Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Ref<Collider>> results,
                                Quaternion orientation, LayerFilter layerMask, QTI query, BufferReport* report) {
    return OverlapInto(BoxShape(center, halfExtents, orientation), layerMask, query, results, report);
}

// ---- settings ----

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // The layer pairs, trigger default and gravity are held by the world, not here, so they belong
    // to the current engine's world.
    World().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return World().GetIgnoreLayerCollision(layer1, layer2); }
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool value) { World().SetQueriesHitTriggers(value); }
Vector3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(Vector3 value) { World().SetGravity(value); }
// Needed between moving an object and querying it in the same phase, or the query tests the old
// pose.
void Physics::SyncTransforms() { World().Sync(true); }

}  // namespace Korvane::Platform
