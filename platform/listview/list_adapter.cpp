#include "platform/listview/list_adapter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/log/debug.h"
#include "platform/log/trace.h"
#include "platform/math/mathf.h"
#include "platform/reflect/type_info.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

namespace {
// Below this speed (pixels per second) a glide stops.
constexpr float kMinVelocity = 1.f;

float SmoothStep(float t) {
    return t * t * (3.f - 2.f * t);
}
}  // namespace

ListAdapterBase::ListAdapterBase() = default;
ListAdapterBase::~ListAdapterBase() = default;

float ListAdapterBase::Stride() const {
    return std::max(itemSize, 1.f) + std::max(spacing, 0.f);
}

float ListAdapterBase::ViewportLength() const {
    const RectTransform* v = viewport.Get();
    if (v == nullptr) return 0;
    const Rect r = v->rect();
    return std::max(0.f, horizontal ? r.width : r.height);
}

float ListAdapterBase::ContentLength() const {
    if (_count <= 0) return 0;
    return static_cast<float>(_count) * Stride() - std::max(spacing, 0.f);
}

float ListAdapterBase::MaxScrollPosition() const {
    return std::max(0.f, ContentLength() - ViewportLength());
}

void ListAdapterBase::CheckLoaded(LoadContext& context) const {
    const std::string type = Type() != nullptr ? Type()->name : std::string("ListAdapter");
    auto missing = [&](const char* field, const char* what) {
        PointerScope fields(context, "fields");
        PointerScope at(context, field);
        context.Error(type + " has no " + what + ": the list would stay empty and never report initialized");
    };
    if (itemTemplate.IsEmpty()) missing("itemTemplate", "item template");
    if (content.IsEmpty()) missing("content", "content");
    if (viewport.IsEmpty()) missing("viewport", "viewport");
    if (!(itemSize > 0)) {
        PointerScope fields(context, "fields");
        PointerScope at(context, "itemSize");
        context.Error(type + " itemSize " + FormatShortest(itemSize) + " is not positive");
    }
}

void ListAdapterBase::SetScrollPosition(float pixels) {
    const float clamped = std::isfinite(pixels) ? std::clamp(pixels, 0.f, MaxScrollPosition()) : 0.f;
    if (clamped == _position) return;
    _position = clamped;
    if (_initialized) Refresh(false);
}

void ListAdapterBase::Start() {
    if (itemTemplate.Get() == nullptr || content.Get() == nullptr || viewport.Get() == nullptr) {
        Debug::LogError("[ListAdapter]: " + sceneObject().name() + " has no " +
                        (itemTemplate.Get() == nullptr ? "item template"
                         : content.Get() == nullptr    ? "content"
                                                       : "viewport") +
                        "; the list stays empty and never reports initialized");
        return;
    }
    if (!(itemSize > 0)) Debug::LogError("[ListAdapter]: " + sceneObject().name() + " itemSize " +
                                         FormatShortest(itemSize) + " is not positive | 1 is used");
    // The template is a pattern: a live copy of it under the content would be hit and shown as a row.
    if (itemTemplate->transform().IsChildOf(content->transform())) itemTemplate->SetActive(false);
    _capacity = static_cast<int>(std::ceil(ViewportLength() / Stride())) + 1;
    _holders.reserve(static_cast<std::size_t>(_capacity));
    _visible.reserve(static_cast<std::size_t>(_capacity));
    _pool.reserve(static_cast<std::size_t>(_capacity));
    _scratch.reserve(static_cast<std::size_t>(_capacity));
    _initialized = true;
    Layout();
    Refresh(true);
    initialized.Invoke();
}

void ListAdapterBase::Layout() {
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    // The content hangs from the viewport's start edge: the top, or the left of a horizontal list.
    if (horizontal) {
        c->anchorMin.x = c->anchorMax.x = 0;
        c->pivot.x = 0;
        c->sizeDelta.x = ContentLength();
        c->anchoredPosition.x = -_position;
    } else {
        c->anchorMin.y = c->anchorMax.y = 1;
        c->pivot.y = 1;
        c->sizeDelta.y = ContentLength();
        c->anchoredPosition.y = _position;
    }
}

