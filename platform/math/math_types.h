// The engine's value types. Conventions for the whole project: left-handed, +X right, +Y up, +Z forward,
// angles in degrees. glm's quaternion algebra gives the same numbers under these conventions, so the types
// are glm's own; the engine-semantics helpers (zero-safe, degree-based) live in mathf.h.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Korvane::Platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm stores (w, x, y, z); construct with Quaternion(w, x, y, z)
using Matrix4x4 = glm::mat4;

inline constexpr Vector3 kVectorZero{0.f, 0.f, 0.f};
inline constexpr Vector3 kVectorOne{1.f, 1.f, 1.f};
inline constexpr Vector3 kVectorUp{0.f, 1.f, 0.f};
inline constexpr Vector3 kVectorForward{0.f, 0.f, 1.f};
inline constexpr Vector3 kVectorRight{1.f, 0.f, 0.f};

inline Quaternion QuaternionIdentity() { return Quaternion(1.f, 0.f, 0.f, 0.f); }

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f};  // kept normalised by the constructor helpers
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f};
    Vector3 size() const { return extents * 2.f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(Vector3 p) const;
    Vector3 ClosestPoint(Vector3 p) const;
    void Encapsulate(Vector3 p);
    void Encapsulate(const Bounds& other);
    bool Intersects(const Bounds& other) const;  // touching counts
    void SetMinMax(Vector3 min, Vector3 max);
};

}  // namespace Korvane::Platform
