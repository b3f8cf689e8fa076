// Buffered queries that say when their buffer was too small, overlap checks that stop at the first collider,
// shape edits seen through each collider's signature, and a query path that does not allocate.
#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_test.h"

// Every allocation of this test binary passes here, Bullet's own too while a test has routed them here; only
// those made while a test counts are counted.
namespace {
// Both counters are atomic because the replaced operators may be called from any thread. Their
// constant initialisation makes them ready for allocations made by other globals before main
// starts.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

// Returns null when malloc fails, where Allocate throws, because the pointer goes back to Bullet
// and not to a new expression.
void* BulletAllocate(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

void* Allocate(std::size_t size) {
    // The attempt is counted before memory is asked for, so a failed allocation counts as well.
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    // A new of zero bytes must give a non-null pointer, but malloc(0) may return null, which would
    // look like a failure here. One byte is asked for instead.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally
    // requires: 40 bytes at an alignment of 32 become (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

// The operators are replaced as a full set: plain, array, aligned and nothrow. A form left to the
// library could escape the count or hand memory to a delete that belongs to another allocator, so
// add or remove them in matching pairs.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// The nothrow forms report failure by null. The exception has to be caught here, since letting it
// leave a noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Array forms pass on to the single form, so the request is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
    return operator new(size, align, tag);
}
// The nothrow deletes are called by the language when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The size is of no use to free, but these overloads must exist because the compiler may choose
// them for objects of known size.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// free also accepts memory from aligned_alloc, so the alignment can be ignored on the way out.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace Korvane::Platform {
namespace {

using Testing::EngineTest;

class QueryPathTest : public EngineTest {
protected:
    static BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size = Vector3(1.f)) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        return *box;
    }
    // Gives direct access for what these tests do on the world itself: an overlap that may stop
    // early, and single steps and contact deliveries outside a frame.
    static PhysicsWorld& World() { return Engine::Current().Subsystem<PhysicsWorld>(); }
};

// ---- buffer too small ---------------------------------------------------------------------------------

TEST_F(QueryPathTest, BufferedQueriesReportTheTotalAndWhetherTheBufferWasTooSmall) {
    // Three boxes along +z, all met by every cast; all three overlap the box at z = 10.
    for (int i = 0; i < 3; ++i) Box("Box" + std::to_string(i), {0, 0, 9.f + static_cast<float>(i) * 0.5f});
    // Centres at 9, 9.5 and 10 put the near faces at 8.5, 9 and 9.5. The order is therefore Box0,
    // Box1, Box2 for every cast, although the boxes overlap each other.
    const Vector3 dir{0, 0, 1};
    struct Case {
        const char* name;
        // Wraps one cast form with its own shape and arguments, so a single loop can hold all of
        // them to the same rules.
        std::function<int(std::span<RaycastHit>, BufferReport*)> cast;
    };
    const std::vector<Case> casts = {
        {"ray", [&](auto out, auto* r) { return Physics::RaycastNonAlloc({0, 0, 0}, dir, out, Physics::kUnlimited, kAllLayers,
                                                                          QueryTriggerInteraction::UseGlobal, r); }},
        {"ray (Ray)", [&](auto out, auto* r) {
             return Physics::RaycastNonAlloc(Ray{{0, 0, 0}, dir}, out, Physics::kUnlimited, kAllLayers,
                                             QueryTriggerInteraction::UseGlobal, r);
         }},
        {"sphere", [&](auto out, auto* r) {
             return Physics::SphereCastNonAlloc({0, 0, 0}, 0.2f, dir, out, Physics::kUnlimited, kAllLayers,
                                                QueryTriggerInteraction::UseGlobal, r);
         }},
        {"box", [&](auto out, auto* r) {
             return Physics::BoxCastNonAlloc({0, 0, 0}, Vector3(0.2f), dir, out, QuaternionIdentity(), Physics::kUnlimited,
                                             kAllLayers, QueryTriggerInteraction::UseGlobal, r);
         }},
        {"capsule", [&](auto out, auto* r) {
             return Physics::CapsuleCastNonAlloc({0, -0.2f, 0}, {0, 0.2f, 0}, 0.2f, dir, out, Physics::kUnlimited, kAllLayers,
                                                 QueryTriggerInteraction::UseGlobal, r);
         }},
    };
    for (const Case& c : casts) {
        // No room at all, too little, an exact fit and room to spare.
        for (const std::size_t size : {std::size_t{0}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(size));
            std::vector<RaycastHit> buffer(size);
            // A total of -1 cannot come from a query, so a cast that leaves the report untouched
            // is noticed.
            BufferReport report{-1, false};
            const int count = c.cast(buffer, &report);
            // The return value counts the slots filled, the report counts what was met: a buffer
            // of 2 returns 2 with a total of 3 and the flag set. An exact fit of 3 is not too
            // small.
            EXPECT_EQ(count, std::min<int>(3, static_cast<int>(size)));
            EXPECT_EQ(report.total, 3);
            EXPECT_EQ(report.bufferTooSmall, size < 3);
            // The second slot exists only from size 2 on. Box1 there shows that a short buffer
            // drops the farthest box.
            if (size >= 2) {
                EXPECT_EQ(buffer[1].collider->sceneObject().name(), "Box1");  // the nearest kept
            }
        }
        std::array<RaycastHit, 1> one;
        EXPECT_EQ(c.cast(one, nullptr), 1);  // no report asked for
    }

    struct OverlapCase {
        const char* name;
        std::function<int(std::span<Ref<Collider>>, BufferReport*)> overlap;
    };
    const std::vector<OverlapCase> overlaps = {
        {"sphere", [](auto out, auto* r) {
             // The sphere covers z from 8.7 to 10.3 and so cuts all three boxes, which span 8.5 to
             // 9.5, 9 to 10 and 9.5 to 10.5. The box query below covers the same range.
             return Physics::OverlapSphereNonAlloc({0, 0, 9.5f}, 0.8f, out, kAllLayers,
                                                   QueryTriggerInteraction::UseGlobal, r);
         }},
        {"box", [](auto out, auto* r) {
             return Physics::OverlapBoxNonAlloc({0, 0, 9.5f}, Vector3(0.8f), out, QuaternionIdentity(), kAllLayers,
                                                QueryTriggerInteraction::UseGlobal, r);
         }},
    };
    for (const OverlapCase& c : overlaps) {
        for (const std::size_t size : {std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::string(c.name) + " overlap, buffer of " + std::to_string(size));
            std::vector<Ref<Collider>> buffer(size);
            BufferReport report;
            // Neither size exceeds the three colliders found, so the buffer is filled completely
            // both times.
            EXPECT_EQ(c.overlap(buffer, &report), static_cast<int>(size));
            EXPECT_EQ(report.total, 3);
            EXPECT_EQ(report.bufferTooSmall, size < 3);
        }
    }
    // A cast that meets nothing reports nothing missed.
    std::array<RaycastHit, 2> hits;
    // Starts with false values on purpose: a query without hits still has to overwrite both
    // fields.
    BufferReport report{7, true};
    // Casting along -z leads away from all the boxes.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, -dir, hits, Physics::kUnlimited, kAllLayers,
                                       QueryTriggerInteraction::UseGlobal, &report),
              0);
    EXPECT_EQ(report.total, 0);
    EXPECT_FALSE(report.bufferTooSmall);
}