void ListAdapterBase::Place(ViewsHolder& holder) const {
    RectTransform* r = holder.root.Get();
    if (r == nullptr) return;
    const float start = static_cast<float>(holder.itemIndex) * Stride();
    if (horizontal) {
        r->anchorMin.x = r->anchorMax.x = 0;
        r->pivot.x = 0;
        r->anchoredPosition.x = start;
        r->sizeDelta.x = itemSize;
    } else {
        r->anchorMin.y = r->anchorMax.y = 1;
        r->pivot.y = 1;
        r->anchoredPosition.y = -start;
        r->sizeDelta.y = itemSize;
    }
}

void ListAdapterBase::Refresh(bool rebindAll) {
    if (!_initialized) return;
    _position = std::clamp(_position, 0.f, MaxScrollPosition());
    Layout();
    // Always the full set of rows (or every entry of a shorter list), from the row at the viewport's start on:
    // a row count that follows partial rows would switch a row off and on every few frames. At the end the set
    // reaches back one row instead.
    const int shown = std::min(_capacity, _count);
    int first = 0;
    if (shown > 0) {
        first = std::clamp(static_cast<int>(std::floor(_position / Stride())), 0, _count - shown);
    }
    const int last = first + shown - 1;

    // Rows still in range keep their index; the rest go back to the pool to be rebound. Rows that are rebound
    // at once stay active: only rows left over at the end are switched off.
    _scratch.assign(static_cast<std::size_t>(std::max(shown, 0)), nullptr);
    for (ViewsHolder* h : _visible) {
        if (!rebindAll && h->itemIndex >= first && h->itemIndex <= last)
            _scratch[static_cast<std::size_t>(h->itemIndex - first)] = h;
        else
            _pool.push_back(h);
    }
    for (int i = 0; i < shown; ++i) {
        ViewsHolder*& slot = _scratch[static_cast<std::size_t>(i)];
        if (slot != nullptr) continue;
        const int index = first + i;
        if (!_pool.empty()) {
            slot = _pool.back();
            _pool.pop_back();
            slot->itemIndex = index;
        } else {
            std::unique_ptr<ViewsHolder> made = MakeViewsHolder(index);
            if (made == nullptr) continue;
            made->itemIndex = index;
            slot = made.get();
            _holders.push_back(std::move(made));
        }
        Place(*slot);
        if (RectTransform* r = slot->root.Get(); r != nullptr && !r->sceneObject().activeSelf())
            r->sceneObject().SetActive(true);
        ViewsHolder* bound = slot;
        Engine::Guard("ListAdapter.UpdateViewsHolder", [&] { BindViewsHolder(*bound); });
    }
    for (ViewsHolder* h : _pool) {
        h->itemIndex = -1;
        if (RectTransform* r = h->root.Get(); r != nullptr && r->sceneObject().activeSelf())
            r->sceneObject().SetActive(false);
    }
    // A row that failed to be made leaves a gap, not a null in the shown list.
    _visible.clear();
    for (ViewsHolder* h : _scratch)
        if (h != nullptr) _visible.push_back(h);
    _first = first;

    if ((first != _tracedFirst || last != _tracedLast || rebindAll) && Trace::IsOpen()) {
        Trace::Write("listBound", {{"object", sceneObject().name()},
                                   {"objectId", sceneObject().GetInstanceID()},
                                   {"count", _count},
                                   {"first", shown > 0 ? first : -1},
                                   {"last", last},
                                   {"position", _position}});
    }
    _tracedFirst = first;
    _tracedLast = last;
}

ViewsHolder* ListAdapterBase::GetBaseViewsHolderIfVisible(int index) const {
    const int at = index - _first;
    if (_visible.empty() || at < 0 || at >= static_cast<int>(_visible.size())) return nullptr;
    ViewsHolder* h = _visible[static_cast<std::size_t>(at)];
    return h->itemIndex == index ? h : nullptr;
}

void ListAdapterBase::AfterCountChange(bool keepVelocity) {
    if (!keepVelocity) _velocity = 0;
    Refresh(true);
}

void ListAdapterBase::ResetItems(int count, bool keepVelocity) {
    _count = std::max(count, 0);
    AfterCountChange(keepVelocity);
}

void ListAdapterBase::InsertItems(int at, int count, bool keepVelocity) {
    (void)at;
    _count += std::max(count, 0);
    AfterCountChange(keepVelocity);
}

