// One frame of a scrolling list of 10,000 entries against the same list with 100 entries, in one run. The
// frame is a drag step: the list moves, rows that left are rebound to the entries coming in. Goal: the long
// list costs at most 1.1 times the short one (the cost follows the rows shown, not the entries), and once
// warm no frame allocates (counted here over every allocation the process makes).

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/listview/data_store.h"
#include "platform/listview/list_adapter.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace Korvane::Platform;

struct Row final : ViewsHolder {
    Text* label = nullptr;
    void CollectViews() override { label = root->GetComponentInChildren<Text>(true); }
};

class BenchList final : public ListAdapter<Row> {
public:
    DataStore<int> Data{this};

protected:
    std::unique_ptr<Row> CreateViewsHolder(int itemIndex) override {
        auto row = std::make_unique<Row>();
        row->Init(itemTemplate, content, itemIndex);
        return row;
    }
    void UpdateViewsHolder(Row& row) override {
        if (row.label != nullptr) row.label->text = std::to_string(Data[row.itemIndex]);
    }
};

SceneObject* MakeRect(const std::string& name, SceneObject* parent, Vector2 size, Vector2 at = {0, 0}) {
    SceneObject* o = SceneObject::CreateWith(std::make_unique<RectTransform>(), name,
                                             parent != nullptr ? &parent->transform() : nullptr);
    auto& rect = static_cast<RectTransform&>(o->transform());
    rect.sizeDelta = size;
    rect.anchoredPosition = at;
    return o;
}

// A 1,000 px viewport of 90 px rows 10 px apart (11 rows), each row an image, a button and a label.
BenchList* MakeList(SceneObject* canvas, const std::string& name, float x, int entries) {
    SceneObject* viewport = MakeRect(name, canvas, {400, 1000}, {x, 0});
    viewport->AddComponent<Image>();
    SceneObject* content = MakeRect("Content", viewport, {400, 0});
    SceneObject* row = MakeRect("Row", content, {400, 90});
    row->AddComponent<Image>();
    row->AddComponent<Button>();
    MakeRect("Label", row, {200, 40})->AddComponent<Text>();
    row->SetActive(false);
    auto* list = viewport->AddComponent<BenchList>();
    list->itemTemplate = Ref<SceneObject>(row);
    list->content = Ref<RectTransform>(static_cast<RectTransform*>(&content->transform()));
    list->viewport = Ref<RectTransform>(static_cast<RectTransform*>(&viewport->transform()));
    list->itemSize = 90;
    list->spacing = 10;
    list->inertia = false;
    std::vector<int> items(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) items[static_cast<std::size_t>(i)] = i * 7;
    list->Data.ResetItems(std::move(items));
    return list;
}

// One drag step of 37 px (rows leave and enter part way), turning round within the first 8,000 px, which
// both lists have.
struct Scroller {
    BenchList* list;
    float step = 37;
    void Frame() {
        const float next = list->ScrollPosition() + step;
        if (next > 8000.f || next < 0.f) step = -step;
        PointerEventData drag;
        drag.delta = Vector2{0.f, step};
        list->OnDrag(drag);
    }
};

long AllocationsOver(Scroller& scroller, int frames) {
    const long before = g_allocations.load();
    for (int i = 0; i < frames; ++i) scroller.Frame();
    return g_allocations.load() - before;
}

KORVANE_RATIO(ListFrame, "listview: scrolling frame, 10,000 entries / 100 entries", 1.1) {
    EngineConfig config;
    config.consoleLog = false;
    Engine& engine = Engine::Create(config);
    SceneObject* canvas = MakeRect("Canvas", nullptr, {0, 0});
    canvas->AddComponent<Canvas>();
    Scroller large{MakeList(canvas, "Large", -300, 10000)};
    Scroller small{MakeList(canvas, "Small", 300, 100)};
    engine.RunFrames(1, 1.f / 60);  // the lists start and make their rows
    PointerEventData press;
    large.list->OnPointerDown(press);
    small.list->OnPointerDown(press);
    // Warm: a pass end to end and back makes every row there will be.
    AllocationsOver(large, 500);
    AllocationsOver(small, 500);
    const long largeAllocations = AllocationsOver(large, 1000);
    const long smallAllocations = AllocationsOver(small, 1000);
    std::printf("[list_bench] allocations in 1,000 warm frames: 10,000 entries %ld, 100 entries %ld; rows made %d "
                "and %d of %d\n",
                largeAllocations, smallAllocations, large.list->ViewsHolderCount(), small.list->ViewsHolderCount(),
                large.list->ViewsCapacity());
    ratio.Compare([&] { large.Frame(); }, [&] { small.Frame(); });
    Engine::Shutdown();
}

}  // namespace

KORVANE_BENCH_MAIN()
