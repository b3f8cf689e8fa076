// A navigation build over fuzzed level geometry and surface settings, then one path query across it. The
// input is little-endian float32 values: cellSize, cellHeight, then boxes of position (x, y, z) and size
// (x, y, z), at most 32. Any bits are fair (0, negative, huge, NaN): the build makes a mesh or refuses with a
// logged reason, never crashes, takes gigabytes or runs for long.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"

using namespace Korvane;

namespace {

class FloatReader {
public:
    FloatReader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    bool Next(float& out) {
        if (_at + sizeof(float) > _size) return false;
        std::memcpy(&out, _data + _at, sizeof(float));
        _at += sizeof(float);
        return true;
    }

private:
    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _at = 0;
};

}  // namespace

KORVANE_FUZZ_HARNESS(nav_build) {
    FloatReader in(data, size);
    float cellSize = 0;
    float cellHeight = 0;
    if (!in.Next(cellSize) || !in.Next(cellHeight)) return 0;
    Fuzz::EngineScope scope(Fuzz::FreshFolder("save"));
    for (int box = 0; box < 32; ++box) {
        float v[6];
        bool whole = true;
        for (float& f : v) whole = whole && in.Next(f);
        if (!whole) break;
        Platform::SceneObject* object = Platform::SceneObject::Create("Box");
        object->transform().SetPosition(Platform::Vector3(v[0], v[1], v[2]));
        object->AddComponent<Platform::BoxCollider>()->size = Platform::Vector3(v[3], v[4], v[5]);
    }
    auto* surface = Platform::SceneObject::Create("Surface")->AddComponent<Platform::NavMeshSurface>();
    surface->cellSize = cellSize;
    surface->cellHeight = cellHeight;
    const bool built = surface->BuildNavMesh();
    if (built != Platform::NavMesh::HasData()) Fuzz::Broken("the build's result and the mesh disagree");
    if (built) {
        Platform::NavMeshPath path;
        (void)Platform::NavMesh::CalculatePath(Platform::Vector3(-5.f, 0.f, 0.f), Platform::Vector3(5.f, 0.f, 0.f),
                                               Platform::NavMesh::AllAreas, path);
    }
    return 0;
}
