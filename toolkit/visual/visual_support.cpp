/*
 * Runs five independent scene components that share no state with each other. The flicker hands a
 * coroutine to RoutineController and toggles renderers until its time is up, and the line follower
 * copies positions in LateUpdate. The light changer and the renderer remover do their work inside
 * signal handlers, held by scoped connections that are cleared when the component goes or is
 * disabled. The optimizer hook does its work in a single call to AddToOptimizer.
 */
#include "toolkit/visual/visual_support.h"

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/fsm/state_machine.h"
#include "platform/log/debug.h"
#include "platform/motor/distance_lod.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_combiner.h"
#include "platform/render/renderers.h"
#include "platform/time/time.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

using Platform::Ref;

// ---- MeshVisibilityFlicker ----

void MeshVisibilityFlicker::Reflect(Platform::TypeBuilder<MeshVisibilityFlicker>& type) {
    type.Field("_flickFromStart", &MeshVisibilityFlicker::_flickFromStart)
        .Field("_time", &MeshVisibilityFlicker::_time)
        .Field("_flickTimeGap", &MeshVisibilityFlicker::_flickTimeGap)
        .Field("_meshRenderer", &MeshVisibilityFlicker::_meshRenderer)
        .Field("_skinnedMeshRenderer", &MeshVisibilityFlicker::_skinnedMeshRenderer)
        .Method("StartFlickering", &MeshVisibilityFlicker::StartFlickering);
}

void MeshVisibilityFlicker::Start() {
    if (_flickFromStart) StartFlickering(_time);
}

void MeshVisibilityFlicker::StartFlickering(float time) {
    // A flicker replaced half-way may have left a renderer hidden; the new one starts from visible.
    ShowAll();
    // Rebuilt on each start, so repeated calls add no duplicates and a renderer assigned since the
    // last flicker is picked up. Clearing has to follow ShowAll, which still needs the old list.
    _componentsToSwitch.clear();
    if (_meshRenderer) _componentsToSwitch.emplace_back(_meshRenderer.Get());
    if (_skinnedMeshRenderer) _componentsToSwitch.emplace_back(_skinnedMeshRenderer.Get());
    // The instance id keeps the routines of two components apart: instance 42 runs as
    // "FlickeringRoutine42", so a second start on it meets the same id, while another component's
    // flicker is left alone.
    RoutineController::StartRoutine(Flicker(Ref<MeshVisibilityFlicker>(this), time),
                                    fmt::format(kRoutineIdFormat, GetInstanceID()));
}

void MeshVisibilityFlicker::ShowAll() {
    for (const Ref<Platform::Renderer>& renderer : _componentsToSwitch)
        if (renderer) renderer->SetEnabled(true);
}

// Static, with the component passed as a Ref by value: the coroutine frame keeps its own copy and
// can notice between frames that the component is gone, which a captured this could not.
Platform::Routine MeshVisibilityFlicker::Flicker(Ref<MeshVisibilityFlicker> self, float time) {
    // The renderers are copied so the end can still show them when this component goes first.
    const std::vector<Ref<Platform::Renderer>> renderers = self->_componentsToSwitch;
    // Capturing by reference holds across the waits because the copied list lives in the same
    // coroutine frame as this lambda.
    const auto showAll = [&renderers] {
        for (const Ref<Platform::Renderer>& renderer : renderers)
            if (renderer) renderer->SetEnabled(true);
    };
    float left = time;
    float gap = self->_flickTimeGap;
    while (true) {
        // Looked up again each frame, as the component may have been destroyed during the wait.
        // Both ways out, a lost component and elapsed time, show the renderers before returning,
        // and a time of zero or less ends here before any toggle.
        MeshVisibilityFlicker* flicker = self.Get();
        if (flicker == nullptr || left <= 0) {
            showAll();
            co_return;
        }
        const float dt = Platform::Time::deltaTime();
        left -= dt;
        gap -= dt;
        // The gap restarts from its full length and any overshoot is dropped. With a gap of 0.1
        // and frames of 0.04 it runs 0.06, 0.02, -0.02, so the toggle comes on every third frame,
        // about 0.12 apart.
        if (gap <= 0) {
            gap = flicker->_flickTimeGap;
            // Each renderer is flipped from its own state, so two that start out equal blink
            // together.
            for (const Ref<Platform::Renderer>& renderer : renderers)
                if (renderer) renderer->SetEnabled(!renderer->enabled());
        }
        co_await Platform::NextFrame{};
    }
}

