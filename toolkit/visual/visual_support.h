// Small scene components that animate or tidy what is shown: a renderer blinker, a line that follows
// transforms, the minimap camera's own light colour, the clean-up of renderers left disabled by mesh
// combining, and the hook that puts an object's second state machine under distance level of detail.
// None is called by code: each acts at start, per frame or through scene wiring.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Platform {
class Camera;
class DistanceLOD;
class Light;
class LineRenderer;
class MeshCombiner;
class MeshRenderer;
class Renderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Blinks the object's renderers for a while; it always ends with every renderer that still exists shown,
// so a revived player is never left invisible.
class MeshVisibilityFlicker final : public Platform::Behaviour {
public:
    static constexpr const char* kRoutineIdFormat = "FlickeringRoutine{0}";

    static void Reflect(Platform::TypeBuilder<MeshVisibilityFlicker>& type);

    // Replaces a running flicker of this component.
    void StartFlickering(float time);
    const std::vector<Platform::Ref<Platform::Renderer>>& ComponentsToSwitch() const { return _componentsToSwitch; }

    bool _flickFromStart = false;
    float _time = 0;
    float _flickTimeGap = 0.1f;
    Platform::Ref<Platform::MeshRenderer> _meshRenderer;
    Platform::Ref<Platform::SkinnedMeshRenderer> _skinnedMeshRenderer;

protected:
    void Start() override;

private:
    static Platform::Routine Flicker(Platform::Ref<MeshVisibilityFlicker> self, float time);
    void ShowAll();

    std::vector<Platform::Ref<Platform::Renderer>> _componentsToSwitch;
};

// Keeps line point i on transform i, every (_skipFramesCount + 1)th late frame. A destroyed transform keeps
// its previous point.
class LineRendererTransormsFollower final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<LineRendererTransormsFollower>& type);

    std::vector<Platform::Ref<Platform::Transform>> _transforms;
    int _skipFramesCount = 1;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Platform::Ref<Platform::LineRenderer> _lineRenderer;
    int _framesSkipped = 0;
};

// While the camera named by _minimapCameraName renders, the global light takes _lightColor.
class ChangeMinimapCameraLightSettings final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<ChangeMinimapCameraLightSettings>& type);

    Platform::Ref<DataAssets::VariableString> _minimapCameraName;
    Platform::Ref<Platform::Light> _globalLight;
    Platform::Color _lightColor = Platform::Color::White();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool IsMinimapCamera(const Platform::Camera& camera) const;
    void OnBeginRendering(Platform::Camera& camera);
    void OnEndRendering(Platform::Camera& camera);

    Platform::Color _cachedLightColor = Platform::Color::White();
    Platform::ScopedConnection _beginConnection;
    Platform::ScopedConnection _endConnection;
};

// After combining, removes every disabled renderer under _parent whose object carries the engine tag "Static".
class DisabledMeshRendererRemover final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DisabledMeshRendererRemover>& type);

    void RemoveDisabledMeshRenderers(Platform::MeshCombiner& combiner);

    Platform::Ref<Platform::MeshCombiner> _combiner;
    Platform::Ref<Platform::Transform> _parent;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::ScopedConnection _combined;
};

// Registers the object's second state machine with its distance level-of-detail component.
class OptimizerComponentAdder final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<OptimizerComponentAdder>& type);

    void AddToOptimizer();

    Platform::Ref<Platform::DistanceLOD> _distanceOptimizer;
    std::vector<Platform::Ref<Platform::Behaviour>> _components;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