void ListAdapterBase::RemoveItems(int at, int count, bool keepVelocity) {
    (void)at;
    _count = std::max(0, _count - std::max(count, 0));
    AfterCountChange(keepVelocity);
}

int ListAdapterBase::ClampIndex(int index, const char* operation) const {
    const int clamped = _count > 0 ? std::clamp(index, 0, _count - 1) : 0;
    if (clamped != index || _count == 0)
        Debug::LogWarning(std::string("[ListAdapter]: ") + operation + " index " + std::to_string(index) +
                          " is outside the list of " + std::to_string(_count) + " | list = " +
                          sceneObject().name() + ", clamped to " + std::to_string(clamped));
    return clamped;
}

float ListAdapterBase::TargetPosition(int index, float offset, float pivot) const {
    const float at = static_cast<float>(index) * Stride() + pivot * itemSize - offset * ViewportLength();
    return std::isfinite(at) ? std::clamp(at, 0.f, MaxScrollPosition()) : 0.f;
}

void ListAdapterBase::ScrollTo(int index, float normalizedOffsetFromViewportStart, float normalizedItemPivot) {
    const int clamped = ClampIndex(index, "ScrollTo");
    _smooth = SmoothScroll{};
    _velocity = 0;
    _position = TargetPosition(clamped, normalizedOffsetFromViewportStart, normalizedItemPivot);
    Refresh(false);
}

bool ListAdapterBase::SmoothScrollTo(int index, float duration, float normalizedOffset, float normalizedPivot,
                                     std::function<void()> onDone, bool overrideCurrent) {
    if (_smooth.active && !overrideCurrent) return false;
    const int clamped = ClampIndex(index, "SmoothScrollTo");
    _velocity = 0;
    _smooth = SmoothScroll{true, clamped, normalizedOffset, normalizedPivot, _position,
                           std::isfinite(duration) ? duration : 0.f, 0.f, std::move(onDone)};
    if (_smooth.duration <= 0) {
        // Nothing to wait for: land at once, as the last frame of a scroll would.
        _smooth.elapsed = 0;
        Update();
    }
    return true;
}

void ListAdapterBase::Update() {
    const float dt = Time::unscaledDeltaTime();
    if (_smooth.active) {
        _smooth.elapsed += dt;
        // The target is worked out afresh each frame, so a change of count under a running scroll lands on a
        // position the new list has.
        const int index = _count > 0 ? std::min(_smooth.index, _count - 1) : 0;
        const float to = TargetPosition(index, _smooth.offset, _smooth.pivot);
        const float t = _smooth.duration > 0 ? std::min(1.f, _smooth.elapsed / _smooth.duration) : 1.f;
        _position = _smooth.from + (to - _smooth.from) * SmoothStep(t);
        Refresh(false);
        if (t >= 1.f) {
            std::function<void()> done = std::move(_smooth.onDone);
            _smooth = SmoothScroll{};
            if (done) Engine::Guard("ListAdapter.SmoothScrollTo onDone", done);
        }
        return;
    }
    if (!_dragging && _velocity != 0) {
        const float before = _position;
        SetScrollPosition(_position + _velocity * dt);
        _velocity *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
        // An edge stops the glide.
        if (std::abs(_velocity) < kMinVelocity || _position == before) _velocity = 0;
    }
}

void ListAdapterBase::OnPointerDown(const PointerEventData& /*data*/) {
    // A finger on the list stops a glide and takes over from a smooth scroll.
    _dragging = true;
    _velocity = 0;
    _smooth = SmoothScroll{};
}

void ListAdapterBase::OnDrag(const PointerEventData& data) {
    if (!_dragging) return;
    // Screen y grows upwards: dragging up moves a vertical list's content up, further down the list.
    const float moved = horizontal ? -data.delta.x : data.delta.y;
    SetScrollPosition(_position + moved);
    const float dt = Time::unscaledDeltaTime();
    if (dt > 0 && inertia) {
        const float v = moved / dt;
        _velocity = _velocity == 0 ? v : (_velocity + v) * 0.5f;
    }
}

void ListAdapterBase::OnPointerUp(const PointerEventData& /*data*/) {
    _dragging = false;
    if (!inertia) _velocity = 0;
}

}  // namespace Korvane::Platform