// ---- LineRendererTransormsFollower ----

void LineRendererTransormsFollower::Reflect(Platform::TypeBuilder<LineRendererTransormsFollower>& type) {
    type.Field("_transforms", &LineRendererTransormsFollower::_transforms)
        .Field("_skipFramesCount", &LineRendererTransormsFollower::_skipFramesCount);
}

void LineRendererTransormsFollower::Start() {
    _lineRenderer = GetComponent<Platform::LineRenderer>();
    if (!_lineRenderer) {
        Platform::Debug::LogError(
            fmt::format("[LineRendererTransormsFollower]: no line renderer on {0}", sceneObject().name()));
        return;
    }
    // The point count is set once, here. LateUpdate writes point i for every transform in the
    // list, so _transforms must not grow after this without setting the count again.
    _lineRenderer->SetPositionCount(static_cast<int>(_transforms.size()));
}

void LineRendererTransormsFollower::LateUpdate() {
    // With _skipFramesCount at 2, the first and second calls return here and the third moves the
    // points; at 0 no call is skipped.
    if (_framesSkipped < _skipFramesCount) {
        ++_framesSkipped;
        return;
    }
    _framesSkipped = 0;
    Platform::LineRenderer* line = _lineRenderer.Get();
    // Null when Start found no line renderer, or when it has been destroyed since.
    if (line == nullptr) return;
    for (std::size_t i = 0; i < _transforms.size(); ++i)
        if (const Platform::Transform* point = _transforms[i].Get())
            line->SetPosition(static_cast<int>(i), point->position());
}

// ---- ChangeMinimapCameraLightSettings ----

void ChangeMinimapCameraLightSettings::Reflect(Platform::TypeBuilder<ChangeMinimapCameraLightSettings>& type) {
    type.Field("_minimapCameraName", &ChangeMinimapCameraLightSettings::_minimapCameraName)
        .Field("_globalLight", &ChangeMinimapCameraLightSettings::_globalLight)
        .Field("_lightColor", &ChangeMinimapCameraLightSettings::_lightColor);
}

void ChangeMinimapCameraLightSettings::Start() {
    // These signals belong to the Camera class and not to one camera, so the handlers are called
    // for other cameras too and each must filter with IsMinimapCamera.
    _beginConnection = Platform::ScopedConnection(
        Platform::Camera::onBeginRender,
        Platform::Camera::onBeginRender.Add([this](Platform::Camera& c) { OnBeginRendering(c); }, Ref<Object>(this)));
    _endConnection = Platform::ScopedConnection(
        Platform::Camera::onEndRender,
        Platform::Camera::onEndRender.Add([this](Platform::Camera& c) { OnEndRendering(c); }, Ref<Object>(this)));
}

// The handlers capture this, so both connections are dropped before the component goes away.
void ChangeMinimapCameraLightSettings::OnDestroy() {
    _beginConnection = {};
    _endConnection = {};
}

// Matches by object name, so every camera whose object bears that name counts. The null checks
// come first because both handlers use _globalLight without checking it again.
bool ChangeMinimapCameraLightSettings::IsMinimapCamera(const Platform::Camera& camera) const {
    return _minimapCameraName && _globalLight && camera.sceneObject().name() == _minimapCameraName->Value();
}

