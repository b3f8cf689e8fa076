/*
 * Finds interface elements by slash-separated path and presses them at the centre of their
 * rectangle through UiSystem's hit test. Find is the plain name lookup; FindShown skips inactive
 * objects and understands numbered segments. Click uses Find, checks that a press would really
 * reach the object's handler, and logs a reason when it refuses. The resolver given to InputScript
 * uses FindShown and yields just a point, leaving the press to the script.
 */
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

// Roots may share a name, so a failed search below one moves on to the next. For "Hud/Menu/Play"
// the root must be named "Hud" and "Menu/Play" is left to Transform::Find.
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

// One segment of a shown path: "Name" (any shown sibling of that name, tried in order) or "Name#k" (the kth).
struct Segment {
    std::string_view name;
    int nth = 0;  // 0: any
};

// "Slot#3" gives the name "Slot" and 3. "Slot#", "Slot#0" and "Slot#x" are taken whole as names
// with 0, so an object may have a # in its name.
Segment ParseSegment(std::string_view text) {
    const std::size_t hash = text.rfind('#');
    if (hash == std::string_view::npos || hash + 1 >= text.size()) return {text, 0};
    int nth = 0;
    for (const char c : text.substr(hash + 1)) {
        // The bound is tested before multiplying: nth is at most 100000 at that point, so the next
        // value is at most 1000009 and cannot overflow.
        if (c < '0' || c > '9' || nth > 100000) return {text, 0};
        nth = nth * 10 + (c - '0');
    }
    return nth > 0 ? Segment{text.substr(0, hash), nth} : Segment{text, 0};
}

SceneObject* FindShownAmong(const std::vector<SceneObject*>& candidates, std::string_view path) {
    const std::size_t slash = path.find('/');
    const Segment segment = ParseSegment(path.substr(0, slash));
    int seen = 0;
    for (SceneObject* candidate : candidates) {
        if (candidate->name() != segment.name || candidate->IsDestroyRequested() || !candidate->activeInHierarchy())
            continue;
        // Hidden siblings are not counted: of three Slots with the first inactive, "Slot#2" is the
        // third.
        ++seen;
        if (segment.nth != 0 && seen != segment.nth) continue;
        if (slash == std::string_view::npos) return candidate;
        std::vector<SceneObject*> children;
        for (Transform* child : candidate->transform().children()) children.push_back(&child->sceneObject());
        if (SceneObject* found = FindShownAmong(children, path.substr(slash + 1))) return found;
        // No other sibling can be the kth, so a miss below it ends the search. An unnumbered
        // segment goes on to the next sibling of that name instead.
        if (segment.nth != 0) return nullptr;
    }
    return nullptr;
}

void Refuse(std::string_view path, const std::string& reason) {
    Debug::LogWarning("[UiHarness]: Click " + std::string(path) + " refused | " + reason);
}

// A script's "tap" lands on the element's centre, as a finger aimed at the button would.
std::optional<Vector2> TapPoint(std::string_view path, std::string& reason) {
    const SceneObject* object = UiHarness::FindShown(path);
    const auto* rect = object != nullptr ? dynamic_cast<const RectTransform*>(&object->transform()) : nullptr;
    if (object == nullptr) {
        reason = UiHarness::Find(path) == nullptr ? "no such object" : "not shown";
        // What a script author needs next: the deepest part of the path that is shown, and what shows there.
        std::string_view prefix = path;
        const SceneObject* shown = nullptr;
        // Drops one segment per round, so "Hud/Menu/Play" tries "Hud/Menu" and then "Hud". On
        // success prefix still holds the part that was found, which the message prints.
        for (std::size_t slash = prefix.rfind('/'); shown == nullptr && slash != std::string_view::npos;
             slash = prefix.rfind('/')) {
            prefix = prefix.substr(0, slash);
            shown = UiHarness::FindShown(prefix);
        }
        if (shown != nullptr) {
            std::string names;
            for (const Transform* child : shown->transform().children())
                if (child->sceneObject().activeInHierarchy())
                    names += (names.empty() ? "" : ", ") + child->sceneObject().name();
            reason += " | shown under " + std::string(prefix) + ": " + (names.empty() ? "nothing" : names);
        }
    } else if (rect == nullptr) {
        reason = "not an interface element";
    } else {
        const Rect area = rect->ScreenRect();
        return Vector2{area.x + area.width / 2, area.y + area.height / 2};
    }
    return std::nullopt;
}

// The variable exists to run its initializer: the resolver is installed during static
// initialization, without a call from anywhere else.
[[maybe_unused]] const bool kTapResolverInstalled = [] {
    InputScript::SetTapResolver(&TapPoint);
    return true;
}();
}  // namespace

SceneObject* UiHarness::Find(std::string_view path) {
    Engine& engine = Engine::Current();
    std::vector<Scene*> scenes = engine.LoadedScenes();
    scenes.push_back(&engine.Persistent());
    // Every scene is tried with the whole path before the first segment is read as a scene name.
    // With "Main/Hud", a root Main with a child Hud wins over the root Hud of a scene Main.
    for (Scene* scene : scenes)
        if (SceneObject* found = FindUnderRoots(scene->roots(), path)) return found;
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    for (Scene* scene : scenes)
        if (scene->name() == path.substr(0, slash))
            if (SceneObject* found = FindUnderRoots(scene->roots(), path.substr(slash + 1))) return found;
    return nullptr;
}

SceneObject* UiHarness::FindShown(std::string_view path) {
    Engine& engine = Engine::Current();
    std::vector<Scene*> scenes = engine.LoadedScenes();
    scenes.push_back(&engine.Persistent());
    std::vector<SceneObject*> roots;
    // All roots go into one list, so a numbered first segment counts across scenes, the persistent
    // one last.
    for (Scene* scene : scenes) roots.insert(roots.end(), scene->roots().begin(), scene->roots().end());
    return FindShownAmong(roots, path);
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
    // Handlers are compared, not objects, so a label lying over its own button still passes. The
    // null test is needed because two nulls would compare equal.
    if (hit == nullptr || hit != wanted) {
        std::vector<RaycastResult> hits;
        ui.RaycastAll(centre, hits);
        const SceneObject* top = hits.empty() ? nullptr : hits.front().sceneObject.Get();
        Refuse(objectPath, top != nullptr ? "covered by " + PathOf(*top) : "nothing to press at its centre");
        return false;
    }
    // Checked beforehand because TapAt returns true once the click is delivered, even to a control
    // that ignores it.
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
