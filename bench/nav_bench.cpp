// Navigation: the build of a 100 × 100 level with 200 boxes, its rasterization against the library's own
// rasterizer (same spans), and path queries through our layer against Detour called directly on the same mesh
// with the same steps. Goals: our query at most 1.2x the direct one, our rasterizer at most 1.2x the library's.
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "bench/bench_random.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_raster.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/collider.h"

namespace {

using namespace Korvane::Platform;

constexpr int kBoxes = 200;
constexpr int kQueries = 100;

using Korvane::Bench::Lcg;

// Owns the process-wide engine for one benchmark: the constructor creates it and the destructor
// shuts it down, so two levels must not be alive at once. Objects that use the engine or its mesh
// are declared after the level, so that they are destroyed before it.
struct NavLevel {
    NavMeshSurface* surface = nullptr;
    std::vector<std::pair<Vector3, Vector3>> queries;
    NavLevel() {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        auto box = [](Vector3 c, Vector3 s) {
            SceneObject* o = SceneObject::Create("Box");
            o->transform().SetPosition(c);
            o->AddComponent<BoxCollider>()->size = s;
        };
        // The floor is one unit thick and centred at -0.5, so its top lies at y = 0, the height of
        // the query points. The boxes, two high and centred at 1, stand on it.
        box(Vector3(0.f, -0.5f, 0.f), Vector3(100.f, 1.f, 100.f));
        // The fixed seed gives every benchmark the same boxes and queries. Both come from this one
        // generator, so a change to kBoxes also moves the query points.
        Lcg rng{99u};
        for (int i = 0; i < kBoxes; ++i)
            box(Vector3(rng.Next(-48, 48), 1.f, rng.Next(-48, 48)),
                Vector3(rng.Next(1, 4), 2.f, rng.Next(1, 4)));
        surface = SceneObject::Create("Surface")->AddComponent<NavMeshSurface>();
        // The points are not tested against the boxes, so an endpoint may fall under one; finding
        // the nearest polygon decides where such a path starts or ends.
        for (int i = 0; i < kQueries; ++i)
            queries.emplace_back(Vector3(rng.Next(-48, 48), 0.f, rng.Next(-48, 48)),
                                 Vector3(rng.Next(-48, 48), 0.f, rng.Next(-48, 48)));
    }
    ~NavLevel() { Engine::Shutdown(); }
};

void BM_NavBuild(benchmark::State& state) {
    NavLevel level;
    // The level is set up outside the timed loop, so only the build itself is measured.
    for (auto _ : state) benchmark::DoNotOptimize(level.surface->BuildNavMesh());
    state.counters["polygons"] = level.surface->LastBuild().polygons;
    state.counters["triangles"] = static_cast<double>(level.surface->LastBuild().triangles);
}
BENCHMARK(BM_NavBuild)->Unit(benchmark::kMillisecond);

// Runs every query once and sums the corners. The sum gives the timed loops a result to consume,
// and can be compared with the one from DirectDetour::Paths.
std::size_t PathsOurs(const NavLevel& level, NavMeshPath& path) {
    std::size_t corners = 0;
    for (const auto& [from, to] : level.queries) {
        NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
        corners += path.corners.size();
    }
    return corners;
}

// The same steps our layer takes, on the same mesh, without it.
struct DirectDetour {
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter;
    // Both buffers are sized once to the limits passed to Detour below, so the timed queries never
    // allocate them; a corner takes three floats.
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(NavigationSystem::kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(NavigationSystem::kMaxCorners * 3);
    std::vector<Vector3> corners;

    DirectDetour() {
        // The query keeps this mesh pointer, so the surface must be built before this object is
        // constructed. 4096 is the size of the search node pool.
        query->init(Engine::Current().Subsystem<NavigationSystem>().Mesh(), 4096);
        // A polygon passes the filter only if its flags have bit 0 set.
        filter.setIncludeFlags(1);
    }
    ~DirectDetour() { dtFreeNavMeshQuery(query); }
    // A copy would free the same query twice.
    DirectDetour(const DirectDetour&) = delete;
    DirectDetour& operator=(const DirectDetour&) = delete;

    std::size_t Paths(const NavLevel& level) {
        const float half[3] = {NavMesh::kQueryExtent, NavMesh::kQueryExtent, NavMesh::kQueryExtent};
        std::size_t total = 0;
        for (const auto& [from, to] : level.queries) {
            corners.clear();
            dtPolyRef startRef = 0, endRef = 0;
            float start[3], end[3];
            // Passing &from.x relies on x, y and z lying next to each other as floats. The search
            // box reaches half to each side of the point; if it holds no polygon the reference
            // stays 0, and the snapped point must not be used.
            query->findNearestPoly(&from.x, half, &filter, &startRef, start);
            query->findNearestPoly(&to.x, half, &filter, &endRef, end);
            if (startRef == 0 || endRef == 0) continue;
            int n = 0;
            const dtStatus s = query->findPath(startRef, endRef, start, end, &filter, polys.data(), &n,
                                               NavigationSystem::kMaxPathPolys);
            if (n == 0) continue;
            // When the goal was not reached, the corridor ends at another polygon. The end is
            // pulled onto that last one, polys[2] for n = 3, so that the straight path stays
            // inside the corridor.
            if (dtStatusDetail(s, DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(n - 1)] != endRef)
                query->closestPointOnPoly(polys[static_cast<std::size_t>(n - 1)], end, end, nullptr);
            int count = 0;
            query->findStraightPath(start, end, polys.data(), n, straight.data(), nullptr, nullptr, &count,
                                    NavigationSystem::kMaxCorners, 0);
            for (int i = 0; i < count; ++i) {
                // Corners are packed as x, y, z: corner 2 starts at float 6.
                const float* c = &straight[static_cast<std::size_t>(i) * 3];
                corners.emplace_back(c[0], c[1], c[2]);
            }
            total += corners.size();
        }
        return total;
    }
};

void BM_Path_Ours(benchmark::State& state) {
    NavLevel level;
    level.surface->BuildNavMesh();
    NavMeshPath path;
    for (auto _ : state) benchmark::DoNotOptimize(PathsOurs(level, path));
    // One iteration answers all kQueries queries, so the items rate is in paths per second.
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Path_Ours)->Unit(benchmark::kMicrosecond);

void BM_Path_Detour(benchmark::State& state) {
    NavLevel level;
    level.surface->BuildNavMesh();
    DirectDetour direct;
    for (auto _ : state) benchmark::DoNotOptimize(direct.Paths(level));
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Path_Detour)->Unit(benchmark::kMicrosecond);

// This thread's processor time: on a shared machine, time spent waiting for a core is not the code's.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // For example, 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both in turns inside one loop, the order swapped every round, so a busy machine slows both alike; gives our
// processor time over theirs.
template <class Ours, class Theirs>
double Alternate(benchmark::State& state, Ours ours, Theirs theirs) {
    double oursTime = 0, theirsTime = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            // With oursFirst true, turn 0 runs ours and turn 1 theirs; with it false, turn 0 runs
            // theirs and turn 1 ours. Each side thus runs exactly once a round.
            const bool runOurs = (turn == 0) == oursFirst;
            const double t0 = ThreadSeconds();
            benchmark::DoNotOptimize(runOurs ? ours() : theirs());
            (runOurs ? oursTime : theirsTime) += ThreadSeconds() - t0;
        }
        oursFirst = !oursFirst;
    }
    // A ratio of the summed times, not a mean of the rounds' ratios: 3 s against 2.5 s gives 1.2.
    // It is 0 when no time was measured for theirs.
    return theirsTime > 0 ? oursTime / theirsTime : 0.0;
}

