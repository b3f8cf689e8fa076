// Mesh and material metadata: no vertices or textures headless, only what bounds and tests read.
// Content: {"$id": "media/props/Crate", "$type": "Mesh", "center": [0, 0.5, 0], "size": [1, 1, 1]}.
#pragma once

#include "platform/core/object.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Mesh final : public Object {
public:
    Vector3 center{0.f};  // of the local bounds
    Vector3 size{0.f};
    Bounds bounds() const { return Bounds{center, size * 0.5f}; }

    static Mesh& Create(std::string name, Vector3 center = Vector3(0.f), Vector3 size = Vector3(1.f));
    static void Reflect(TypeBuilder<Mesh>& type) { type.Field("center", &Mesh::center).Field("size", &Mesh::size); }
};

class Material final : public Object {
public:
    Color color = Color::White();
    static void Reflect(TypeBuilder<Material>& type) { type.Field("color", &Material::color); }
};

}  // namespace Korvane::Platform
