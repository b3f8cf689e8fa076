#include "platform/ui/ui_harness.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/input/input_script.h"
#include "platform/log/debug.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace Korvane::Platform {

namespace {
std::string PathOf(const SceneObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
        path = t->sceneObject().name() + "/" + path;
    return path;
}

SceneObject* FindUnderRoots(const std::vector<SceneObject*>& roots, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : roots) {
        if (root->name() != rootName || root->IsDestroyRequested()) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* found = root->transform().Find(path.substr(slash + 1))) return &found->sceneObject();
    }
    return nullptr;
}

void Refuse(std::string_view path, const std::string& reason) {
    Debug::LogWarning("[UiHarness]: Click " + std::string(path) + " refused | " + reason);
}

// A script's "tap" lands on the element's centre, as a finger aimed at the button would.
std::optional<Vector2> TapPoint(std::string_view path, std::string& reason) {
    const SceneObject* object = UiHarness::Find(path);
    const auto* rect = object != nullptr ? dynamic_cast<const RectTransform*>(&object->transform()) : nullptr;
    if (object == nullptr) {
        reason = "no such object";
    } else if (rect == nullptr) {
        reason = "not an interface element";
    } else if (!object->activeInHierarchy()) {
        reason = "not shown";
    } else {
        const Rect area = rect->ScreenRect();
        return Vector2{area.x + area.width / 2, area.y + area.height / 2};
    }
    return std::nullopt;
}

[[maybe_unused]] const bool kTapResolverInstalled = [] {
    InputScript::SetTapResolver(&TapPoint);
    return true;
}();
}  // namespace

SceneObject* UiHarness::Find(std::string_view path) {
    Engine& engine = Engine::Current();
    std::vector<Scene*> scenes = engine.LoadedScenes();
    scenes.push_back(&engine.Persistent());
    for (Scene* scene : scenes)
        if (SceneObject* found = FindUnderRoots(scene->roots(), path)) return found;
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    for (Scene* scene : scenes)
        if (scene->name() == path.substr(0, slash))
            if (SceneObject* found = FindUnderRoots(scene->roots(), path.substr(slash + 1))) return found;
    return nullptr;
}

bool UiHarness::Click(std::string_view objectPath) {
    SceneObject* object = Find(objectPath);
    if (object == nullptr) {
        Refuse(objectPath, "no such object");
        return false;
    }
    const auto* rect = dynamic_cast<const RectTransform*>(&object->transform());
    if (rect == nullptr) {
        Refuse(objectPath, "not an interface element");
        return false;
    }
    const Rect area = rect->ScreenRect();
    const Vector2 centre{area.x + area.width / 2, area.y + area.height / 2};
    UiSystem& ui = UiSystem::Get();
    Component* hit = ui.HandlerAt(centre);
    Component* wanted = FindPointerHandler(*object);
    if (hit == nullptr || hit != wanted) {
        std::vector<RaycastResult> hits;
        ui.RaycastAll(centre, hits);
        const SceneObject* top = hits.empty() ? nullptr : hits.front().sceneObject.Get();
        Refuse(objectPath, top != nullptr ? "covered by " + PathOf(*top) : "nothing to press at its centre");
        return false;
    }
    if (auto* selectable = dynamic_cast<Selectable*>(hit);
        selectable != nullptr && !selectable->IsInteractable()) {
        Refuse(objectPath, "not interactable");
        return false;
    }
    return ui.TapAt(centre);
}

bool UiHarness::Tap(Vector2 screenPosition) {
    return UiSystem::Get().TapAt(screenPosition);
}

}  // namespace Korvane::Platform
