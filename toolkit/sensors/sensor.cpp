/*
 * Runs one physics query per scan, shaped by raycastType, and leaves the outcome in Hit, info and,
 * for the box sweep that keeps everything, hits. Scan reads the transform afresh, derives the box
 * extents, turns away non-finite numbers and then casts. Percent and DistanceFromStart measure
 * later, from the stored hit point to where the transform is at that moment, so moving the object
 * between the scan and the reading changes their answers.
 */
#include "toolkit/sensors/sensor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/physics.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

using Platform::Physics;
using Platform::RaycastHit;
using Platform::Vector3;
using QTI = Platform::QueryTriggerInteraction;

void Sensor::Reflect(Platform::TypeBuilder<Sensor>& type) {
    type.Field("hitMask", &Sensor::hitMask)
        .Field("raycastType", &Sensor::raycastType)
        .Field("maxDistance", &Sensor::maxDistance)
        .Field("raycastRadius", &Sensor::raycastRadius)
        .Field("resolution", &Sensor::resolution)
        .Field("arcAngle", &Sensor::arcAngle)
        .Field("radius", &Sensor::radius)
        .Field("customThinDimension", &Sensor::customThinDimension)
        .Field("thinDimension", &Sensor::thinDimension)
        .Field("boxSlices", &Sensor::boxSlices)
        .Method("Scan", &Sensor::Scan);
}
KORVANE_REGISTER_COMPONENT(Sensor, Platform::Behaviour);

void Sensor::Awake() { cachedTransform = &transform(); }

// Falls back to the component's own transform while the cached handle is empty, as it is before
// Awake has run.
Platform::Transform& Sensor::Origin() const {
    return cachedTransform ? *cachedTransform.Get() : transform();
}

bool Sensor::Scan() {
    // Only Hit is reset here; info and hits keep their earlier contents until a cast writes them,
    // so Hit has to be read first.
    Hit = false;
    const Platform::Transform& origin = Origin();
    const Vector3 p = origin.position();
    const Vector3 f = origin.forward();
    const Platform::Quaternion rotation = origin.rotation();
    const float d = maxDistance;
    // The depth of the swept box: with the defaults, 1 / 12 is about 0.083. Line, sphere and arc
    // probes do not use it, which is why the check below tests it for box kinds alone.
    const float slice = d / static_cast<float>(boxSlices);
    // For boxes raycastRadius serves as a full side length, halved on the next line: a value of 1
    // gives a face of 1 by 1, not 2 by 2.
    const Platform::Vector2 face = customThinDimension ? thinDimension : Platform::Vector2(raycastRadius);
    const Vector3 halfExtents(face.x / 2.f, face.y / 2.f, slice / 2.f);
    const Platform::LayerFilter mask(hitMask);

    const bool boxKind = raycastType == Type::BoxCast || raycastType == Type::FullBoxCast ||
                         raycastType == Type::CheckBox;
    // boxSlices 0 makes the slice infinite and a NaN length poisons every extent: nothing sane to cast.
    if (!std::isfinite(d) || (boxKind && (!Platform::IsFinite(halfExtents) || !std::isfinite(slice)))) {
        return false;
    }

    switch (raycastType) {
        case Type::LineCast: {
            RaycastHit hit;
            if (Physics::Linecast(p, p + f * d, hit, mask, QTI::Ignore)) {
                info = hit;
                Hit = true;
            }
            break;
        }
        case Type::BoxCast: {
            RaycastHit hit;
            // The box starts centred on the origin, so its front face is already half a slice
            // ahead. Shortening the sweep by that half makes the face stop at maxDistance: 0.958 +
            // 0.042 = 1 with the defaults.
            if (Physics::BoxCast(p, halfExtents, f, hit, rotation, d - slice / 2.f, mask, QTI::Ignore)) {
                info = hit;
                Hit = true;
            }
            break;
        }
        case Type::SphereCast: {
            RaycastHit hit;
            if (Physics::SphereCast(p, raycastRadius, f, hit, d, mask, QTI::Ignore)) {
                info = hit;
                Hit = true;
            }
            break;
        }
        case Type::CheckBox:
            // An overlap test answers yes or no without a hit record, so info is not written. The
            // box uses the whole length instead of one slice and is centred on the origin,
            // reaching maxDistance / 2 ahead and as much behind.
            Hit = Physics::CheckBox(p, Vector3(halfExtents.x, halfExtents.y, d / 2.f), rotation, mask,
                                    QTI::Ignore);
            break;
        case Type::CurvedCast:
            Hit = CurvedCast(p, f, origin.up());
            break;
        case Type::FullBoxCast:
            hits = Physics::BoxCastAll(p, halfExtents, f, rotation, d - slice / 2.f, mask, QTI::Ignore);
            if (!hits.empty()) {
                // BoxCastAll promises no order, so the hits are sorted nearest first; info then
                // holds the closest one, and callers can walk hits outwards.
                std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
                    return a.distance < b.distance;
                });
                info = hits.front();
                Hit = true;
            }
            break;
        default:
            return false;
    }
    return Hit;
}

bool Sensor::CurvedCast(Vector3 p, Vector3 f, Vector3 u) {
    if (resolution <= 0) return false;
    // Placing the centre one radius behind the origin makes angle 0 land exactly on p. The arc
    // then bends from forward towards up, reaching centre + radius * u at a quarter turn.
    const Vector3 centre = p - f * radius;
    // Angles are in radians: the default 4.712389 is 270 degrees, so five segments span 54 degrees
    // each.
    const float step = arcAngle / static_cast<float>(resolution);
    for (int i = 1; i <= resolution; ++i) {
        const float a0 = step * static_cast<float>(i - 1);
        const float a1 = step * static_cast<float>(i);
        const Vector3 from = centre + radius * (f * std::cos(a0) + u * std::sin(a0));
        const Vector3 to = centre + radius * (f * std::cos(a1) + u * std::sin(a1));
        RaycastHit hit;
        // Segments are tried from the origin outwards and the first hit ends the search, so info
        // belongs to the earliest blocked segment of the arc.
        if (Physics::Linecast(from, to, hit, Platform::LayerFilter(hitMask), QTI::Ignore)) {
            info = hit;
            return true;
        }
    }
    return false;
}

float Sensor::Percent() const {
    // The zero test keeps the division below defined. The result is not clamped: with maxDistance
    // 10, a point 2.5 away gives 0.75 and one 12 away gives -0.2.
    if (!Hit || maxDistance == 0.f) return 0.f;
    return (maxDistance - Platform::Distance(Origin().position(), info.point)) / maxDistance;
}

float Sensor::DistanceFromStart() const {
    if (!Hit) throw Platform::InvalidOperationError(kNothingHitMessage);
    return Platform::Distance(Origin().position(), info.point);
}

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
