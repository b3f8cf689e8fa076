/*
 * Works out how many weapons and heroes the player could buy now with soft currency and shows that
 * number on a plate. Start computes it from the saved balance, and while the component is enabled
 * each soft currency message computes it again. Both paths go through UpdateAvailableItemsPlate,
 * which counts afresh from the price tables and catalogues, so no running total can drift.
 */
#include "ui/new_shop_items_checker.h"

#include <string>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "game_data/tables_container.h"
#include "platform/save/save_store.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

namespace {

using HelpfulScripts::DataAssets::CurrencyTypes;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

// Row i prices catalogue entry i, so both lists must keep the same order. The walk stops at the
// shorter one: five rows against three entries compares three pairs.
template <class Entry, class IsOpened>
int CountAffordable(const std::vector<Game::ShopItemTableModel>& rows, const std::vector<Platform::Ref<Entry>>& catalogue,
                    int currencyCount, IsOpened isOpened) {
    const std::string soft = Platform::ToString(CurrencyTypes::Soft);
    int count = 0;
    for (std::size_t i = 0; i < rows.size() && i < catalogue.size(); ++i) {
        const Game::ShopItemTableModel& row = rows[i];
        const Entry* entry = catalogue[i].Get();
        // A price equal to the balance counts: with 100 in hand, an item at 100 is included and
        // one at 101 is not. Rows priced at 0 are left out, as are those in other currencies.
        if (entry == nullptr || row.CurrencyTypeName != soft || row.PriceAmount == 0 || row.PriceAmount > currencyCount)
            continue;
        if (!isOpened(*entry)) ++count;
    }
    return count;
}

}  // namespace

void NewShopItemsChecker::Reflect(Platform::TypeBuilder<NewShopItemsChecker>& type) {
    type.Field("_newItemPlate", &NewShopItemsChecker::_newItemPlate)
        .Field("_newItemCount", &NewShopItemsChecker::_newItemCount)
        .Method("UpdateAvailableItemsPlate", &NewShopItemsChecker::UpdateAvailableItemsPlate)
        .Method("IsNewShopItemsAvailable", &NewShopItemsChecker::IsNewShopItemsAvailable);
}
KORVANE_REGISTER_COMPONENT(NewShopItemsChecker, Platform::Behaviour);

void NewShopItemsChecker::OnEnable() {
    // Paired with OnDisable, so balance changes made while this is disabled do not reach the
    // plate.
    EventController::Subscribe<EventMessage::OnSoftCurrencyChange>(this, &NewShopItemsChecker::UpdateAvailableItemsPlate);
}

void NewShopItemsChecker::OnDisable() {
    EventController::Unsubscribe<EventMessage::OnSoftCurrencyChange>(this,
                                                                     &NewShopItemsChecker::UpdateAvailableItemsPlate);
}

void NewShopItemsChecker::Start() {
    UpdateAvailableItemsPlate(
        Platform::SaveStore::LoadInt(Utils::GameValuesKeys::Key(Utils::GameValues::SoftCurrency), 0));
}

// Each item is held against the full balance on its own: with 100 in hand, two items at 60 give 2,
// though only one could be bought.
void NewShopItemsChecker::UpdateAvailableItemsPlate(int currencyCount) {
    _availableItems = GetAvailableItemsCount(currencyCount);
    if (Platform::SceneObject* plate = _newItemPlate.Get()) plate->SetActive(_availableItems > 0);
    if (Platform::Text* count = _newItemCount.Get()) count->text = std::to_string(_availableItems);
}

int NewShopItemsChecker::GetAvailableItemsCount(int currencyCount) {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    // Without the asset container the count is 0, which hides the plate. A missing weapon or hero
    // list just adds nothing, and the other is still counted.
    if (container == nullptr) return 0;
    int count = 0;
    if (const DataAssets::WeaponInfos* weapons = container->WeaponInfos())
        count += CountAffordable(Game::TablesContainer::WeaponPrices(), weapons->WeaponsInfos(), currencyCount,
                                 [](const DataAssets::WeaponInfo& w) { return Utils::Helpers::IsWeaponOpened(w); });
    if (const DataAssets::HeroInfos* heroes = container->HeroInfos())
        count += CountAffordable(Game::TablesContainer::HeroPrices(), heroes->HeroesInfos(), currencyCount,
                                 [](const DataAssets::HeroInfo& h) { return Utils::Helpers::IsHeroOpened(h); });
    return count;
}

}  // namespace Korvane::Scripts::UI
