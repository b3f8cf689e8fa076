/*
 * Turns a screen point into a sorted list of hit graphics, and changes of mouse button 0 into
 * handler calls. RaycastAll is the base: HandlerAt climbs from its first hit to a handler, and
 * both TapAt and the per-frame ProcessPointer press what HandlerAt returns. A press spans frames
 * in _pressed, _data and _wasDown. Handlers are kept as Refs across callbacks, since a callback
 * may destroy them. EventSystem forwards its queries to UiSystem and keeps the list behind
 * current().
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Platform {

namespace {
// Enabled event systems in enable order; the first live one is current.
struct EventSystemList final : EngineSubsystem {
    std::vector<Ref<EventSystem>> list;
};

bool Hittable(Graphic& graphic, Vector2 point, int& sortingOrder) {
    if (!graphic.raycastTarget || !graphic.isActiveAndEnabled() || graphic.IsDestroyRequested()) return false;
    const RectTransform* rect = graphic.rectTransform();
    if (rect == nullptr) return false;
    Canvas* canvas = graphic.canvas();
    if (canvas == nullptr || !canvas->isActiveAndEnabled()) return false;
    // The root's mode counts, not the nearest canvas's own, so a nested canvas under a world-space
    // root takes no hits here.
    if (canvas->rootCanvas()->renderMode == RenderMode::WorldSpace) return false;
    if (!rect->ScreenRect().Contains(point)) return false;
    if (!GroupsAllowRaycasts(graphic.sceneObject())) return false;
    sortingOrder = canvas->EffectiveSortingOrder();
    return true;
}
}  // namespace

// A disabled handler does not stop the climb; the search goes on to the next component, then the
// parent. Whatever is returned implements IPointerHandler, which is why callers use the result of
// that dynamic_cast unchecked.
Component* FindPointerHandler(SceneObject& object) {
    for (Transform* t = &object.transform(); t != nullptr; t = t->parent())
        for (Component* c : t->sceneObject().components()) {
            auto* behaviour = dynamic_cast<Behaviour*>(c);
            if (behaviour == nullptr || !behaviour->isActiveAndEnabled()) continue;
            if (dynamic_cast<IPointerHandler*>(c) != nullptr) return c;
        }
    return nullptr;
}

void UiSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out) const {
    out.clear();
    int depth = 0;
    Engine::Current().ForEachSceneObject(
        [&](SceneObject& o) {
            // Counted before the components are looked at, so objects without graphics take a
            // number too and graphics on one object share theirs.
            ++depth;
            for (Component* c : o.components()) {
                auto* graphic = dynamic_cast<Graphic*>(c);
                int order = 0;
                if (graphic != nullptr && Hittable(*graphic, screenPosition, order))
                    out.push_back(RaycastResult{Ref<SceneObject>(o), Ref<Graphic>(graphic), order, depth});
            }
        },
        false);
    // Hits with (order, depth) of (0, 9), (5, 3) and (0, 12) come out as (5, 3), (0, 12), (0, 9).
    // Equal pairs keep their component order because the sort is stable.
    std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
}

bool UiSystem::IsOverUI(Vector2 screenPosition) const {
    std::vector<RaycastResult> hits;
    RaycastAll(screenPosition, hits);
    return !hits.empty();
}

bool UiSystem::IsPointerOverUI() const {
    return IsOverUI(Input::mousePosition());
}

Component* UiSystem::HandlerAt(Vector2 screenPosition) const {
    std::vector<RaycastResult> hits;
    RaycastAll(screenPosition, hits);
    if (hits.empty()) return nullptr;
    // Only the front hit is asked: a graphic with no handler on or above it blocks the handlers it
    // covers.
    SceneObject* top = hits.front().sceneObject.Get();
    return top != nullptr ? FindPointerHandler(*top) : nullptr;
}

// Works on locals alone, so a real press held in _pressed and _data is not disturbed. True means
// OnPointerClick was called, not that the handler acted on it.
bool UiSystem::TapAt(Vector2 screenPosition) {
    Component* pressed = HandlerAt(screenPosition);
    if (pressed == nullptr) return false;
    const Ref<Component> handle{pressed};
    const PointerEventData data{screenPosition, screenPosition, Vector2{0.f}};
    Engine::Guard("IPointerHandler.OnPointerDown",
                  [&] { dynamic_cast<IPointerHandler*>(pressed)->OnPointerDown(data); });
    // The press may have destroyed or moved what it landed on: the release is looked up afresh.
    Component* released = HandlerAt(screenPosition);
    if (Component* still = handle.Get())
        Engine::Guard("IPointerHandler.OnPointerUp",
                      [&] { dynamic_cast<IPointerHandler*>(still)->OnPointerUp(data); });
    // Resolved again because OnPointerUp may have destroyed the handler. The raw pointer in
    // released is compared but not dereferenced, so it may be stale.
    Component* target = handle.Get();
    if (target == nullptr || released != target) return false;
    Engine::Guard("IPointerHandler.OnPointerClick",
                  [&] { dynamic_cast<IPointerHandler*>(target)->OnPointerClick(data); });
    return true;
}

void UiSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::StartPass) ProcessPointer();
}

void UiSystem::ProcessPointer() {
    const bool down = Input::GetMouseButton(0);
    const Vector2 position = Input::mousePosition();
    if (down && !_wasDown) {
        _data = PointerEventData{position, position, Vector2{0.f}};
        Component* handler = HandlerAt(position);
        _pressed = Ref<Component>(handler);
        if (handler != nullptr)
            Engine::Guard("IPointerHandler.OnPointerDown",
                          [&] { dynamic_cast<IPointerHandler*>(handler)->OnPointerDown(_data); });
    } else if (down && _wasDown) {
        if (position != _data.position) {
            // Must come before position is overwritten: moving from (100, 200) to (103, 200) gives
            // a delta of (3, 0).
            _data.delta = position - _data.position;
            _data.position = position;
            HandOverDrag();
            if (Component* handler = _pressed.Get())
                Engine::Guard("IPointerHandler.OnDrag",
                              [&] { dynamic_cast<IPointerHandler*>(handler)->OnDrag(_data); });
        }
    } else if (!down && _wasDown) {
        _data.delta = position - _data.position;
        _data.position = position;
        const Ref<Component> pressed = _pressed;
        _pressed.Reset();
        if (Component* handler = pressed.Get()) {
            Engine::Guard("IPointerHandler.OnPointerUp",
                          [&] { dynamic_cast<IPointerHandler*>(handler)->OnPointerUp(_data); });
            // Looked up after OnPointerUp, so whatever that callback moved or hid already counts
            // when deciding on the click.
            Component* released = HandlerAt(position);
            if (Component* still = pressed.Get(); still != nullptr && released == still)
                Engine::Guard("IPointerHandler.OnPointerClick",
                              [&] { dynamic_cast<IPointerHandler*>(still)->OnPointerClick(_data); });
        }
    }
    _wasDown = down;
}

void UiSystem::HandOverDrag() {
    Component* pressed = _pressed.Get();
    if (pressed == nullptr || dynamic_cast<IPointerHandler*>(pressed)->HandlesDrag()) return;
    // Measured from the press, not from the last frame. Pressed at (100, 100), a pointer at (106,
    // 100) has moved 6 and stays; at (106, 108) it has moved exactly 10 and is handed over.
    if (glm::length(_data.position - _data.pressPosition) < IPointerHandler::kDragThreshold) return;
    Component* dragger = nullptr;
    // Each round takes the nearest handler at or above t and, if it does not scroll, resumes from
    // that handler's parent. A button in a clickable panel in a list thus reaches the list.
    for (Transform* t = pressed->sceneObject().transform().parent(); t != nullptr;) {
        Component* c = FindPointerHandler(t->sceneObject());
        if (c == nullptr) break;
        if (dynamic_cast<IPointerHandler*>(c)->HandlesDrag()) {
            dragger = c;
            break;
        }
        t = c->sceneObject().transform().parent();
    }
    if (dragger == nullptr) return;
    const Ref<Component> next{dragger};
    PointerEventData up = _data;
    Engine::Guard("IPointerHandler.OnPointerUp", [&] { dynamic_cast<IPointerHandler*>(pressed)->OnPointerUp(up); });
    // From here the release is compared with the scroller, so letting go over the original entry
    // clicks nothing. If OnPointerUp destroyed the scroller, the Ref resolves to null and the rest
    // of the gesture has no target.
    _pressed = next;
    Component* still = next.Get();
    if (still == nullptr) return;
    // The scroller sees the press where it began and the whole movement since as this frame's drag.
    const PointerEventData down{_data.pressPosition, _data.pressPosition, Vector2{0.f}};
    Engine::Guard("IPointerHandler.OnPointerDown", [&] { dynamic_cast<IPointerHandler*>(still)->OnPointerDown(down); });
    _data.delta = _data.position - _data.pressPosition;
}

EventSystem* EventSystem::current() {
    auto* list = Engine::Current().FindSubsystem<EventSystemList>();
    if (list == nullptr) return nullptr;
    for (const Ref<EventSystem>& e : list->list)
        if (EventSystem* live = e.Get()) return live;
    return nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) const {
    UiSystem::Get().RaycastAll(data.position, out);
}

bool EventSystem::IsPointerOverElement() const {
    return UiSystem::Get().IsPointerOverUI();
}

void EventSystem::Awake() {
    UiSystem::Get();
}

void EventSystem::OnEnable() {
    Engine::Current().Subsystem<EventSystemList>().list.emplace_back(this);
}

void EventSystem::OnDisable() {
    auto* systems = Engine::Current().FindSubsystem<EventSystemList>();
    if (systems == nullptr) return;
    // Also sweeps out entries whose object is gone, so dead Refs do not pile up in the list.
    std::erase_if(systems->list,
                  [this](const Ref<EventSystem>& e) { return e.Id() == GetInstanceID() || !e; });
}

}  // namespace Korvane::Platform