// ---- overlap checks stop at the first collider ----------------------------------------------------------

TEST_F(QueryPathTest, AnOverlapForAnyAnswerStopsAtTheFirstCollider) {
    // The centres lie at x = 0, 0.5, 1 and 1.5. The sphere below reaches from -1.25 to 2.75, so it
    // overlaps all four.
    for (int i = 0; i < 4; ++i) Box("Box" + std::to_string(i), {static_cast<float>(i) * 0.5f, 0, 0});
    PhysicsWorld::QueryShape sphere;
    sphere.kind = PhysicsWorld::ShapeKind::Sphere;
    sphere.center = {0.75f, 0, 0};
    sphere.radius = 2.f;
    std::vector<Collider*> found;
    World().Overlap(sphere, kAllLayers, QueryTriggerInteraction::UseGlobal, false, found);
    EXPECT_EQ(found.size(), 4u);
    // The flag before the list asks for any one collider instead of all of them. The list is
    // refilled and not appended to: it goes from four entries to one.
    World().Overlap(sphere, kAllLayers, QueryTriggerInteraction::UseGlobal, true, found);
    EXPECT_EQ(found.size(), 1u);
    // Filters still apply before the first one is taken.
    found.front()->sceneObject().SetLayer(4);
    // The collider taken last time is now on the excluded layer. A search that stopped at its
    // first candidate and filtered afterwards could come back empty, although three others still
    // match.
    World().Overlap(sphere, ~LayerBit(4), QueryTriggerInteraction::UseGlobal, true, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found.front()->sceneObject().layer(), 4);

    EXPECT_TRUE(Physics::CheckSphere({0.75f, 0, 0}, 2.f));
    EXPECT_TRUE(Physics::CheckBox({0, 0, 0}, Vector3(0.1f)));
    // This sphere reaches down to y = 9, while the boxes end at 0.5; it covers the answer for no
    // overlap.
    EXPECT_FALSE(Physics::CheckSphere({0, 10, 0}, 1.f));
    EXPECT_FALSE(Physics::CheckCapsule({0, 10, 0}, {0, 12, 0}, 0.5f));
}

