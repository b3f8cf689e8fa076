/*
 * Asks for the shop popup by raising an event with a tab number as its argument, and keeps no
 * state of its own.
 */
#include "ui/hud/shop_currency_opener.h"

#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;

void ShopCurrencyOpener::Reflect(Platform::TypeBuilder<ShopCurrencyOpener>& type) {
    // Scenes bind to these methods by name, so renaming one means changing its string here and the
    // scenes that use it.
    type.Method("OpenSoftCurrencyShop", &ShopCurrencyOpener::OpenSoftCurrencyShop)
        .Method("OpenHardCurrencyShop", &ShopCurrencyOpener::OpenHardCurrencyShop);
}
KORVANE_REGISTER_COMPONENT(ShopCurrencyOpener, Platform::Behaviour);

void ShopCurrencyOpener::OpenSoftCurrencyShop() {
    // The tab number is the only popup argument; if the shop's tabs are reordered, the constants
    // in the header have to follow.
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ShopPopup,
                                                          PopupArgs{Platform::Value(kSoftCurrencyTab)});
}

void ShopCurrencyOpener::OpenHardCurrencyShop() {
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ShopPopup,
                                                          PopupArgs{Platform::Value(kHardCurrencyTab)});
}

}  // namespace Korvane::Scripts::UI
