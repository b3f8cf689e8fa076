// A probe in front of its object: one configurable physics query (a line, a swept box or sphere, an overlap
// box, a curved arc of line segments, or a swept box that keeps every hit). A caller runs Scan() and then
// reads Hit, info and how far along the probe the hit lies.
//
// Every query ignores trigger colliders. A probe whose extents are not finite (boxSlices 0, a NaN length)
// casts nothing and reports no hit.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class Transform;
}

namespace Korvane::Scripts::HelpfulScripts::Utils {

class Sensor final : public Platform::Behaviour {
public:
#define KORVANE_SENSOR_TYPE(X) \
    X(LineCast, 0) X(BoxCast, 1) X(SphereCast, 2) X(CheckBox, 3) X(CurvedCast, 4) X(FullBoxCast, 5)
    enum class Type : int { KORVANE_SENSOR_TYPE(KORVANE_ENUM_DECLARE_MEMBER_) };

    static constexpr const char* kNothingHitMessage =
        "there was nothing Hit, cannot measure distance. Please check first, if sensor was hit!";

    static void Reflect(Platform::TypeBuilder<Sensor>& type);

    bool Scan();
    // 1 for a hit at the origin, 0 at full length; 0 without a hit.
    float Percent() const;
    // Throws InvalidOperationError with kNothingHitMessage when the last scan hit nothing.
    float DistanceFromStart() const;

    bool Hit = false;
    Platform::RaycastHit info;
    std::vector<Platform::RaycastHit> hits;

    Platform::LayerMask hitMask{-1};
    Type raycastType = Type::LineCast;
    float maxDistance = 1.f;
    float raycastRadius = 1.f;
    int resolution = 5;
    float arcAngle = 4.712389f;
    float radius = 0.5f;
    bool customThinDimension = false;
    Platform::Vector2 thinDimension{0.f};
    int boxSlices = 12;

protected:
    void Awake() override;

private:
    Platform::Transform& Origin() const;
    bool CurvedCast(Platform::Vector3 p, Platform::Vector3 f, Platform::Vector3 u);

    Platform::Ref<Platform::Transform> cachedTransform;
};

KORVANE_ENUM_NAMES(Sensor::Type, KORVANE_SENSOR_TYPE)

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