// ---- trigger and layer edits within a phase ---------------------------------------------------------------

TEST_F(QueryPathTest, TriggerAndLayerEditsWithinAPhaseReachTheNextQuery) {
    BoxCollider& box = Box("Box", {0, 0, 5});
    using QTI = QueryTriggerInteraction;
    const Vector3 o{0, 0, 0}, dir{0, 0, 1};
    ASSERT_TRUE(Physics::Raycast(o, dir, Physics::kUnlimited, kAllLayers, QTI::Ignore));
    // No step and no sync lies between this edit and the queries below, so they must see the new
    // trigger state by themselves.
    box.SetIsTrigger(true);
    EXPECT_FALSE(Physics::Raycast(o, dir, Physics::kUnlimited, kAllLayers, QTI::Ignore));
    EXPECT_TRUE(Physics::Raycast(o, dir, Physics::kUnlimited, kAllLayers, QTI::Collide));
    // Overlap checks have to notice the edit just as the rays do.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 5}, 0.2f, kAllLayers, QTI::Ignore));
    box.SetIsTrigger(false);
    EXPECT_TRUE(Physics::Raycast(o, dir, Physics::kUnlimited, kAllLayers, QTI::Ignore));
    // A layer written by code counts at once for masked queries, before any sync.
    box.sceneObject().SetLayer(4);
    EXPECT_TRUE(Physics::Raycast(o, dir, Physics::kUnlimited, LayerBit(4)));
    // The old layer must stop matching at the same moment as the new one starts to.
    EXPECT_FALSE(Physics::Raycast(o, dir, Physics::kUnlimited, LayerBit(0)));
    std::array<RaycastHit, 2> hits;
    // The sweep is asked as well, so that both kinds of cast read the layer of the moment.
    EXPECT_EQ(Physics::SphereCastNonAlloc(o, 0.2f, dir, hits, Physics::kUnlimited, LayerBit(0)), 0);
    EXPECT_EQ(Physics::SphereCastNonAlloc(o, 0.2f, dir, hits, Physics::kUnlimited, LayerBit(4)), 1);
}

// ---- designer edits reach the shape ---------------------------------------------------------------------

TEST_F(QueryPathTest, EveryColliderKindRebuildsItsShapeWhenADesignerFieldChanges) {
    // Each collider sits at z = 10; the ray from the origin meets its near face.
    auto place = [](const char* name) {
        // All four colliders are placed on the same spot; the layers set in the loop below decide
        // which one the ray can meet.
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition({0, 0, 10});
        return o;
    };
    auto* box = place("Box")->AddComponent<BoxCollider>();
    auto* sphere = place("Sphere")->AddComponent<SphereCollider>();
    auto* capsule = place("Capsule")->AddComponent<CapsuleCollider>();
    capsule->direction = 2;  // along the ray: its reach is half the height
    auto* mesh = place("Mesh")->AddComponent<MeshCollider>();
    auto wall = [](float z) {  // one triangle facing the ray
        return std::vector<Vector3>{{-1, -1, z}, {1, -1, z}, {0, 1, z}};
    };
    // The triangle is given in local space: z = -0.5 on an object at 10 lies at 9.5 in the world.
    mesh->SetMesh(wall(-0.5f), {0, 1, 2});
    struct Case {
        Collider* collider;
        std::function<void()> edit;
        float before, after;  // the ray's distance to the collider
    };
    // The rows run in order and the edits stay. The first leaves the box with half size 2, so the
    // last starts at 10 - 2 = 8 and, with the centre moved by -3, ends at 10 - 3 - 2 = 5. The
    // capsule goes from 10 - 1 = 9 to 10 - 3 = 7.
    const std::vector<Case> cases = {
        {box, [&] { box->size = Vector3(4.f); }, 9.5f, 8.f},
        {sphere, [&] { sphere->radius = 2.f; }, 9.5f, 8.f},
        {capsule, [&] { capsule->height = 6.f; }, 9.f, 7.f},
        {mesh, [&] { mesh->SetMesh(wall(-3.f), {0, 1, 2}); }, 9.5f, 7.f},
        {box, [&] { box->center = Vector3(0, 0, -3); }, 8.f, 5.f},
    };
    RaycastHit hit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collider->sceneObject().name());
        // Only the collider under test is put on layer 5, which hides the three others on the same
        // spot from the ray.
        const std::uint32_t only = LayerBit(5);
        for (Collider* other : {static_cast<Collider*>(box), static_cast<Collider*>(sphere),
                                static_cast<Collider*>(capsule), static_cast<Collider*>(mesh)})
            other->sceneObject().SetLayer(other == c.collider ? 5 : 0);
        Physics::SyncTransforms();
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kUnlimited, only));
        EXPECT_NEAR(hit.distance, c.before, 1e-3f);
        c.edit();
        // Apart from the mesh, the edits are plain assignments to a field. This sync has to find
        // out that the shape no longer fits them and rebuild it before the ray is cast.
        Physics::SyncTransforms();
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kUnlimited, only));
        EXPECT_NEAR(hit.distance, c.after, 1e-3f);
    }
}

