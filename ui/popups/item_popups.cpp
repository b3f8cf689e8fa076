/*
 * Each popup lets the base class initialise first, then reads its arguments by position and copies
 * them into the elements it refers to. An absent element or optional icon is skipped, so what was
 * shown stays. The shop tutorial instead moves two of its own elements onto a target, by comparing
 * resting screen positions.
 */
#include "ui/popups/item_popups.h"

#include "platform/assets/sprite.h"
#include "platform/core/scene_object.h"
#include "ui/popups/popup_args.h"

namespace Korvane::Scripts::UI {

namespace {

// Where an element's pivot sits on the screen once every scale on its way up is 1: the popup is still
// growing in (scale 0) when it is laid out, and it points at a control of a screen already shown at 1.
Platform::Vector2 PivotAtRest(const Platform::RectTransform& element) {
    const auto* parent = dynamic_cast<const Platform::RectTransform*>(element.parent());
    // The recursion ends here, where the position no longer depends on a parent's rectangle.
    if (parent == nullptr || element.IsScreenRoot()) return element.LocalToScreen({0.f, 0.f});
    const Platform::Rect area = parent->rect();
    const Platform::Vector2 origin{area.x, area.y};
    const Platform::Vector2 span{area.width, area.height};
    // Anchors are fractions of the parent's rectangle, which is measured from the parent's pivot.
    // With x = -100, width 200 and both anchors at 0.5, low and high are 0, so an anchoredPosition
    // of 30 puts the pivot 30 to the right of the parent's.
    const Platform::Vector2 low = origin + span * element.anchorMin;
    const Platform::Vector2 high = origin + span * element.anchorMax;
    return PivotAtRest(*parent) + low + (high - low) * element.pivot + element.anchoredPosition;
}

void MoveOnto(Platform::RectTransform* element, const Platform::RectTransform& target) {
    if (element == nullptr) return;
    // Adding the difference leaves the element's anchors and pivot alone: an element at 10 with
    // its target at 50 moves by 40, and a repeat then moves it by 0.
    element->anchoredPosition += PivotAtRest(target) - PivotAtRest(*element);
}

}  // namespace

void NewItemPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    const PopupArgsReader reader(popupName, args);
    if (const auto entry = reader.String(0))
        if (Platform::LocalizedText* title = _titleText.Get()) title->SetEntry(*entry);
    if (const auto name = reader.String(1))
        if (Platform::Text* text = _newItemNameText.Get()) text->text = *name;
    Platform::Sprite* icon = reader.Object<Platform::Sprite>(2, PopupArgsReader::Need::Optional);
    if (Platform::Image* image = _newItemIcon.Get(); image != nullptr && icon != nullptr) image->sprite = icon;
}

KORVANE_REGISTER_COMPONENT(NewItemPopup, PopupUI);

void TutorialShopPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    const PopupArgsReader reader(popupName, args);
    const Platform::SceneObject* target = reader.Object<Platform::SceneObject>(0);
    const auto* targetRect =
        target != nullptr ? dynamic_cast<const Platform::RectTransform*>(&target->transform()) : nullptr;
    // Without a target that has a rectangle, the arrow and the button stay where they are.
    if (targetRect == nullptr) return;
    MoveOnto(_arrowTransform.Get(), *targetRect);
    MoveOnto(_shopButton.Get(), *targetRect);
}

KORVANE_REGISTER_COMPONENT(TutorialShopPopup, PopupUI);

void TutorialWeaponChangePopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    const PopupArgsReader reader(popupName, args);
    Platform::Sprite* icon = reader.Object<Platform::Sprite>(0, PopupArgsReader::Need::Optional);
    if (Platform::Image* image = _weaponIcon.Get(); image != nullptr && icon != nullptr) image->sprite = icon;
}

KORVANE_REGISTER_COMPONENT(TutorialWeaponChangePopup, PopupUI);

}  // namespace Korvane::Scripts::UI
