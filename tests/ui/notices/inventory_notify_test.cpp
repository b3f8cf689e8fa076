/*
 * Builds a notice template by hand, lets the manager turn inventory gains and losses into lines,
 * and checks their text, colour and lifetime. The amounts come from a real inventory: what AddItem
 * or RemoveItem returns goes straight to the manager, which adds a line to the container. Stepping
 * the engine then carries a line through sliding in, staying and sliding out, after which it must
 * be gone.
 */
#include <memory>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/inventory/inventory.h"
#include "platform/inventory/item_definition.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/engine_test.h"
#include "ui/inventory_notify_ui.h"

namespace Korvane::Testing {
namespace {

using Platform::CanvasGroup;
using Platform::Color;
using Platform::ItemDefinition;
using Platform::RectTransform;
using Platform::SceneObject;
using Platform::Text;
using Scripts::UI::InventoryNotifyUIItem;
using Scripts::UI::InventoryNotifyUIManager;

class InventoryNotifyTest : public EngineTest {
protected:
    // With a slide of 1 s at each end, a line lives for about 1 + 2 + 1 = 4 s, and the step counts
    // below are chosen around that.
    static constexpr float kShowTime = 2;

    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* canvas = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
        // The template is made beside this container and not inside it, so Lines() counts only
        // what the manager adds.
        container = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Lines", &canvas->transform());

        SceneObject* line = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Line", &canvas->transform());
        // The text sits on a child, so the animation can shift it while the line itself keeps its
        // place in the container.
        SceneObject* slide = SceneObject::CreateWith(std::make_unique<RectTransform>(), "Slide", &line->transform());
        auto* item = line->AddComponent<InventoryNotifyUIItem>();
        item->_itemName = slide->AddComponent<Text>();
        item->_itemsCount =
            SceneObject::CreateWith(std::make_unique<RectTransform>(), "Count", &slide->transform())->AddComponent<Text>();
        item->_containerToAnimate = &static_cast<RectTransform&>(slide->transform());
        item->_appearDisappearPosition = {300.f, 0.f};
        item->_canvasGroup = line->AddComponent<CanvasGroup>();
        item->_showTime = kShowTime;
        // Switched off so that the template does not play as a notice of its own.
        line->SetActive(false);

        manager = SceneObject::Create("Notices")->AddComponent<InventoryNotifyUIManager>();
        manager->_notificationTemplate = line;
        manager->_notificationsContainer = &container->transform();
        inventory = SceneObject::Create("Hero")->AddComponent<Platform::Inventory>();
        auto definition = std::make_unique<ItemDefinition>();
        definition->SetName("Ammo");
        // The engine keeps the definition alive, as the fixture holds only a plain pointer to it.
        ammo = &engine().Own(std::move(definition));
        Step(1);
    }

    // The index must be below Lines(), and the pointer is good only as long as that line exists.
    InventoryNotifyUIItem* Line(std::size_t i) const {
        return container->transform().children()[i]->sceneObject().GetComponent<InventoryNotifyUIItem>();
    }
    std::size_t Lines() const { return container->transform().children().size(); }

    SceneObject* container = nullptr;
    InventoryNotifyUIManager* manager = nullptr;
    Platform::Inventory* inventory = nullptr;
    ItemDefinition* ammo = nullptr;
};

TEST_F(InventoryNotifyTest, GainsShowWhiteCountsLossesRedOnesWithTheirSign) {
    manager->ShowAddedItemNotify(inventory->AddItem(ammo, 3));
    // Removing 2 of 3 must show "-2X", the amount that changed, and not the 1 that is left.
    manager->ShowRemovedItemNotify(inventory->RemoveItem(ammo, 2));
    ASSERT_EQ(Lines(), 2u);
    EXPECT_EQ(Line(0)->_itemsCount.Get()->text, "3X");
    EXPECT_EQ(Line(0)->_itemsCount.Get()->color, Color::White());
    EXPECT_EQ(Line(1)->_itemsCount.Get()->text, "-2X");
    EXPECT_EQ(Line(1)->_itemsCount.Get()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(Line(0)->_itemName.Get()->text, "Ammo");
}

TEST_F(InventoryNotifyTest, ALineSlidesInStaysAndIsDestroyedAfterItLeaves) {
    manager->ShowAddedItemNotify(inventory->AddItem(ammo, 1));
    ASSERT_EQ(Lines(), 1u);
    InventoryNotifyUIItem* line = Line(0);
    EXPECT_FLOAT_EQ(line->_canvasGroup.Get()->alpha, 0.f);
    // 70 frames are about 1.17 s.
    Step(70, 1.f / 60);  // past the 1 s slide-in
    EXPECT_FLOAT_EQ(line->_canvasGroup.Get()->alpha, 1.f);
    EXPECT_FLOAT_EQ(line->_containerToAnimate.Get()->anchoredPosition.x, 0.f);
    Step(60, 1.f / 60);  // still within the show time
    EXPECT_EQ(Lines(), 1u);
    // This makes 260 frames in all, about 4.33 s, just past the 4 s a line lives. The line pointer
    // is no longer used from here on.
    Step(130, 1.f / 60);  // the show time is over and the 1 s slide-out has ended
    EXPECT_EQ(Lines(), 0u) << "a faded line does not stay in the container";
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(InventoryNotifyTest, ALineDestroyedEarlyLeavesNoWaitBehind) {
    manager->ShowAddedItemNotify(inventory->AddItem(ammo, 1));
    // Destroyed before a single frame has run, with its whole show still ahead.
    Platform::Object::DestroyImmediate(&Line(0)->sceneObject());
    // 300 frames are 5 s, so a wait that outlived the line would have come due and shown up as an
    // error.
    Step(300, 1.f / 60);
    EXPECT_EQ(Lines(), 0u);
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Testing