// ---- no allocation on the query path ----------------------------------------------------------------

TEST_F(QueryPathTest, QueriesAllocateNothingOnceTheirListsHaveGrown) {
    // x repeats 0 to 4 while z runs from 5 to 24, so the boxes with i = 0, 5, 10 and 15 stand on
    // the axis of the casts and the others beside it.
    for (int i = 0; i < 20; ++i) Box("Box" + std::to_string(i), {static_cast<float>(i % 5), 0, 5.f + static_cast<float>(i)});
    SceneObject* mover = SceneObject::Create("Mover");
    mover->transform().SetPosition({0, 0, 30});
    mover->AddComponent<SphereCollider>();
    mover->AddComponent<Rigidbody>()->useGravity = false;
    // Brings the body with its sphere into the world before anything is queried.
    Step(1);
    // The casts meet the body's compound on the way; an overlap test of a compound is left out: Bullet makes
    // its per-child list on the heap for each one.

    std::array<RaycastHit, 8> hits;
    std::array<Ref<Collider>, 8> colliders;
    BufferReport report;
    RaycastHit hit;
    // Adds up the answers of all queries, so that two rounds can be compared by one number.
    int found = 0;
    // Works only on buffers declared outside and captured by reference, so the lambda itself adds
    // no allocation to a round.
    auto queries = [&] {
        const Vector3 dir{0, 0, 1};
        found += Physics::Raycast({0, 0, 0}, dir) ? 1 : 0;
        found += Physics::Raycast({0, 0, 0}, dir, hit, 50.f) ? 1 : 0;
        found += Physics::Linecast({0, 0, 0}, {0, 0, 40}, hit) ? 1 : 0;
        found += Physics::RaycastNonAlloc({0, 0, 0}, dir, hits, Physics::kUnlimited, kAllLayers,
                                          QueryTriggerInteraction::UseGlobal, &report);
        found += Physics::SphereCast({0, 0, 0}, 0.5f, dir, hit) ? 1 : 0;
        found += Physics::SphereCastNonAlloc({0, 0, 5}, 1.f, dir, hits, Physics::kUnlimited, kAllLayers,
                                             QueryTriggerInteraction::UseGlobal, &report);
        found += Physics::BoxCastNonAlloc({0, 0, 5}, Vector3(0.5f), dir, hits, QuaternionIdentity(), 40.f);
        found += Physics::BoxCast({0, 0, 0}, Vector3(0.5f), dir, hit) ? 1 : 0;
        found += Physics::CapsuleCastNonAlloc({0, 0, 5}, {0, 1, 5}, 0.5f, dir, hits, 40.f);
        found += Physics::CapsuleCast({0, 0, 0}, {0, 1, 0}, 0.5f, dir, hit) ? 1 : 0;
        found += Physics::CheckSphere({0, 0, 6}, 2.f) ? 1 : 0;
        found += Physics::CheckBox({0, 0, 6}, Vector3(2.f)) ? 1 : 0;
        found += Physics::OverlapSphereNonAlloc({0, 0, 6}, 3.f, colliders);
        found += Physics::OverlapBoxNonAlloc({0, 0, 6}, Vector3(3.f), colliders);
    };
    queries();  // the world's lists grow to this scene's size here
    const int firstRound = found;
    // Bullet's default allocator is malloc as well, so blocks may cross between the two.
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
    // The count is cleared before it is switched on, and only the queries run while it is on. The
    // checks come after it is off, because test macros may allocate themselves.
    gAllocations = 0;
    gCounting = true;
    queries();
    gCounting = false;
    // Null arguments bring back Bullet's default allocator, so later work no longer passes through
    // the counting functions.
    btAlignedAllocSetCustom(nullptr, nullptr);
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(found, 2 * firstRound);  // the same answers, so the same work was done
    // Queries that met nothing could pass the allocation check too easily; this makes sure that
    // the round had hits to store.
    EXPECT_GT(firstRound, 20);
}

