// What the event system tells the element a press landed on. The handler is the nearest active and enabled
// behaviour implementing this, from the hit element up through its parents.
#pragma once

#include "platform/math/math_types.h"

namespace Korvane::Platform {

struct PointerEventData {
    Vector2 position{0.f};
    Vector2 pressPosition{0.f};
    Vector2 delta{0.f};
};

class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& /*data*/) {}
    virtual void OnDrag(const PointerEventData& /*data*/) {}
    virtual void OnPointerUp(const PointerEventData& /*data*/) {}
    // A press and release on the same handler.
    virtual void OnPointerClick(const PointerEventData& /*data*/) {}
    // A handler that scrolls (a list) answers true: a press that lands on an element inside it which does not
    // scroll (a button on a list entry) is handed over to it once the pointer has moved kDragThreshold pixels,
    // so a drag over the entries scrolls the list and the entry is not clicked.
    virtual bool HandlesDrag() const { return false; }
    static constexpr float kDragThreshold = 10.f;
};

}  // namespace Korvane::Platform
