/*
 * Turns an inventory change into a HUD line. The manager clones a template for each change and
 * passes the item name and a signed amount to the clone's ShowItem. From there the line looks
 * after itself: it slides in, waits in a coroutine, then slides back out and destroys its object.
 * Slide serves both directions, and only the outward one destroys. Tweens and coroutine hold Refs,
 * because the line can vanish while they run.
 */
#include "ui/inventory_notify_ui.h"

#include "platform/core/instantiate.h"
#include "platform/inventory/item_definition.h"
#include "platform/loc/string_tables.h"
#include "platform/log/debug.h"
#include "platform/tween/tween.h"

namespace Korvane::Scripts::UI {

void InventoryNotifyUIItem::Reflect(Platform::TypeBuilder<InventoryNotifyUIItem>& type) {
    type.Field("_itemName", &InventoryNotifyUIItem::_itemName)
        .Field("_itemsCount", &InventoryNotifyUIItem::_itemsCount)
        .Field("_containerToAnimate", &InventoryNotifyUIItem::_containerToAnimate)
        .Field("_appearDisappearPosition", &InventoryNotifyUIItem::_appearDisappearPosition)
        .Field("_canvasGroup", &InventoryNotifyUIItem::_canvasGroup)
        .Field("_showTime", &InventoryNotifyUIItem::_showTime)
        .Method("DisappearAndDestroy", &InventoryNotifyUIItem::DisappearAndDestroy);
}
KORVANE_REGISTER_COMPONENT(InventoryNotifyUIItem, Platform::Behaviour);

void InventoryNotifyUIItem::ShowItem(const std::string& itemName, int itemsCount) {
    if (Platform::Text* name = _itemName.Get()) name->text = Platform::Localization::GetString(itemName);
    if (Platform::Text* count = _itemsCount.Get()) {
        // The sign is part of the text: 5 gives a white "5X", and -3 gives a red "-3X".
        count->text = std::to_string(itemsCount) + "X";
        count->color = itemsCount < 0 ? Platform::Color{1, 0, 0, 1} : Platform::Color::White();
    }
    // Alpha and position are put at their hidden values before Slide, whose tweens read the
    // current values through getters. Set afterwards, they would disturb the slide-in.
    if (Platform::CanvasGroup* group = _canvasGroup.Get()) group->alpha = 0;
    if (Platform::RectTransform* container = _containerToAnimate.Get())
        container->anchoredPosition = _appearDisappearPosition;
    Slide({0.f, 0.f}, 1.f, false);
    // The wait starts together with the slide-in, not after it: a _showTime of 3 leaves about two
    // seconds at rest, since the slide takes one.
    StartCoroutine(LeaveAfterShowTime(Platform::Ref<InventoryNotifyUIItem>(this), _showTime));
}

Platform::Routine InventoryNotifyUIItem::LeaveAfterShowTime(Platform::Ref<InventoryNotifyUIItem> self, float seconds) {
    co_await Platform::WaitForSeconds{seconds};
    if (InventoryNotifyUIItem* item = self.Get()) item->DisappearAndDestroy();
}

void InventoryNotifyUIItem::DisappearAndDestroy() {
    // Both the timer and an outside call can get here; without the flag, a second call would start
    // another pair of outward tweens.
    if (_leaving) return;
    _leaving = true;
    Slide(_appearDisappearPosition, 0.f, true);
}

// Starts a fade and a move of equal length. Either target may be missing: without a canvas group
// the line only moves, and without a container it only fades.
void InventoryNotifyUIItem::Slide(Platform::Vector2 to, float alpha, bool destroyAtEnd) {
    const Platform::Ref<Platform::Object> link(this);
    if (Platform::CanvasGroup* group = _canvasGroup.Get()) {
        Platform::Ref<Platform::CanvasGroup> ref(group);
        Platform::Tw::Fade([ref] { return ref ? ref.Get()->alpha : 0.f; },
                           [ref](float a) {
                               if (ref) ref.Get()->alpha = a;
                           },
                           alpha, kTweenSeconds, Platform::Ref<Platform::Object>(group))
            .SetLink(link);
    }
    Platform::Ref<InventoryNotifyUIItem> self(this);
    // The line's object goes at the end of the move: a line that merely faded would stay in the container.
    auto finish = [self, destroyAtEnd] {
        // On the way in destroyAtEnd is false, so this does nothing. On the way out it destroys
        // the whole object, not just this component.
        if (destroyAtEnd && self) Platform::Object::Destroy(&self.Get()->sceneObject());
    };
    Platform::RectTransform* container = _containerToAnimate.Get();
    if (container == nullptr) {
        // With no container there is no move to wait for, so an empty tween of the same length
        // keeps the timing and still calls finish.
        Platform::Tw::Float(0.f, 1.f, kTweenSeconds, [](float) {}).SetLink(link).OnComplete(finish);
        return;
    }
    Platform::Ref<Platform::RectTransform> ref(container);
    Platform::Tw::To([ref] { return ref ? ref.Get()->anchoredPosition : Platform::Vector2{0.f, 0.f}; },
                     [ref](Platform::Vector2 p) {
                         if (ref) ref.Get()->anchoredPosition = p;
                     },
                     to, kTweenSeconds, Platform::Ref<Platform::Object>(container))
        .SetLink(link)
        .OnComplete(finish);
}

void InventoryNotifyUIManager::Reflect(Platform::TypeBuilder<InventoryNotifyUIManager>& type) {
    type.Field("_notificationTemplate", &InventoryNotifyUIManager::_notificationTemplate)
        .Field("_notificationsContainer", &InventoryNotifyUIManager::_notificationsContainer);
}
KORVANE_REGISTER_COMPONENT(InventoryNotifyUIManager, Platform::Behaviour);

void InventoryNotifyUIManager::ShowAddedItemNotify(const Platform::ItemInfo& info) {
    Show(info, info.amount);
}

void InventoryNotifyUIManager::ShowRemovedItemNotify(const Platform::ItemInfo& info) {
    // The sign is what marks a loss: removing 3 passes -3, which ShowItem paints red.
    Show(info, -info.amount);
}

void InventoryNotifyUIManager::Show(const Platform::ItemInfo& info, int amount) {
    const Platform::SceneObject* original = _notificationTemplate.Get();
    const Platform::ItemDefinition* definition = info.definition().Get();
    if (original == nullptr || definition == nullptr) {
        Platform::Debug::LogError("[InventoryNotifyUIManager]: No line template or item | object = " +
                                  sceneObject().name());
        return;
    }
    Platform::SceneObject* line = Platform::Instantiate(*original, _notificationsContainer.Get());
    if (line == nullptr) return;
    // The clone is switched on explicitly, so the template itself can stay inactive in the scene.
    line->SetActive(true);
    if (auto* item = line->GetComponent<InventoryNotifyUIItem>()) item->ShowItem(definition->Name(), amount);
}

}  // namespace Korvane::Scripts::UI
