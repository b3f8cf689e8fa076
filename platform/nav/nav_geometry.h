// Level geometry as one triangle soup for the navigation build: convex shapes triangulated with their faces
// turned outward, triangle meshes taken as they are.
#pragma once

#include <vector>

#include "platform/math/math_types.h"

namespace Korvane::Platform {

class Collider;

struct NavGeometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Adds the collider's shape in world space; false for a shape kind it does not know.
    bool Add(const Collider& collider);

private:
    int AddVertex(Vector3 v);
    // Orders the corners so the face points away from `inside`.
    void AddOutward(int a, int b, int c, Vector3 inside);
    void AddEllipsoidCaps(Vector3 centre, Vector3 axis, float radius, float halfLength);
};

}  // namespace Korvane::Platform
