/*
 * Drives a list of integers through scrolling, data changes, scripted pointer input and tracing,
 * and checks which rows exist and what they show. The main fixture builds a canvas, viewport,
 * content and inactive row template, then steps one frame so that the adapter is initialized
 * before a test body runs. Tests change the entries through the list's DataStore, which rebinds
 * the rows without a further call, and let time pass with Step. NumberList records the indices
 * bound and the values clicked for the tests to read afterwards. A second fixture leaves the
 * viewport out to check the failure path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/listview/data_store.h"
#include "platform/listview/list_adapter.h"
#include "platform/log/trace.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

// A row that remembers the text it shows and which of its buttons was pressed.
struct RowHolder final : ViewsHolder {
    // Both pointers stay null when the row has no such component, so NumberList tests them before
    // use.
    Text* label = nullptr;
    Button* button = nullptr;
    void CollectViews() override {
        label = root->GetComponentInChildren<Text>(true);
        button = root->GetComponent<Button>();
    }
};

class NumberList final : public ListAdapter<RowHolder> {
public:
    // Bound to this list, so a change made through the store reaches the rows shown.
    DataStore<int> Data{this};
    // A set, so binding an index again while scrolling back and forth does not raise the count.
    std::set<int> everBound;
    int binds = 0;
    std::vector<int> clicked;

protected:
    std::unique_ptr<RowHolder> CreateViewsHolder(int itemIndex) override {
        auto holder = std::make_unique<RowHolder>();
        holder->Init(itemTemplate, content, itemIndex);
        // The button is read straight after Init, so the views must have been collected by then.
        if (holder->button != nullptr) {
            RowHolder* raw = holder.get();
            // Captures the holder rather than its index, because a holder is reused for other
            // entries while scrolling: the index is read at the click. Returning the unique_ptr
            // moves only the pointer, so `raw` keeps pointing at the same holder.
            holder->button->onClick.AddListener([this, raw] { clicked.push_back(Data[raw->itemIndex]); });
        }
        return holder;
    }
    void UpdateViewsHolder(RowHolder& holder) override {
        ++binds;
        everBound.insert(holder.itemIndex);
        if (holder.label != nullptr) holder.label->text = std::to_string(Data[holder.itemIndex]);
    }
};

SceneObject* MakeRect(const std::string& name, SceneObject* parent, Vector2 size) {
    // The RectTransform is handed over at creation, which is what makes the static_cast below
    // valid. A null parent makes a root object.
    SceneObject* o = SceneObject::CreateWith(std::make_unique<RectTransform>(), name,
                                             parent != nullptr ? &parent->transform() : nullptr);
    static_cast<RectTransform&>(o->transform()).sizeDelta = size;
    return o;
}

// Viewport 1000 px tall (screen centre, 40 .. 1040), rows of 90 px with 10 px between: 11 rows at most.
class ListTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* canvas = MakeRect("Canvas", nullptr, {0, 0});
        canvas->AddComponent<Canvas>();
        viewportObject = MakeRect("Viewport", canvas, {400, 1000});
        viewportObject->AddComponent<Image>();
        SceneObject* contentObject = MakeRect("Content", viewportObject, {400, 0});
        SceneObject* row = MakeRect("Row", contentObject, {400, 90});
        row->AddComponent<Image>();
        row->AddComponent<Button>();
        MakeRect("Label", row, {100, 30})->AddComponent<Text>()->raycastTarget = false;
        // The template itself must not show as a row; ExpectRowsConsistent checks that the copies
        // are active.
        row->SetActive(false);
        list = viewportObject->AddComponent<NumberList>();
        list->itemTemplate = Ref<SceneObject>(row);
        list->content = Ref<RectTransform>(static_cast<RectTransform*>(&contentObject->transform()));
        list->viewport = Ref<RectTransform>(static_cast<RectTransform*>(&viewportObject->transform()));
        list->itemSize = 90;
        list->spacing = 10;
        // Added before the first Step, since that frame is when the list initializes; a later
        // listener would miss the event.
        list->initialized.Add([this] { ++initializedCount; });
        Step();
    }

    void Fill(int count) {
        std::vector<int> items;
        // Values are ten times the index, so a row that showed its index instead of its entry
        // would be caught: row 3 must read "30".
        for (int i = 0; i < count; ++i) items.push_back(i * 10);
        list->Data.ResetItems(items);
    }

    // Every row shown is an active copy of the template under the content, at its index's place.
    void ExpectRowsConsistent() {
        // Holds only for entries made by Fill, as the text must be ten times the index. A failed
        // ASSERT leaves this helper but not the calling test. With no rows shown the loop checks
        // nothing.
        const int first = list->FirstVisibleIndex();
        for (int i = 0; i < list->VisibleItemsCount(); ++i) {
            RowHolder* h = list->GetViewsHolderIfVisible(first + i);
            ASSERT_NE(h, nullptr) << first + i;
            ASSERT_TRUE(h->root.Get() != nullptr);
            EXPECT_TRUE(h->root->sceneObject().activeInHierarchy());
            EXPECT_EQ(h->root->parent(), list->content.Get());
            EXPECT_EQ(h->label->text, std::to_string((first + i) * 10));
            // Rows are laid out downwards and y grows upwards, so row 3 sits at -300.
            EXPECT_FLOAT_EQ(h->root->anchoredPosition.y, -100.f * static_cast<float>(first + i));
        }
    }

    SceneObject* viewportObject = nullptr;
    NumberList* list = nullptr;
    int initializedCount = 0;
};

TEST_F(ListTest, InitializedFiresOnceAtTheFirstFrame) {
    EXPECT_TRUE(list->IsInitialized());
    EXPECT_EQ(initializedCount, 1);
    // A row takes 90 + 10 = 100 px, so 1000 px fit ten, and one more shows when scrolled part way:
    // at position 50 the view runs from 50 to 1050 and touches rows 0 to 10.
    EXPECT_EQ(list->ViewsCapacity(), 11);
    Step(3);
    EXPECT_EQ(initializedCount, 1);
}

TEST_F(ListTest, AThousandEntriesScrolledEndToEndMakeOnlyTheRowsThatShow) {
    Fill(1000);
    ExpectRowsConsistent();
    // Steps that do not divide the row length, so rows leave and enter part way.
    while (list->ScrollPosition() < list->MaxScrollPosition()) {
        // The last step passes the end and has to be clamped: 2675 steps reach 98,975, and the
        // next would be 99,012 where the maximum is 98,990.
        list->SetScrollPosition(list->ScrollPosition() + 37.f);
        ASSERT_LE(list->VisibleItemsCount(), list->ViewsCapacity());
        ASSERT_LE(list->ViewsHolderCount(), list->ViewsCapacity());
        ExpectRowsConsistent();
    }
    // There is no spacing after the last row, hence the 10 taken off.
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 1000 * 100 - 10 - 1000);
    EXPECT_EQ(list->FirstVisibleIndex() + list->VisibleItemsCount(), 1000);
    EXPECT_LE(list->ViewsHolderCount(), list->ViewsCapacity());
    // With 1000 distinct indices, a lowest of 0 and a highest of 999, no entry was skipped and
    // none outside the list was bound.
    EXPECT_EQ(static_cast<int>(list->everBound.size()), 1000);
    EXPECT_EQ(*list->everBound.begin(), 0);
    EXPECT_EQ(*list->everBound.rbegin(), 999);
    // The content holds the template and the rows made, nothing more.
    EXPECT_EQ(static_cast<int>(list->content->children().size()), 1 + list->ViewsHolderCount());
}

TEST_F(ListTest, ScrollToClampsAnIndexOutsideTheListAndLogsIt) {
    struct Case {
        const char* name;
        int count, index;
        float offset, pivot;
        float position;
        bool logged;
    };
    // For 100 entries this is 8990. Entry 99 starts at 9900, so scrolling to it stops at the end
    // without a log line, because the index itself is valid. The centred case adds half a row (45)
    // and takes off half the viewport (500), giving 3545.
    const float max = 100 * 100 - 10 - 1000;
    const Case cases[] = {
        {"first", 100, 0, 0, 0, 0, false},
        {"middle", 100, 40, 0, 0, 4000, false},
        {"middle centred", 100, 40, 0.5f, 0.5f, 4000 + 45 - 500, false},
        {"last lands on the end", 100, 99, 0, 0, max, false},
        {"negative", 100, -5, 0, 0, 0, true},
        {"past the end", 100, 5000, 0, 0, max, true},
        {"empty list", 0, 3, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.count);
        // Cleared after Fill so that only what ScrollTo logs is examined.
        log->Clear();
        list->ScrollTo(c.index, c.offset, c.pivot);
        EXPECT_FLOAT_EQ(list->ScrollPosition(), c.position);
        EXPECT_EQ(log->ContainsSubstring("ScrollTo index " + std::to_string(c.index) + " is outside"), c.logged);
        ExpectRowsConsistent();
    }
}

TEST_F(ListTest, SmoothScrollRunsOnUnscaledTimeAndKeepsARunningScroll) {
    Fill(100);
    // At scale 0 scaled time stands still, so any progress below comes from unscaled time.
    Time::SetTimeScale(0);
    int done = 0;
    EXPECT_TRUE(list->SmoothScrollTo(50, 1.f, 0, 0, [&] { ++done; }));
    // A second request does not cut the first ...
    EXPECT_FALSE(list->SmoothScrollTo(10, 1.f, 0, 0, [&] { done += 100; }));
    // 32 steps of 1/64 s are half of the one-second scroll; the 40 that follow bring it to 1.125
    // s, past its end.
    Step(32, 1.f / 64);
    EXPECT_TRUE(list->IsSmoothScrolling());
    EXPECT_GT(list->ScrollPosition(), 0.f);
    EXPECT_LT(list->ScrollPosition(), 5000.f);
    Step(40, 1.f / 64);
    EXPECT_FALSE(list->IsSmoothScrolling());
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 5000.f);
    EXPECT_EQ(done, 1);
    ExpectRowsConsistent();
    // ... unless asked: the cut one never reports done.
    EXPECT_TRUE(list->SmoothScrollTo(90, 1.f, 0, 0, [&] { done += 10; }));
    Step(8, 1.f / 64);
    EXPECT_TRUE(list->SmoothScrollTo(0, 0.5f, 0, 0, [&] { done += 1000; }, true));
    Step(40, 1.f / 64);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 0.f);
    // Each callback adds a different amount, so the sum tells which ones ran: 1 from the first
    // scroll and 1000 from the last. The refused one would add 100 and the cut one 10.
    EXPECT_EQ(done, 1001);
    Time::SetTimeScale(1);
}

TEST_F(ListTest, ResetItemsWhileScrollingKeepsThePositionInTheNewList) {
    Fill(1000);
    list->SmoothScrollTo(900, 1.f);
    Step(40, 1.f / 64);
    ASSERT_GT(list->ScrollPosition(), 1000.f);
    Fill(30);  // 3,000 px of rows: at most 1,990 px of scrolling
    EXPECT_LE(list->ScrollPosition(), list->MaxScrollPosition());
    ExpectRowsConsistent();
    Step(40, 1.f / 64);
    EXPECT_FALSE(list->IsSmoothScrolling());
    // The scroll was heading for entry 900, far beyond the new list, so it ends at the new maximum
    // of 1990.
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->MaxScrollPosition());
    EXPECT_EQ(list->FirstVisibleIndex() + list->VisibleItemsCount(), 30);
    ExpectRowsConsistent();
    Fill(0);
    EXPECT_EQ(list->VisibleItemsCount(), 0);
    // The formula for the maximum would give -1010 with no entries; the position must be 0
    // instead.
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 0.f);
}

TEST_F(ListTest, InsertAndRemoveRebindTheRowsShown) {
    Fill(20);
    list->Data.InsertItems(0, {-10});
    // Every row shown is rebound: the one below the new entry shows what row 0 showed.
    EXPECT_EQ(list->GetViewsHolderIfVisible(0)->label->text, "-10");
    EXPECT_EQ(list->GetViewsHolderIfVisible(1)->label->text, "0");
    EXPECT_EQ(list->GetViewsHolderIfVisible(9)->label->text, "80");
    list->Data.RemoveItems(0, 1);
    ExpectRowsConsistent();
    log->Clear();
    // Only entries 15 to 19 exist, so five are removed, the rest of the count is dropped, and the
    // excess is logged.
    list->Data.RemoveItems(15, 50);
    EXPECT_EQ(list->ItemsCount(), 15);
    EXPECT_TRUE(log->ContainsSubstring("RemoveItems count 50 is outside the list"));
}

// Rows: screen y of row i's centre while the list is at `position`.
float RowCentreY(int index, float position) {
    // 1040 is the viewport's top and 45 half a row. Scrolling moves rows up, so the position is
    // added: row 2 at position 0 gives 795, and row 3 at position 300 gives 995.
    return 1040.f - 45.f - 100.f * static_cast<float>(index) + position;
}

TEST_F(ListTest, ScriptedDragOverTheEntriesScrollsAndATapPressesTheEntryUnderIt) {
    Fill(100);
    // With inertia the list could glide on after the release, and the position would not be
    // exactly the 300 px dragged.
    list->inertia = false;
    // Press on row 2, drag 300 px up over four frames, release; then tap the row now at the top.
    const std::string script = "{\"frame\": 2, \"pointer\": {\"x\": 960, \"y\": " +
                               std::to_string(RowCentreY(2, 0)) + ", \"down\": true}}\n" +
                               "{\"frame\": 3, \"pointer\": {\"y\": " + std::to_string(RowCentreY(2, 0) + 100) +
                               "}}\n" + "{\"frame\": 4, \"pointer\": {\"y\": " +
                               std::to_string(RowCentreY(2, 0) + 200) + "}}\n" +
                               "{\"frame\": 5, \"pointer\": {\"y\": " + std::to_string(RowCentreY(2, 0) + 300) +
                               "}}\n" + "{\"frame\": 6, \"pointer\": {\"down\": false}}\n" +
                               "{\"frame\": 8, \"pointer\": {\"x\": 960, \"y\": " +
                               std::to_string(RowCentreY(3, 300)) + ", \"down\": true}}\n" +
                               "{\"frame\": 9, \"pointer\": {\"down\": false}}\n";
    std::string error;
    ASSERT_TRUE(InputScript::LoadLines(script, error, "drag.jsonl")) << error;
    // Ten steps take in the last scripted event, at frame 9.
    Step(10);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 300.f);
    EXPECT_EQ(list->FirstVisibleIndex(), 3);
    // The drag began on row 2's button: it scrolled instead of pressing it.
    ASSERT_EQ(list->clicked.size(), 1u);
    // Entry 3 holds 30. Had the drag also pressed row 2, a 20 would have been recorded too.
    EXPECT_EQ(list->clicked[0], 30);
}

TEST_F(ListTest, TheTraceNamesTheEntriesBound) {
    // The process id keeps test processes running at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("korvane_list_trace_" + std::to_string(::getpid()));
    ASSERT_TRUE(Trace::Open(path));
    Fill(100);
    list->ScrollTo(40);
    // Closed before reading so that the lines are all in the file.
    Trace::Close();
    std::ifstream in(path);
    std::vector<nlohmann::json> bound;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j.value("kind", "") == "listBound") bound.push_back(j);
    }
    in.close();
    std::filesystem::remove(path);
    // One line for Fill and one for ScrollTo; the trace was opened after SetUp, so its frame is
    // not in it. Row 10 starts exactly at the viewport's lower edge, 1000, and still counts as
    // bound, which makes 0 to 10.
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0]["object"], "Viewport");
    EXPECT_EQ(bound[0]["count"], 100);
    EXPECT_EQ(bound[0]["first"], 0);
    EXPECT_EQ(bound[0]["last"], 10);
    EXPECT_EQ(bound[1]["first"], 40);
    EXPECT_EQ(bound[1]["last"], 50);
}

class BrokenListTest : public EngineTest {};

TEST_F(BrokenListTest, AListWithoutAViewportLogsItAndStaysUninitialized) {
    SceneObject* canvas = MakeRect("Canvas", nullptr, {0, 0});
    canvas->AddComponent<Canvas>();
    SceneObject* root = MakeRect("List", canvas, {400, 1000});
    SceneObject* contentObject = MakeRect("Content", root, {400, 0});
    auto* list = root->AddComponent<NumberList>();
    list->itemTemplate = Ref<SceneObject>(MakeRect("Row", contentObject, {400, 90}));
    list->content = Ref<RectTransform>(static_cast<RectTransform*>(&contentObject->transform()));
    int fired = 0;
    list->initialized.Add([&] { ++fired; });
    // The second frame shows that initialization is not merely late.
    Step(2);
    EXPECT_FALSE(list->IsInitialized());
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(log->ContainsSubstring("[ListAdapter]: List has no viewport"));
}

}  // namespace
}  // namespace Korvane::Testing
