// The interface hit test and pointer dispatch. Presses of the primary pointer are taken from the latched
// input each frame, after the start pass and before Update: a press goes to the handler under the pointer,
// a release on the same handler clicks it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_handler.h"

namespace Korvane::Platform {

class Graphic;

struct RaycastResult {
    Ref<SceneObject> sceneObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;
    int depth = 0;  // place in the whole world's pre-order walk: later is drawn on top
};

class UiSystem final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Ui;
    static UiSystem& Get() { return Engine::Current().Subsystem<UiSystem>(); }

    // Every graphic under the point, top-most first: higher canvas sorting order first, then later in the
    // hierarchy first. Only active, enabled graphics with raycastTarget under enabled screen-space canvases,
    // with no enclosing canvas group that lets raycasts through, are hit.
    void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out) const;
    bool IsPointerOverUI() const;  // at the latched pointer position
    bool IsOverUI(Vector2 screenPosition) const;

    // The handler a press on the top-most hit reaches; null when nothing is hit or nothing handles it.
    Component* HandlerAt(Vector2 screenPosition) const;
    // A press and release at once at a point: what the pointer does over two frames. True when a handler
    // received the click.
    bool TapAt(Vector2 screenPosition);

    void OnPhase(FramePhase phase) override;
    void OnShutdown() override { _pressed.Reset(); }

private:
    void ProcessPointer();
    // A drag that moved past the threshold on a handler that does not scroll goes to the nearest scrolling
    // handler above it.
    void HandOverDrag();
    Ref<Component> _pressed;
    PointerEventData _data;
    bool _wasDown = false;
};

// The scene's event system object. Dispatch does not depend on it being present; it is the handle content
// and game code ask "is the pointer over the interface" through.
class EventSystem final : public Behaviour {
public:
    static EventSystem* current();
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) const;
    bool IsPointerOverElement() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Finds the handler behaviour (IPointerHandler) nearest to an object, itself first, then its parents.
Component* FindPointerHandler(SceneObject& object);

}  // namespace Korvane::Platform
