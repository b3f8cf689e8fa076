// Navigation: the build of a 100 × 100 level with 200 boxes, and path queries through our layer against Detour
// called directly on the same mesh with the same steps. Goal: our query at most 1.2x the direct one.
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_random.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/collider.h"

namespace {

using namespace Korvane::Platform;

constexpr int kBoxes = 200;
constexpr int kQueries = 100;

using Korvane::Bench::Lcg;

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
        box(Vector3(0.f, -0.5f, 0.f), Vector3(100.f, 1.f, 100.f));
        Lcg rng{99u};
        for (int i = 0; i < kBoxes; ++i)
            box(Vector3(rng.Next(-48, 48), 1.f, rng.Next(-48, 48)), Vector3(rng.Next(1, 4), 2.f, rng.Next(1, 4)));
        surface = SceneObject::Create("Surface")->AddComponent<NavMeshSurface>();
        for (int i = 0; i < kQueries; ++i)
            queries.emplace_back(Vector3(rng.Next(-48, 48), 0.f, rng.Next(-48, 48)),
                                 Vector3(rng.Next(-48, 48), 0.f, rng.Next(-48, 48)));
    }
    ~NavLevel() { Engine::Shutdown(); }
};

void BM_NavBuild(benchmark::State& state) {
    NavLevel level;
    for (auto _ : state) benchmark::DoNotOptimize(level.surface->BuildNavMesh());
    state.counters["polygons"] = level.surface->LastBuild().polygons;
    state.counters["triangles"] = static_cast<double>(level.surface->LastBuild().triangles);
}
BENCHMARK(BM_NavBuild)->Unit(benchmark::kMillisecond);

void BM_Path_Ours(benchmark::State& state) {
    NavLevel level;
    level.surface->BuildNavMesh();
    NavMeshPath path;
    for (auto _ : state) {
        std::size_t corners = 0;
        for (const auto& [from, to] : level.queries) {
            NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
            corners += path.corners.size();
        }
        benchmark::DoNotOptimize(corners);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Path_Ours)->Unit(benchmark::kMicrosecond);

// The same steps our layer takes, on the same mesh, without it.
void BM_Path_Detour(benchmark::State& state) {
    NavLevel level;
    level.surface->BuildNavMesh();
    dtNavMesh* mesh = Engine::Current().Subsystem<NavigationSystem>().Mesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh, 4096);
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    const float half[3] = {NavMesh::kQueryExtent, NavMesh::kQueryExtent, NavMesh::kQueryExtent};
    std::vector<dtPolyRef> polys(NavigationSystem::kMaxPathPolys);
    std::vector<float> straight(NavigationSystem::kMaxCorners * 3);
    std::vector<Vector3> corners;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& [from, to] : level.queries) {
            corners.clear();
            dtPolyRef startRef = 0, endRef = 0;
            float start[3], end[3];
            query->findNearestPoly(&from.x, half, &filter, &startRef, start);
            query->findNearestPoly(&to.x, half, &filter, &endRef, end);
            if (startRef == 0 || endRef == 0) continue;
            int n = 0;
            const dtStatus s = query->findPath(startRef, endRef, start, end, &filter, polys.data(), &n,
                                               NavigationSystem::kMaxPathPolys);
            if (n == 0) continue;
            if (dtStatusDetail(s, DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(n - 1)] != endRef)
                query->closestPointOnPoly(polys[static_cast<std::size_t>(n - 1)], end, end, nullptr);
            int count = 0;
            query->findStraightPath(start, end, polys.data(), n, straight.data(), nullptr, nullptr, &count,
                                    NavigationSystem::kMaxCorners, 0);
            for (int i = 0; i < count; ++i)
                corners.emplace_back(straight[static_cast<std::size_t>(i) * 3], straight[static_cast<std::size_t>(i) * 3 + 1],
                                     straight[static_cast<std::size_t>(i) * 3 + 2]);
            total += corners.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_Path_Detour)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
