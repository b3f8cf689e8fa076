// Static physics queries and settings; they forward to the engine's PhysicsWorld.
//
// Query rules (every form):
// - A negative or infinite maxDistance means unlimited. A zero direction casts nothing; a sweep with a zero
//   direction still reports what overlaps its start.
// - Sweeps (sphere, box, capsule) report colliders that overlap the shape at its start with distance 0,
//   point = the zero vector and normal = -direction. Rays and line casts do not report the collider they
//   start inside.
// - One hit per collider (its nearest), ordered by (distance, collider instance id). Buffered forms fill the
//   nearest hits first, return their count and reset every slot after it to an empty hit (distance +inf).
//   Given a report, they also tell how many hits there were in all and whether the buffer was too small.
// - Layer masks filter by the layer of the collider's own object. UseGlobal follows queriesHitTriggers().
// - Queries see the world as synced at the start of the current frame phase, plus colliders added or changed
//   since; Physics::SyncTransforms() pushes transforms moved within the phase.
#pragma once

#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {

class Physics final {
public:
    Physics() = delete;
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();
    using QTI = QueryTriggerInteraction;

    // ---- rays ----
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kUnlimited,
                        LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kUnlimited,
                        LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kUnlimited,
                        LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                               float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                               QTI query = QTI::UseGlobal, BufferReport* report = nullptr);
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kUnlimited,
                               LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal,
                               BufferReport* report = nullptr);
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kUnlimited,
                                              LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerFilter layerMask = kAllLayers,
                         QTI query = QTI::UseGlobal);

    // ---- sweeps ----
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                           QTI query = QTI::UseGlobal);
    static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                  float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                                  QTI query = QTI::UseGlobal, BufferReport* report = nullptr);
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                                                 QTI query = QTI::UseGlobal);
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                        Quaternion orientation = QuaternionIdentity(), float maxDistance = kUnlimited,
                        LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static int BoxCastNonAlloc(Vector3 center, Vector3 halfExtents, Vector3 direction,
                               std::span<RaycastHit> results, Quaternion orientation = QuaternionIdentity(),
                               float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                               QTI query = QTI::UseGlobal, BufferReport* report = nullptr);
    static std::vector<RaycastHit> BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                              Quaternion orientation = QuaternionIdentity(),
                                              float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                                              QTI query = QTI::UseGlobal);
    // point1 and point2 are the centres of the two end spheres.
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                            float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                            QTI query = QTI::UseGlobal);
    static int CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                   std::span<RaycastHit> results, float maxDistance = kUnlimited,
                                   LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal,
                                   BufferReport* report = nullptr);
    static std::vector<RaycastHit> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  float maxDistance = kUnlimited, LayerFilter layerMask = kAllLayers,
                                                  QTI query = QTI::UseGlobal);

    // ---- checks and overlaps (ordered by collider instance id; unused slots reset; a report as for casts) ----
    static bool CheckSphere(Vector3 center, float radius, LayerFilter layerMask = kAllLayers,
                            QTI query = QTI::UseGlobal);
    static bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = QuaternionIdentity(),
                         LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static bool CheckCapsule(Vector3 point1, Vector3 point2, float radius, LayerFilter layerMask = kAllLayers,
                             QTI query = QTI::UseGlobal);
    static std::vector<Ref<Collider>> OverlapSphere(Vector3 center, float radius, LayerFilter layerMask = kAllLayers,
                                                    QTI query = QTI::UseGlobal);
    static int OverlapSphereNonAlloc(Vector3 center, float radius, std::span<Ref<Collider>> results,
                                     LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal,
                                     BufferReport* report = nullptr);
    static std::vector<Ref<Collider>> OverlapBox(Vector3 center, Vector3 halfExtents,
                                                 Quaternion orientation = QuaternionIdentity(),
                                                 LayerFilter layerMask = kAllLayers, QTI query = QTI::UseGlobal);
    static int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Ref<Collider>> results,
                                  Quaternion orientation = QuaternionIdentity(), LayerFilter layerMask = kAllLayers,
                                  QTI query = QTI::UseGlobal, BufferReport* report = nullptr);

    // ---- layers and settings ----
    // Layer index by project name, -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // Names that name no layer add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> layerNames);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    static Vector3 gravity();
    static void SetGravity(Vector3 value);
    static void SyncTransforms();
};

}  // namespace Korvane::Platform
