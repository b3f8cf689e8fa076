// Colliders: the shapes a scene object brings to the physics world. A collider takes part while it is
// enabled and its object is active; leaving (disable, deactivate, destroy) drops its contacts silently.
// Designer fields are read whenever the world syncs, so a change to a size or radius takes effect at the
// next step or query phase (Physics::SyncTransforms applies it at once).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

struct ColliderNative;
class PhysicsWorld;

// What a collider's shape is built from, besides the common center and scale. The world builds the shape
// from it and rebuilds when it changes, so one function per collider kind answers both questions.
struct ShapeSignature {
    enum class Kind { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    Vector4 params{0.f};  // box: size; sphere: radius; capsule: radius, height, direction
    std::uint64_t meshRevision = 0;
    bool operator==(const ShapeSignature&) const = default;
};

class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);

    // The body this collider moves with: one on its own object or the nearest ancestor's, when enabled.
    Ref<Rigidbody> attachedRigidbody() const;
    // World-space axis-aligned box around the shape.
    Bounds bounds() const;
    Vector3 ClosestPointOnBounds(Vector3 point) const;
    // True while the collider is in the physics world.
    bool IsInWorld() const;
    // A plain Collider has no shape and collides with nothing.
    virtual ShapeSignature Signature() const { return {}; }

    Vector3 center{0.f};
    float friction = 0.6f;
    float bounciness = 0.f;

    static void Reflect(TypeBuilder<Collider>& type) {
        type.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
            .Field("center", &Collider::center)
            .Field("friction", &Collider::friction)
            .Field("bounciness", &Collider::bounciness);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool _isTrigger = false;
    std::unique_ptr<ColliderNative> _native;
};

class BoxCollider final : public Collider {
public:
    Vector3 size{1.f};
    ShapeSignature Signature() const override { return {ShapeSignature::Kind::Box, Vector4(size, 0.f)}; }
    static void Reflect(TypeBuilder<BoxCollider>& type) { type.Field("size", &BoxCollider::size); }
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    ShapeSignature Signature() const override {
        return {ShapeSignature::Kind::Sphere, Vector4(radius, 0.f, 0.f, 0.f)};
    }
    static void Reflect(TypeBuilder<SphereCollider>& type) { type.Field("radius", &SphereCollider::radius); }
};

// direction: 0 = X, 1 = Y, 2 = Z. The height includes both caps; below twice the radius it is a sphere.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
    ShapeSignature Signature() const override {
        return {ShapeSignature::Kind::Capsule, Vector4(radius, height, static_cast<float>(direction), 0.f)};
    }
    static void Reflect(TypeBuilder<CapsuleCollider>& type) {
        type.Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    }
};

// Static triangle geometry (level meshes). It never joins a body: under a rigid body it stays a separate,
// kinematically moved shape without response.
class MeshCollider final : public Collider {
public:
    // Replaces the mesh: local-space vertices and three indices per triangle (out-of-range triangles are dropped).
    void SetMesh(std::vector<Vector3> vertices, std::vector<std::int32_t> indices);
    const std::vector<Vector3>& vertices() const { return _vertices; }
    const std::vector<std::int32_t>& indices() const { return _indices; }
    std::uint64_t MeshRevision() const { return _revision; }
    ShapeSignature Signature() const override { return {ShapeSignature::Kind::Mesh, Vector4(0.f), _revision}; }

private:
    std::vector<Vector3> _vertices;
    std::vector<std::int32_t> _indices;
    std::uint64_t _revision = 0;
};

}  // namespace Korvane::Platform
