// The virtualized scroll list. Headless but real: a viewport of a given length shows
// ceil(viewport / (itemSize + spacing)) + 1 rows at most, and only those rows exist, as instances of the item
// template under the content object. Rows are made on demand and rebound to other indices as the list scrolls.
//
// The adapter is a pointer handler: put it on the viewport or above it, with a raycast-target graphic on the
// viewport, and a drag over the list (entries included, see IPointerHandler::HandlesDrag) scrolls it.
// Scrolling, smooth scrolls and the glide after a flick run on unscaled time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/signal.h"
#include "platform/listview/views_holder.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Platform {

class ListAdapterBase : public Behaviour, public IPointerHandler {
public:
    // ---- designer fields ----
    Ref<SceneObject> itemTemplate;  // the row; usually inactive, it is copied, never shown itself
    Ref<RectTransform> content;     // rows are placed under it; the list moves it to scroll
    Ref<RectTransform> viewport;    // the visible window; its length along the axis gives the row count
    float itemSize = 100;           // pixels along the axis
    float spacing = 0;              // pixels between rows
    bool horizontal = false;        // rows left to right instead of top to bottom
    bool inertia = true;            // a released drag glides on
    float decelerationRate = 0.135f;  // share of the glide's speed left after one second

    static void Reflect(TypeBuilder<ListAdapterBase>& type) {
        type.Field("itemTemplate", &ListAdapterBase::itemTemplate)
            .Field("content", &ListAdapterBase::content)
            .Field("viewport", &ListAdapterBase::viewport)
            .Field("itemSize", &ListAdapterBase::itemSize)
            .Field("spacing", &ListAdapterBase::spacing)
            .Field("horizontal", &ListAdapterBase::horizontal)
            .Field("inertia", &ListAdapterBase::inertia)
            .Field("decelerationRate", &ListAdapterBase::decelerationRate)
            .ChecksWhenLoaded(&ListAdapterBase::CheckLoaded);
    }
    // Names, at the field, a missing item template, content or viewport and a row length that is not positive.
    void CheckLoaded(LoadContext& context) const;

    ListAdapterBase();
    ~ListAdapterBase() override;

    // True from the end of the first frame's set-up; `initialized` fires once then.
    bool IsInitialized() const { return _initialized; }
    Signal<> initialized;

    // ---- the model count (a DataStore calls these) ----
    // Replaces every entry: every row is rebound, the position is clamped to the new length.
    void ResetItems(int count, bool keepVelocity = true);
    void InsertItems(int at, int count, bool keepVelocity = true);
    void RemoveItems(int at, int count, bool keepVelocity = true);
    int ItemsCount() const { return _count; }

    // ---- rows ----
    int VisibleItemsCount() const { return static_cast<int>(_visible.size()); }
    int FirstVisibleIndex() const { return _visible.empty() ? -1 : _first; }
    // Rows the viewport can ever show: ceil(viewport / (itemSize + spacing)) + 1.
    int ViewsCapacity() const { return _capacity; }
    // Rows made so far (shown and pooled).
    int ViewsHolderCount() const { return static_cast<int>(_holders.size()); }
    ViewsHolder* GetBaseViewsHolderIfVisible(int index) const;

    // ---- scrolling ----
    // Puts the item's pivot point (0 its start, 1 its end) at that share of the viewport from its start. An
    // index outside the list is clamped to it and logged; the position is clamped to the content.
    void ScrollTo(int index, float normalizedOffsetFromViewportStart = 0, float normalizedItemPivot = 0);
    // The same over `duration` seconds of unscaled time. A running smooth scroll is kept (and false returned)
    // unless overrideCurrent; onDone runs once the target is reached (not when cut off by another scroll).
    bool SmoothScrollTo(int index, float duration, float normalizedOffset = 0, float normalizedPivot = 0,
                        std::function<void()> onDone = {}, bool overrideCurrent = false);
    bool IsSmoothScrolling() const { return _smooth.active; }
    // Pixels the content has moved from its start, 0 .. MaxScrollPosition().
    float ScrollPosition() const { return _position; }
    float MaxScrollPosition() const;
    void SetScrollPosition(float pixels);
    float Velocity() const { return _velocity; }
    float ViewportLength() const;
    float ContentLength() const;

    // ---- pointer ----
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    bool HandlesDrag() const override { return true; }

protected:
    // A new holder for that index; the list places and binds it.
    virtual std::unique_ptr<ViewsHolder> MakeViewsHolder(int itemIndex) = 0;
    virtual void BindViewsHolder(ViewsHolder& holder) = 0;

    void Start() override;
    void Update() override;

private:
    struct SmoothScroll {
        bool active = false;
        int index = 0;
        float offset = 0, pivot = 0;
        float from = 0, duration = 0, elapsed = 0;
        std::function<void()> onDone;
    };

    float Stride() const;
    int ClampIndex(int index, const char* operation) const;
    float TargetPosition(int index, float offset, float pivot) const;
    void Layout();
    // Rebinds rows to the indices the position shows; all of them when rebindAll.
    void Refresh(bool rebindAll);
    void Place(ViewsHolder& holder) const;
    void AfterCountChange(bool keepVelocity);

    bool _initialized = false;
    int _count = 0;
    float _position = 0;
    float _velocity = 0;
    bool _dragging = false;
    int _capacity = 0;
    int _first = 0;
    SmoothScroll _smooth;
    std::vector<std::unique_ptr<ViewsHolder>> _holders;
    std::vector<ViewsHolder*> _visible;  // rows shown, by index from _first
    std::vector<ViewsHolder*> _pool;     // rows waiting, inactive
    std::vector<ViewsHolder*> _scratch;
    int _tracedFirst = -2, _tracedLast = -2;
};

// The typed face of the list: H is the game's holder class.
template <class H>
class ListAdapter : public ListAdapterBase {
    static_assert(std::is_base_of_v<ViewsHolder, H>, "a list's holder derives from ViewsHolder");

public:
    H* GetViewsHolderIfVisible(int index) const { return static_cast<H*>(GetBaseViewsHolderIfVisible(index)); }

protected:
    virtual std::unique_ptr<H> CreateViewsHolder(int itemIndex) = 0;
    virtual void UpdateViewsHolder(H& holder) = 0;

private:
    std::unique_ptr<ViewsHolder> MakeViewsHolder(int itemIndex) final { return CreateViewsHolder(itemIndex); }
    void BindViewsHolder(ViewsHolder& holder) final { UpdateViewsHolder(static_cast<H&>(holder)); }
};

}  // namespace Korvane::Platform
