/*
 * Builds small canvases in code, on a screen of 1920 by 1080 unless a test sets another, and
 * checks layout, hit testing, widgets and scripted input. Values given to InputFeed take effect
 * when a frame is stepped; the topmost graphic under the pointer is then found and the press goes
 * to a widget on it or above it in the hierarchy. UiHarness makes a whole click in one call, and
 * InputScript replays lines at their frame numbers. The last part creates widgets by type name and
 * fills their fields from JSON through reflection.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/type_info.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_harness.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

// The object is created with a RectTransform in place of a plain Transform, which the static_casts
// to RectTransform further down depend on.
SceneObject* MakeCanvas(const std::string& name, int sortingOrder) {
    SceneObject* o = SceneObject::CreateWith(std::make_unique<RectTransform>(), name);
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

// A centred element of the given size, offset from its parent's centre.
SceneObject* MakeElement(const std::string& name, SceneObject* parent, Vector2 offset = {0, 0},
                         Vector2 size = {200, 100}) {
    SceneObject* o = SceneObject::CreateWith(std::make_unique<RectTransform>(), name, &parent->transform());
    // The cast is unchecked and holds because the line above put a RectTransform there. Anchors
    // and pivot keep their defaults, which centre the element in its parent.
    auto& rect = static_cast<RectTransform&>(o->transform());
    rect.anchoredPosition = offset;
    rect.sizeDelta = size;
    o->AddComponent<Image>();
    return o;
}

// The listener keeps a reference to clicks, so the counter must live as long as the button can be
// pressed.
SceneObject* MakeButton(const std::string& name, SceneObject* parent, int& clicks, Vector2 offset = {0, 0}) {
    SceneObject* o = MakeElement(name, parent, offset);
    o->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    return o;
}

std::string TopName(Vector2 point) {
    std::vector<RaycastResult> hits;
    UiSystem::Get().RaycastAll(point, hits);
    // The first entry is the topmost hit. With no hit the name is empty, which the tests compare
    // against directly.
    return hits.empty() ? "" : hits.front().sceneObject->name();
}

// The middle of the 1920 by 1080 screen, where an element without an offset is centred.
constexpr Vector2 kCentre{960, 540};

using RectTransformTest = EngineTest;

TEST_F(RectTransformTest, ScreenRectsFollowAnchorsPivotsAndScale) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vector3 scale;
        Rect expected;
    };
    // The origin is the bottom left corner, with y upwards. Where the anchors lie apart, sizeDelta
    // is added to the span between them: 1920 - 40 = 1880 wide and centred, so x starts at 20.
    // Scale works about the pivot: 200 * 0.5 = 100 wide, starting at 960 - 50 = 910.
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {1, 1, 1}, {860, 490, 200, 100}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {1, 1, 1}, {10, 20, 50, 50}},
        {"top-right, pivot at its corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {0, 0},
         {100, 40},
         {1, 1, 1},
         {1820, 1040, 100, 40}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-40, -20},
         {1, 1, 1},
         {20, 10, 1880, 1060}},
        {"scaled about the pivot",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {.5f, .5f, 1},
         {910, 515, 100, 50}},
        {"scaled to nothing",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {0, 0, 1},
         {960, 540, 0, 0}},
    };
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* o =
            SceneObject::CreateWith(std::make_unique<RectTransform>(), "E", &canvas->transform());
        auto& rect = static_cast<RectTransform&>(o->transform());
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.anchoredPosition;
        rect.sizeDelta = c.sizeDelta;
        rect.SetLocalScale(c.scale);
        // No frame is stepped between setting the fields and this call, so the rect has to follow
        // from their present values.
        const Rect r = rect.ScreenRect();
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
    }
}

TEST_F(RectTransformTest, ChildrenAreLaidOutInTheirParentsRectAndTheScreenSizeIsASetting) {
    engine().Settings().screen = Vector2(1000, 500);
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    const Rect whole = static_cast<RectTransform&>(canvas->transform()).ScreenRect();
    EXPECT_EQ(whole, (Rect{0, 0, 1000, 500}));
    // The canvas centre is (500, 250), so the offset puts the panel's centre at (600, 250), and
    // the doubling of the scale leaves that point in place.
    SceneObject* panel = MakeElement("Panel", canvas, {100, 0}, {400, 200});  // x 400..800, y 150..350
    panel->transform().SetLocalScale({2, 2, 1});                              // x 200..1000, y 50..450
    SceneObject* child = MakeElement("Child", panel, {0, 0}, {0, 0});
    auto& childRect = static_cast<RectTransform&>(child->transform());
    // Anchors are fractions of the parent's scaled rect: x runs from 600 to 1000 and y from 50 to
    // 250. The child's sizeDelta of zero adds no margin to that.
    childRect.anchorMin = {0.5f, 0};
    childRect.anchorMax = {1, 0.5f};  // the lower right quarter of the panel
    EXPECT_EQ(childRect.ScreenRect(), (Rect{600, 50, 400, 200}));
}

using UiHitTest = EngineTest;

TEST_F(UiHitTest, HigherSortingOrderWinsThenLaterSiblingsThenChildren) {
    // The numbers decide and not the names: Low, with 5, lies over High, with 1.
    SceneObject* low = MakeCanvas("Low", 5);
    SceneObject* high = MakeCanvas("High", 1);
    MakeElement("UnderLow", low);
    SceneObject* overLow = MakeElement("OverLow", low);
    MakeElement("ChildOfOverLow", overLow, {0, 0}, {20, 20});
    MakeElement("InHigh", high);
    EXPECT_EQ(TopName(kCentre), "ChildOfOverLow");

    std::vector<RaycastResult> hits;
    UiSystem::Get().RaycastAll(kCentre, hits);
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.sceneObject->name());
    // The list runs from front to back: a child before its parent, a later sibling before an
    // earlier one, and the canvas with the lower order last.
    EXPECT_EQ(names, (std::vector<std::string>{"ChildOfOverLow", "OverLow", "UnderLow", "InHigh"}));

    high->GetComponent<Canvas>()->sortingOrder = 9;
    EXPECT_EQ(TopName(kCentre), "InHigh");
    // The first sibling lies at the back, so OverLow and its child are now under UnderLow. High
    // has to drop below 5 again, or InHigh would still win.
    overLow->transform().SetAsFirstSibling();
    high->GetComponent<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(TopName(kCentre), "UnderLow");
    EXPECT_EQ(TopName({10, 10}), "");  // outside every element (the canvases carry no graphic)
}

TEST_F(UiHitTest, WhatIsSkipped) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    MakeElement("Back", canvas);
    SceneObject* front = MakeElement("Front", canvas);
    // The steps run in order on the same two elements. The raycast flag, the enabled state and the
    // active state are each set back before the next step, while the group's alpha stays 0 to the
    // end.
    const auto expectTop = [&](const char* what, const char* expected) {
        SCOPED_TRACE(what);
        EXPECT_EQ(TopName(kCentre), expected);
    };
    expectTop("both hit", "Front");
    front->GetComponent<Image>()->raycastTarget = false;
    expectTop("not a raycast target", "Back");
    front->GetComponent<Image>()->raycastTarget = true;
    front->GetComponent<Image>()->SetEnabled(false);
    expectTop("disabled graphic", "Back");
    front->GetComponent<Image>()->SetEnabled(true);
    front->SetActive(false);
    expectTop("inactive object", "Back");
    front->SetActive(true);
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->alpha = 0;
    expectTop("a transparent group still takes the pointer", "Front");
    group->blocksRaycasts = false;
    expectTop("a group letting raycasts through hides its whole subtree", "");
    auto* own = front->AddComponent<CanvasGroup>();
    // The parent group still lets raycasts through here. Front is hit again because its own group
    // cuts it off from that rule.
    own->ignoreParentGroups = true;
    expectTop("a group ignoring its parents", "Front");
    // The parent's rule is restored first, so that Back can be hit and shows that Front's own
    // group takes out Front alone.
    group->blocksRaycasts = true;
    own->blocksRaycasts = false;
    expectTop("a group on the element itself", "Back");
    canvas->GetComponent<Canvas>()->SetEnabled(false);
    expectTop("disabled canvas", "");
}

TEST_F(UiHitTest, PointerOverUiFollowsTheLatchedPointer) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    MakeElement("Panel", canvas);
    // (5, 5) lies outside the panel, which covers x 860 to 1060 and y 490 to 590.
    InputFeed::SetMousePosition({5, 5});
    Step();
    EXPECT_FALSE(UiSystem::Get().IsPointerOverUI());
    InputFeed::SetMousePosition(kCentre);
    EXPECT_FALSE(UiSystem::Get().IsPointerOverUI());  // not latched yet
    Step();
    EXPECT_TRUE(UiSystem::Get().IsPointerOverUI());
}

using UiClickTest = EngineTest;

TEST_F(UiClickTest, HarnessClicksByPathOnlyWhatATapWouldPress) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    SceneObject* popup = MakeElement("Popup", canvas, {0, 0}, {800, 600});
    int continues = 0;
    SceneObject* button = MakeButton("ContinueButton", popup, continues);
    MakeElement("Label", button, {0, 0}, {100, 30});  // a label on the button passes the press up to it

    // Click carries out the press and the release itself, so the count can be read without a Step.
    EXPECT_TRUE(UiHarness::Click("Canvas/Popup/ContinueButton"));
    EXPECT_EQ(continues, 1);

    SceneObject* blocker = MakeElement("Blocker", canvas, {0, 0}, {1920, 1080});
    EXPECT_FALSE(UiHarness::Click("Canvas/Popup/ContinueButton"));
    EXPECT_TRUE(log->ContainsSubstring("covered by Canvas/Blocker"));
    // The blocker is gone at once, without a frame in between. Left in place, it would still cover
    // the button and hide the reason that the next check is about.
    Object::DestroyImmediate(blocker);

    // The group sits on the popup, and its setting reaches the button below it.
    popup->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(UiHarness::Click("Canvas/Popup/ContinueButton"));
    EXPECT_TRUE(log->ContainsSubstring("not interactable"));
    EXPECT_FALSE(UiHarness::Click("Canvas/Popup/Missing"));
    // The three refused clicks have left the count at 1.
    EXPECT_EQ(continues, 1);
}

TEST_F(UiClickTest, APressAndReleaseOnTheSameButtonClicksOverFrames) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    int left = 0, right = 0;
    MakeButton("Left", canvas, left, {-300, 0});
    MakeButton("Right", canvas, right, {300, 0});
    const Vector2 leftCentre{660, 540}, rightCentre{1260, 540};

    // The pointer state is taken in by Step, so the press and the release each get a frame of
    // their own.
    InputFeed::PointerDown(leftCentre);
    Step();
    EXPECT_EQ(left, 0);  // a press alone clicks nothing
    InputFeed::PointerUp();
    Step();
    EXPECT_EQ(left, 1);

    InputFeed::PointerDown(leftCentre);  // pressed on one, released on the other: nothing
    Step();
    // Move and release fall into one frame here. The pointer is over the other button when it
    // lifts, so neither counts, and the sum stays at the 1 from the first click.
    InputFeed::PointerMove(rightCentre);
    InputFeed::PointerUp();
    Step();
    EXPECT_EQ(left + right, 1);
}

TEST_F(UiClickTest, TogglesAndSlidersTakeTapsAndKeepTheirValuesInBounds) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    SceneObject* toggleObject = MakeElement("Toggle", canvas, {0, 200});
    auto* toggle = toggleObject->AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // The toggle starts on, so the first tap reports false and the second true.
    EXPECT_TRUE(UiHarness::Click("Canvas/Toggle"));
    EXPECT_TRUE(UiHarness::Click("Canvas/Toggle"));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    SceneObject* sliderObject = MakeElement("Slider", canvas, {0, -200}, {400, 40});  // x 760..1160
    auto* slider = sliderObject->AddComponent<Slider>();
    slider->SetMaxValue(100);
    // The slider starts at x = 760 and is 400 wide, so 860 is a quarter of the way along: 25 of
    // 100. The y of 340 is 540 - 200.
    EXPECT_TRUE(UiHarness::Tap({860, 340}));
    EXPECT_FLOAT_EQ(slider->value(), 25);
    slider->SetMaxValue(10);  // a smaller bound pulls the value in
    EXPECT_FLOAT_EQ(slider->value(), 10);
    // -5 is below the lower bound of 0, and the value stops there.
    slider->SetValue(-5);
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(UiClickTest, OnScreenControlsWriteTheVirtualAxesAndButtons) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    // The stick is centred at 960 - 500 = 460 and the button at 1460. The button drives "Jump"
    // without being told to, whatever its object is called.
    MakeElement("Stick", canvas, {-500, 0})->AddComponent<OnScreenStick>()->movementRange = 100;
    MakeElement("Fire", canvas, {500, 0})->AddComponent<OnScreenButton>();

    InputFeed::PointerDown({460, 540});
    Step();
    InputFeed::PointerMove({460 + 300, 540 + 50});  // beyond the range: held at full deflection
    Step(2);
    // The drag of (300, 50) is about 304.1 long. Its direction is kept and its length becomes 1:
    // 300 / 304.1 = 0.986 and 50 / 304.1 = 0.164. Limiting each axis on its own to the range of
    // 100 would give 1 and 0.5.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.986f, 1e-3f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.164f, 1e-3f);
    InputFeed::PointerUp();
    Step(2);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);

    InputFeed::PointerDown({1460, 540});
    Step(2);
    EXPECT_TRUE(Input::GetButton("Jump"));
    InputFeed::PointerUp();
    Step(2);
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(UiClickTest, AScriptedInputFilePressesAButton) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    int clicks = 0;
    MakeButton("Play", canvas, clicks, {0, 0});
    const auto path = engine().SaveDir() / "press.jsonl";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadFile opens it. The comment and the blank line are passed over, and the release gives no
    // position, so the pointer lifts where it was pressed.
    std::ofstream(path) << "# press the centre, let go two frames later\n"
                           "{\"frame\": 3, \"pointer\": {\"x\": 960, \"y\": 540, \"down\": true}}\n"
                           "\n"
                           "{\"frame\": 5, \"pointer\": {\"down\": false}}\n";
    ASSERT_TRUE(InputScript::LoadFile(path));
    // The press of frame 3 has happened, but the release of frame 5 is still to come.
    Step(4);
    EXPECT_EQ(clicks, 0);
    Step();
    EXPECT_EQ(clicks, 1);
    // Further frames show that the script does not repeat the press.
    Step(5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(InputScript::PendingLines(), 0);
}

// A tap by path finds the button wherever the layout put it, lifts by itself, and a tap on what is not
// there, not shown or not an interface element presses nothing and says which line it was.
TEST_F(UiClickTest, AScriptedTapPressesTheNamedElementOnceAndAMissOnlyLogs) {
    SceneObject* canvas = MakeCanvas("Canvas", 0);
    int clicks = 0, hiddenClicks = 0;
    MakeButton("Play", canvas, clicks, {300, -200});
    MakeButton("Hidden", canvas, hiddenClicks, {0, 0})->SetActive(false);
    std::string error;
    ASSERT_TRUE(InputScript::LoadLines("{\"frame\": 3, \"tap\": \"Canvas/Play\"}\n"
                                       "{\"frame\": 3, \"tap\": \"Canvas/Play\"}\n"
                                       "{\"frame\": 8, \"tap\": \"Canvas/Hidden\"}\n"
                                       "{\"frame\": 9, \"tap\": \"Canvas/Nothing\"}\n"
                                       "{\"frame\": 10, \"tap\": \"Canvas\"}\n",
                                       error))
        << error;
    // Seven frames cover both taps of frame 3 and stop short of frame 8, where the tap on the
    // hidden button comes.
    Step(7);
    EXPECT_EQ(clicks, 2) << "two taps of one frame are pressed one after the other";
    EXPECT_FALSE(Input::GetMouseButton(0));
    Step(5);
    EXPECT_EQ(hiddenClicks, 0);
    EXPECT_TRUE(log->ContainsSubstring("[InputScript]: line 3: tap \"Canvas/Hidden\" pressed nothing | not shown"));
    EXPECT_TRUE(log->ContainsSubstring("line 4: tap \"Canvas/Nothing\" pressed nothing | no such object"));
    EXPECT_EQ(log->CountErrors(), 2) << "the canvas itself is an element: its tap presses nothing, silently";
    // The log is emptied so that the check on the list below sees new lines only.
    log->Clear();

    // A list: rows share their template's name, the hidden prototype first; only the second row's claim shows.
    SceneObject* list = MakeElement("List", canvas, {0, 300});
    int claims[3] = {0, 0, 0};
    // Row 0 is hidden, row 1 is shown with its claim hidden, and row 2 shows both. A search that
    // stopped at the first row, or at the first shown one, would therefore press nothing.
    for (int row = 0; row < 3; ++row) {
        SceneObject* item = MakeElement("Row", list, {static_cast<float>(200 * row), 0});
        MakeButton("Claim", item, claims[row], {0, 150})->SetActive(row == 2);
        if (row == 0) item->SetActive(false);
    }
    // Frame numbers count from the engine's start and not from the load. Twelve frames have run by
    // now, so twelve more reach frame 24 and pass both lines.
    ASSERT_TRUE(InputScript::LoadLines("{\"frame\": 20, \"tap\": \"Canvas/List/Row/Claim\"}\n"
                                       "{\"frame\": 22, \"tap\": \"Canvas/List/Row#1/Claim\"}\n",
                                       error))
        << error;
    Step(12);
    EXPECT_EQ(claims[2], 1) << "the first shown row under which the claim shows";
    EXPECT_EQ(claims[0] + claims[1], 0);
    // A plain path goes on to the next row of that name, while Row#1 fixes one row and does not
    // fall back to another.
    EXPECT_TRUE(log->ContainsSubstring("tap \"Canvas/List/Row#1/Claim\" pressed nothing"));

    // Loading refuses an empty path, a path that is a number, and a line that has both a tap and a
    // pointer.
    for (const char* bad : {R"({"frame": 1, "tap": ""})", R"({"frame": 1, "tap": 3})",
                            R"({"frame": 1, "tap": "Canvas/Play", "pointer": {"down": true}})"})
        EXPECT_FALSE(InputScript::LoadLines(bad, error)) << bad;
}

// Collects errors; content references are not needed by these fields.
class FieldContext final : public LoadContext {
public:
    std::vector<std::string> errors;
    // The lookups find nothing, so a field that refers to an object or an asset cannot be resolved
    // through this context.
    SceneObject* FindObject(std::string_view) override { return nullptr; }
    Component* FindComponent(std::string_view) override { return nullptr; }
    Object* LoadAsset(std::string_view) override { return nullptr; }
    bool AssetExists(std::string_view) override { return false; }
    void Report(bool error, const std::string& line) override {
        // Lines that are not errors are dropped.
        if (error) errors.push_back(line);
    }
};

// Looks up each JSON key as a field of the object's own type and lets that field read the value.
// An ASSERT in here returns from this function alone, so the calling test goes on after a failed
// lookup.
void ReadFields(Object& object, const char* json) {
    FieldContext context;
    const TypeInfo* type = TypeRegistry::TypeOf(object);
    ASSERT_NE(type, nullptr);
    const Json fields = Json::parse(json);
    for (const auto& [name, value] : fields.items()) {
        const FieldDesc* field = type->FindField(name);
        ASSERT_NE(field, nullptr) << type->name << "." << name;
        field->read(static_cast<void*>(&object), value, context);
    }
    // The message is evaluated only when the check fails, and then the list has a first entry.
    EXPECT_TRUE(context.errors.empty()) << context.errors.front();
}

using UiContentTest = EngineTest;

TEST_F(UiContentTest, ContentCreatesWidgetsByNameWithTheirDesignerFields) {
    const TypeInfo* rectType = TypeRegistry::Find("RectTransform");
    ASSERT_NE(rectType, nullptr);
    // Create returns a plain Object, so the dynamic_cast has to prove the type before the
    // static_casts below rely on it. release then hands the ownership on to the new scene object.
    std::unique_ptr<Object> made = rectType->Create();
    ASSERT_NE(dynamic_cast<RectTransform*>(made.get()), nullptr);
    SceneObject* o =
        SceneObject::CreateWith(std::unique_ptr<Transform>(static_cast<Transform*>(made.release())), "Bar",
                                &MakeCanvas("Canvas", 0)->transform());
    auto& rect = static_cast<RectTransform&>(o->transform());
    // The anchors span the full width at the bottom edge, so the size is 1920 + 0 by 0 + 40, and
    // the pivot at y = 0 makes the bar grow upwards from the edge.
    ReadFields(rect, R"({"anchors": [[0, 0], [1, 0]], "sizeDelta": [0, 40], "pivot": [0.5, 0]})");
    EXPECT_EQ(rect.ScreenRect(), (Rect{0, 0, 1920, 40}));

    // release ends the first ownership before the new unique_ptr takes the pointer, so the
    // component has one owner at a time.
    Component* slider = o->AddComponent(std::unique_ptr<Component>(
        static_cast<Component*>(TypeRegistry::Find("Slider")->Create().release())));
    ReadFields(*slider,
               R"({"value": 50, "maxValue": 100, "interactable": false})");  // value before its bound
    EXPECT_FLOAT_EQ(static_cast<Slider*>(slider)->value(), 50);
    EXPECT_FALSE(static_cast<Slider*>(slider)->interactable);
    for (const char* name : {"Canvas", "CanvasGroup", "Image", "Text", "Button", "Toggle", "EventSystem",
                             "OnScreenStick", "OnScreenButton"}) {
        const TypeInfo* type = TypeRegistry::Find(name);
        // A name that is not registered gives null, and the assertion ends the test before type is
        // used.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_TRUE(type->IsA("Behaviour")) << name;
    }
    // Inheritance is looked up by the two names, without an instance of either type.
    EXPECT_TRUE(TypeRegistry::IsDerived("Button", "Selectable"));
    EXPECT_TRUE(TypeRegistry::IsDerived("Image", "Graphic"));
}

}  // namespace
}  // namespace Korvane::Testing
