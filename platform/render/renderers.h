// Renderer stand-ins: nothing is drawn, so a renderer is its enabled flag (visible or not), its materials and
// its world bounds. Lines and trails keep the data their users set, and count the calls that matter.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/mesh.h"

namespace Korvane::Platform {

class Renderer : public Behaviour {
public:
    Ref<Material> sharedMaterial;

    // World-space, axis-aligned; a renderer without geometry is a point at its position.
    virtual Bounds bounds() const;

    static void Reflect(TypeBuilder<Renderer>& type) { type.Field("sharedMaterial", &Renderer::sharedMaterial); }

protected:
    // The world box around a local box under this object's transform.
    Bounds WorldBounds(const Bounds& local) const;
};

// The mesh comes from the MeshFilter on the same object.
class MeshRenderer final : public Renderer {
public:
    Bounds bounds() const override;
    static void Reflect(TypeBuilder<MeshRenderer>&) {}
};

class SkinnedMeshRenderer final : public Renderer {
public:
    Ref<Mesh> sharedMesh() const { return _sharedMesh; }
    void SetSharedMesh(Ref<Mesh> mesh);
    int meshChanges() const { return _meshChanges; }  // SetSharedMesh calls after load

    Bounds bounds() const override;
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& type) {
        type.Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::SetSharedMesh);
    }

private:
    Ref<Mesh> _sharedMesh;
    int _meshChanges = -1;  // the content's own assignment is not a change
};

class MeshFilter final : public Component {
public:
    Ref<Mesh> mesh;
    static void Reflect(TypeBuilder<MeshFilter>& type) { type.Field("mesh", &MeshFilter::mesh); }
};

class LineRenderer final : public Renderer {
public:
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(_positions.size()); }
    // New points start at the origin; a negative count reads 0.
    void SetPositionCount(int count);
    // An index outside 0..positionCount-1 is logged and ignored.
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;  // zero outside the range
    const std::vector<Vector3>& positions() const { return _positions; }
    int setPositionCalls() const { return _setPositionCalls; }

    Bounds bounds() const override;
    static void Reflect(TypeBuilder<LineRenderer>& type) {
        type.Field("useWorldSpace", &LineRenderer::useWorldSpace).Field("positions", &LineRenderer::_positions);
    }

private:
    std::vector<Vector3> _positions;
    int _setPositionCalls = 0;
};

class TrailRenderer final : public Renderer {
public:
    bool emitting = true;
    float time = 5;  // seconds a point lives

    void Clear() { ++_clears; }
    int clearCount() const { return _clears; }

    static void Reflect(TypeBuilder<TrailRenderer>& type) {
        type.Field("emitting", &TrailRenderer::emitting).Field("time", &TrailRenderer::time);
    }

private:
    int _clears = 0;
};

}  // namespace Korvane::Platform