void ChangeMinimapCameraLightSettings::OnBeginRendering(Platform::Camera& camera) {
    if (!IsMinimapCamera(camera)) return;
    // The colour must be saved before it is overwritten, and it is read afresh at each render, so
    // changes made to the light between renders are kept. A change made during the minimap render
    // is lost when OnEndRendering puts the saved colour back.
    _cachedLightColor = _globalLight->color;
    _globalLight->color = _lightColor;
}

void ChangeMinimapCameraLightSettings::OnEndRendering(Platform::Camera& camera) {
    if (!IsMinimapCamera(camera)) return;
    _globalLight->color = _cachedLightColor;
}

// ---- DisabledMeshRendererRemover ----

void DisabledMeshRendererRemover::Reflect(Platform::TypeBuilder<DisabledMeshRendererRemover>& type) {
    type.Field("_combiner", &DisabledMeshRendererRemover::_combiner)
        .Field("_parent", &DisabledMeshRendererRemover::_parent);
}

void DisabledMeshRendererRemover::OnEnable() {
    Platform::MeshCombiner* combiner = _combiner.Get();
    if (combiner == nullptr) {
        Platform::Debug::LogError(
            fmt::format("[DisabledMeshRendererRemover]: no mesh combiner set on {0}", sceneObject().name()));
        return;
    }
    // Connected on enable and dropped in OnDisable, so a combine that finishes while this
    // component is disabled removes nothing.
    _combined = Platform::ScopedConnection(
        combiner->onCombiningDone,
        combiner->onCombiningDone.Add(this, &DisabledMeshRendererRemover::RemoveDisabledMeshRenderers));
}

void DisabledMeshRendererRemover::OnDisable() { _combined = {}; }

void DisabledMeshRendererRemover::RemoveDisabledMeshRenderers(Platform::MeshCombiner& /*combiner*/) {
    const Platform::Transform* parent = _parent.Get();
    if (parent == nullptr) return;
    std::vector<Platform::MeshRenderer*> renderers;
    parent->sceneObject().GetComponentsInChildren(renderers, true);
    // The renderers are gathered before the first Destroy, so the search does not run over a
    // hierarchy that is being changed. Only the filter and the renderer go; the object itself
    // stays with its other components.
    for (Platform::MeshRenderer* renderer : renderers) {
        Platform::SceneObject& owner = renderer->sceneObject();
        if (renderer->enabled() || !owner.CompareTag("Static")) continue;
        if (auto* filter = owner.GetComponent<Platform::MeshFilter>()) Object::Destroy(filter);
        Object::Destroy(renderer);
    }
}

// ---- OptimizerComponentAdder ----

void OptimizerComponentAdder::Reflect(Platform::TypeBuilder<OptimizerComponentAdder>& type) {
    type.Field("_distanceOptimizer", &OptimizerComponentAdder::_distanceOptimizer)
        .Method("AddToOptimizer", &OptimizerComponentAdder::AddToOptimizer);
}

void OptimizerComponentAdder::AddToOptimizer() {
    Platform::DistanceLOD* optimizer = GetComponent<Platform::DistanceLOD>();
    // Overwrites whatever was set in the scene with the component found on this object, even when
    // that is null.
    _distanceOptimizer = optimizer;
    std::vector<Platform::StateMachine*> machines;
    GetComponents(machines);
    // At least two machines are required because index 1 is read below; with one, the error is
    // logged and nothing is registered.
    if (optimizer == nullptr || machines.size() < 2) {
        Platform::Debug::LogError(fmt::format(
            "[OptimizerComponentAdder]: {0} needs a distance optimizer and two state machines (has {1})",
            sceneObject().name(), machines.size()));
        return;
    }
    _components = {Ref<Platform::Behaviour>(machines[1])};
    for (const Ref<Platform::Behaviour>& component : _components) optimizer->AddEntry(component);
}

KORVANE_REGISTER_COMPONENT(MeshVisibilityFlicker, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(LineRendererTransormsFollower, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(ChangeMinimapCameraLightSettings, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(DisabledMeshRendererRemover, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(OptimizerComponentAdder, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