// A pool's return and hand-out (deactivate, activate, the next query builds what came back) allocate nothing
// in our code once the lists have grown: the behaviour lists, the world's registers and the colliders' and
// bodies' Bullet objects are kept, not made again (Bullet's own allocations are not counted here).
TEST_F(QueryPathTest, APooledObjectsReturnAndHandOutAllocateNothing) {
    Box("Wall", {0, 0, 20}, {10, 10, 1});
    struct Flier final : Behaviour {
        int updates = 0;
        void Update() override { ++updates; }
    };
    std::vector<SceneObject*> pool;
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = SceneObject::Create("Bullet" + std::to_string(i));
        o->transform().SetPosition({static_cast<float>(i), 0, 0});
        auto* body = o->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        o->AddComponent<SphereCollider>()->SetIsTrigger(true);
        o->AddComponent<Flier>();
        SceneObject* solid = SceneObject::Create("Grenade" + std::to_string(i));
        solid->transform().SetPosition({static_cast<float>(i), 0, 5});
        solid->AddComponent<SphereCollider>();
        solid->AddComponent<Rigidbody>()->useGravity = false;
        pool.push_back(o);
        pool.push_back(solid);
    }
    Step(1);
    RaycastHit hit;
    int found = 0;
    auto cycle = [&] {
        for (SceneObject* o : pool) o->SetActive(false);
        for (SceneObject* o : pool) o->SetActive(true);
        found += Physics::SphereCast({0, 0, -5}, 0.5f, {0, 0, 1}, hit, 40.f) ? 1 : 0;
    };
    for (int i = 0; i < 50; ++i) cycle();  // the lists grow to their size here
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 50; ++i) cycle();
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(found, 100);
    Step(1);
    EXPECT_EQ(pool.front()->GetComponent<Flier>()->updates, 2);
}

// The contact pass keeps its lists between steps: once the pairs have come, steps that keep them allocate
// nothing in our code (Bullet's own allocations are not counted here).
TEST_F(QueryPathTest, StepsWhosePairsStayAllocateNothingInTheContactPass) {
    // The floor's top is at 0.5 and the balls start with their centres at 1 and a radius of 0.5,
    // so they touch it from the start. They stand 2 apart and do not touch each other.
    Box("Floor", {0, 0, 0}, {20, 1, 20});
    for (int i = 0; i < 4; ++i) {
        SceneObject* ball = SceneObject::Create("Ball" + std::to_string(i));
        ball->transform().SetPosition({static_cast<float>(i) * 2.f, 1.f, 0});
        ball->AddComponent<SphereCollider>()->radius = 0.5f;
        ball->AddComponent<Rigidbody>();
    }
    PhysicsWorld& world = World();
    // These rounds let the pairs appear and the lists grow before counting starts. The world is
    // stepped directly, so that the rest of an engine frame cannot add allocations of its own.
    for (int i = 0; i < 20; ++i) {
        world.Step(0.02f);
        world.DeliverContacts();
    }
    gAllocations = 0;
    gCounting = true;
    // Ten more rounds with the same pairs: a list rebuilt in each step would show up as at least
    // one allocation.
    for (int i = 0; i < 10; ++i) {
        world.Step(0.02f);
        world.DeliverContacts();
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_TRUE(Physics::CheckSphere({0, 0.5f, 0}, 0.6f));  // the balls did come to rest on the floor
}

}  // namespace
}  // namespace Korvane::Platform
