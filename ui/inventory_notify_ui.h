// Short-lived HUD lines for the item inventory: "{n}X" of each gain or loss slides and fades in, stays a
// while on game time, slides out and is destroyed.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/inventory/item_collection.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Scripts::UI {

class InventoryNotifyUIItem final : public Platform::Behaviour {
public:
    static constexpr float kTweenSeconds = 1;

    static void Reflect(Platform::TypeBuilder<InventoryNotifyUIItem>& type);

    void ShowItem(const std::string& itemName, int itemsCount);
    void DisappearAndDestroy();

    Platform::Ref<Platform::Text> _itemName;  // shows the string-table entry named after the item
    Platform::Ref<Platform::Text> _itemsCount;
    Platform::Ref<Platform::RectTransform> _containerToAnimate;
    Platform::Vector2 _appearDisappearPosition{0.f, 0.f};
    Platform::Ref<Platform::CanvasGroup> _canvasGroup;
    float _showTime = 0;

private:
    static Platform::Routine LeaveAfterShowTime(Platform::Ref<InventoryNotifyUIItem> self, float seconds);
    void Slide(Platform::Vector2 to, float alpha, bool destroyAtEnd);

    bool _leaving = false;  // why: the line leaves once, however often it is told to
};

class InventoryNotifyUIManager final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<InventoryNotifyUIManager>& type);

    void ShowAddedItemNotify(const Platform::ItemInfo& info);
    void ShowRemovedItemNotify(const Platform::ItemInfo& info);

    Platform::Ref<Platform::SceneObject> _notificationTemplate;
    Platform::Ref<Platform::Transform> _notificationsContainer;

private:
    void Show(const Platform::ItemInfo& info, int amount);
};

}  // namespace Korvane::Scripts::UI