void BM_Path_Alternating(benchmark::State& state) {
    NavLevel level;
    level.surface->BuildNavMesh();
    DirectDetour direct;
    NavMeshPath path;
    const double ratio =
        Alternate(state, [&] { return PathsOurs(level, path); }, [&] { return direct.Paths(level); });
    // Equal corner counts show both did the same work.
    state.counters["corners_ours"] = static_cast<double>(PathsOurs(level, path));
    // Run once more after the timed loop, so that counting adds nothing to the ratio.
    state.counters["corners_detour"] = static_cast<double>(direct.Paths(level));
    state.counters["ours_over_detour"] = ratio;
}
BENCHMARK(BM_Path_Alternating)->Unit(benchmark::kMicrosecond);

// The bench level's triangles into a fresh solid at the build's settings, by ours or by the library's.
struct RasterJob {
    NavGeometry geometry;
    std::vector<unsigned char> areas;
    float bmin[3]{};
    float bmax[3]{};
    rcContext context{false};

    // The unused parameter makes the caller have a level first, since the colliders are read from
    // the current engine. No built mesh is needed.
    explicit RasterJob(const NavLevel&) {
        std::vector<Collider*> colliders;
        Engine::Current().ForEachSceneObject(
            [&](SceneObject& object) {
                colliders.clear();
                object.GetComponents<Collider>(colliders);
                for (Collider* c : colliders) geometry.Add(*c);
            },
            false);
        // One area per triangle, so this must follow the collection. All are marked walkable
        // without a slope test, and both rasterizers get the same input.
        areas.assign(static_cast<std::size_t>(geometry.TriangleCount()), RC_WALKABLE_AREA);
        rcCalcBounds(geometry.vertices.data(), geometry.VertexCount(), bmin, bmax);
    }
    // Each run starts from an empty heightfield, because spans left from an earlier run would
    // merge with the new ones. Creating, counting and freeing are timed too, equally for both
    // sides.
    std::size_t Run(bool ours) {
        rcHeightfield* solid = rcAllocHeightfield();
        const float cs = 1.f / 6;
        // Adding 0.5 before the cast rounds to the nearest cell count: 100 units at 1/6 per cell
        // make 600 cells.
        rcCreateHeightfield(&context, *solid, static_cast<int>((bmax[0] - bmin[0]) / cs + 0.5f),
                            static_cast<int>((bmax[2] - bmin[2]) / cs + 0.5f), bmin, bmax, cs, 0.1f);
        if (ours)
            RasterizeTriangles(context, geometry.vertices.data(), geometry.triangles.data(), areas.data(),
                               geometry.TriangleCount(), *solid, 4);
        else
            rcRasterizeTriangles(&context, geometry.vertices.data(), geometry.VertexCount(),
                                 geometry.triangles.data(), areas.data(), geometry.TriangleCount(), *solid, 4);
        // Each grid column holds a linked list of spans, so the count walks width × height lists.
        std::size_t spans = 0;
        for (int i = 0; i < solid->width * solid->height; ++i)
            for (const rcSpan* s = solid->spans[i]; s != nullptr; s = s->next) ++spans;
        rcFreeHeightField(solid);
        return spans;
    }
};

void BM_Rasterize_Alternating(benchmark::State& state) {
    NavLevel level;
    RasterJob job(level);
    const double ratio = Alternate(state, [&] { return job.Run(true); }, [&] { return job.Run(false); });
    state.counters["spans_ours"] = static_cast<double>(job.Run(true));
    state.counters["spans_library"] = static_cast<double>(job.Run(false));
    state.counters["ours_over_library"] = ratio;
}
BENCHMARK(BM_Rasterize_Alternating)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
