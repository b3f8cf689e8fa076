// Popups that show one item or point at one control: the new-item announcement and the two tutorial cards.
#pragma once

#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/localized_text.h"
#include "platform/ui/rect_transform.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

// A hero or weapon just obtained: a localized title, the item's name and its icon.
class NewItemPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<NewItemPopup>& type) {
        type.Field("_titleText", &NewItemPopup::_titleText)
            .Field("_newItemNameText", &NewItemPopup::_newItemNameText)
            .Field("_newItemIcon", &NewItemPopup::_newItemIcon);
    }

    // args: [title entry ("NewHeroOpened" or "NewWeaponOpened"), item name, icon sprite]
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;

    Platform::Ref<Platform::LocalizedText> _titleText;
    Platform::Ref<Platform::Text> _newItemNameText;
    Platform::Ref<Platform::Image> _newItemIcon;
};

// Lays its own shop button and an arrow over the real shop button of the level-completed screen.
class TutorialShopPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<TutorialShopPopup>& type) {
        type.Field("_arrowTransform", &TutorialShopPopup::_arrowTransform)
            .Field("_shopButton", &TutorialShopPopup::_shopButton);
    }

    // args: [the scene object to point at]
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;

    Platform::Ref<Platform::RectTransform> _arrowTransform;
    Platform::Ref<Platform::RectTransform> _shopButton;
};

// The weapon-change tutorial: the icon of the weapon to change to.
class TutorialWeaponChangePopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<TutorialWeaponChangePopup>& type) {
        type.Field("_weaponIcon", &TutorialWeaponChangePopup::_weaponIcon);
    }

    // args: [icon sprite]
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;

    Platform::Ref<Platform::Image> _weaponIcon;
};

}  // namespace Korvane::Scripts::UI
