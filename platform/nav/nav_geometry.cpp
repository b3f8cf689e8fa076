/*
 * Turns colliders into world-space triangles appended to one shared vertex list and one index
 * list. Add picks the shape by its dynamic type: boxes and round shapes are generated here and
 * pass through AddOutward, which fixes the winding of each face, while mesh triangles are copied
 * with their indices shifted past the vertices already present. Vertices must go in before the
 * triangles that use them, because AddOutward reads their positions back.
 */
#include "platform/nav/nav_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"

namespace Korvane::Platform {

namespace {

constexpr int kRings = 6;      // latitude bands per half of a round shape
constexpr int kSegments = 12;  // around the axis

}  // namespace

int NavGeometry::AddVertex(Vector3 v) {
    vertices.push_back(v.x);
    vertices.push_back(v.y);
    vertices.push_back(v.z);
    // The index of the vertex just pushed: with 9 floats stored the count is 3, so this returns 2.
    return VertexCount() - 1;
}

void NavGeometry::AddOutward(int a, int b, int c, Vector3 inside) {
    auto at = [this](int i) {
        const auto k = static_cast<std::size_t>(i) * 3;
        return Vector3(vertices[k], vertices[k + 1], vertices[k + 2]);
    };
    const Vector3 pa = at(a), pb = at(b), pc = at(c);
    const Vector3 normal = Cross(pb - pa, pc - pa);
    // A normal that points from the face's centre back towards `inside` gives a negative dot
    // product, and swapping two corners reverses it. This holds for convex shapes with `inside`
    // within them.
    if (Dot(normal, (pa + pb + pc) / 3.f - inside) < 0) std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
}

// A sphere (halfLength 0) or a capsule: two hemispheres of `kRings` bands apart by 2 × halfLength along axis.
void NavGeometry::AddEllipsoidCaps(Vector3 centre, Vector3 axis, float radius, float halfLength) {
    // The helper must not be parallel to `axis`, or the cross product would vanish: Y serves while
    // |axis.y| is below 0.9, X after that. `axis` has to be of unit length, as v is not
    // normalised.
    const Vector3 u = SafeNormalize(std::abs(axis.y) < 0.9f ? Cross(axis, Vector3(0.f, 1.f, 0.f))
                                                            : Cross(axis, Vector3(1.f, 0.f, 0.f)));
    const Vector3 v = Cross(axis, u);
    const int top = AddVertex(centre + axis * (halfLength + radius));
    // Rings from the top pole down: kRings - 1 on the upper cap (plus its equator), mirrored below.
    std::vector<int> ringStart;
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.f : -1.f;
        for (int r = 1; r <= kRings; ++r) {
            // Counts 1 to 6 on the upper cap and 6 to 1 on the lower. Ring 6 has a polar angle of
            // 90 degrees, so its height is 0 and its spread is the full radius. The band between
            // the two equators forms a capsule's straight side; for a sphere they coincide and the
            // band has no area.
            const int ring = side == 0 ? r : kRings + 1 - r;  // the equator twice: once per cap
            const float polar = (static_cast<float>(ring) / kRings) * (Mathf::PI * 0.5f);
            const float height = std::cos(polar) * radius * sign;
            const float spread = std::sin(polar) * radius;
            ringStart.push_back(VertexCount());
            for (int s = 0; s < kSegments; ++s) {
                const float a = (static_cast<float>(s) / kSegments) * (2.f * Mathf::PI);
                AddVertex(centre + axis * (height + sign * halfLength) +
                          (u * std::cos(a) + v * std::sin(a)) * spread);
            }
        }
    }
    const int bottom = AddVertex(centre - axis * (halfLength + radius));
    // The modulo closes each ring: after segment 11, s + 1 is 12 and wraps to vertex 0.
    const auto ringVertex = [&](std::size_t ring, int s) { return ringStart[ring] + (s % kSegments); };
    for (int s = 0; s < kSegments; ++s) AddOutward(top, ringVertex(0, s), ringVertex(0, s + 1), centre);
    for (std::size_t r = 0; r + 1 < ringStart.size(); ++r)
        for (int s = 0; s < kSegments; ++s) {
            AddOutward(ringVertex(r, s), ringVertex(r + 1, s), ringVertex(r + 1, s + 1), centre);
            AddOutward(ringVertex(r, s), ringVertex(r + 1, s + 1), ringVertex(r, s + 1), centre);
        }
    const std::size_t last = ringStart.size() - 1;
    for (int s = 0; s < kSegments; ++s)
        AddOutward(bottom, ringVertex(last, s + 1), ringVertex(last, s), centre);
}

bool NavGeometry::Add(const Collider& collider) {
    const Transform& t = collider.transform();
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Vector3 half = box->size * 0.5f;
        std::array<int, 8> corner{};
        for (int i = 0; i < 8; ++i) {
            // Each bit of i picks the sign on one axis: i = 5 has bits 1 and 4 set, which gives
            // +x, -y, +z. The face table below relies on this numbering.
            const Vector3 local(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
            corner[static_cast<std::size_t>(i)] = AddVertex(t.TransformPoint(box->center + local));
        }
        const Vector3 inside = t.TransformPoint(box->center);
        // Faces by the bit that is fixed: x (1), y (2), z (4); each face's corners in cyclic order.
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        for (const auto& f : kFaces) {
            AddOutward(corner[f[0]], corner[f[1]], corner[f[2]], inside);
            AddOutward(corner[f[0]], corner[f[2]], corner[f[3]], inside);
        }
        return true;
    }
    const Vector3 scale = glm::abs(t.lossyScale());
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        // A sphere stays round under uneven scale, so the largest axis wins: radius 0.5 with scale
        // (1, 3, 2) gives 1.5.
        const float r = sphere->radius * std::max({scale.x, scale.y, scale.z});
        AddEllipsoidCaps(t.TransformPoint(sphere->center), t.TransformDirection(Vector3(0.f, 1.f, 0.f)), r,
                         0.f);
        return true;
    }
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const int dir = std::clamp(capsule->direction, 0, 2);
        Vector3 localAxis(0.f);
        localAxis[dir] = 1.f;
        const float along = scale[dir];
        // The two axes other than dir: for direction 1 these are z (index 2) and x (index 0).
        const float across = std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]);
        const float r = capsule->radius * across;
        // The height includes both caps, so height 2 with radius 0.5 at scale 1 leaves a half
        // length of 0.5. A capsule shorter than its two caps is clamped to 0 and becomes a sphere.
        const float half = std::max(capsule->height * along * 0.5f - r, 0.f);
        AddEllipsoidCaps(t.TransformPoint(capsule->center), SafeNormalize(t.TransformDirection(localAxis)), r,
                         half);
        return true;
    }
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        const int base = VertexCount();
        for (const Vector3& v : mesh->vertices()) AddVertex(t.TransformPoint(v));
        const auto& idx = mesh->indices();
        const int count = static_cast<int>(mesh->vertices().size());
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            // A triangle with an index outside this mesh is dropped whole. Once `base` is added,
            // such an index could land on another shape's vertices or past the end of the list.
            if (idx[i] < 0 || idx[i] >= count || idx[i + 1] < 0 || idx[i + 1] >= count || idx[i + 2] < 0 ||
                idx[i + 2] >= count)
                continue;
            triangles.insert(triangles.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
        }
        return true;
    }
    return false;
}

}  // namespace Korvane::Platform
