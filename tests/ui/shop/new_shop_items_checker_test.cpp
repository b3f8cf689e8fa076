/*
 * Runs the shop badge over small price tables and checks the number it shows, whether its plate is
 * active and whether it reports new items. The parameterised test builds a shop from rows, marks
 * some weapons as owned, saves a soft balance and then adds the checker, which works out its count
 * in the first frame. The last test changes the balance through the event bus instead, with the
 * checker enabled and then disabled.
 */
#include <string>
#include <vector>

#include "game_data/helpers.h"
#include "platform/save/save_store.h"
#include "tests/ui/shop/shop_fixture.h"
#include "ui/new_shop_items_checker.h"

namespace Korvane::Testing {
namespace {

using Platform::SaveStore;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::UI::NewShopItemsChecker;
using Scripts::Utils::Helpers;

nlohmann::json Row(const std::string& currency, int price) {
    // Both ID columns stay 0 whatever the currency, so in these cases only the currency name tells
    // Soft, Hard and Ads rows apart.
    return {{"ID", 0}, {"CurrencyTypeName", currency}, {"CurrencyTypeID", 0}, {"PriceAmount", price}, {"Name", ""}};
}

nlohmann::json Rows(std::initializer_list<nlohmann::json> rows = {}) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& row : rows) out.push_back(row);
    return out;
}

// Rows rename their catalogue entries, so each gets a name of its own (the purchase keys carry it).
nlohmann::json Named(nlohmann::json rows, const std::string& prefix) {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]["Name"] = prefix + std::to_string(i);
    return rows;
}

struct BadgeCase {
    const char* name;
    nlohmann::json weaponRows;
    nlohmann::json heroRows;
    // Positions in the weapon catalogue, not IDs.
    std::vector<int> openedWeapons;
    int soft;
    int expected;
};

class BadgeTest : public ShopTest, public testing::WithParamInterface<BadgeCase> {};

TEST_P(BadgeTest, TheBadgeCountsUnownedSoftItemsThePlayerCanAfford) {
    const BadgeCase& c = GetParam();
    auto& container = Start(Named(c.weaponRows, "Weapon"), Named(c.heroRows, "Hero"));
    // Ownership is saved after Start, because the purchase key carries the name that the price
    // rows give the weapon.
    for (int i : c.openedWeapons)
        ASSERT_TRUE(Helpers::SaveOpenedWeapon(*container.WeaponInfos()->WeaponsInfos()[i].Get()));
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", c.soft));
    Platform::SceneObject* plate = Element("Badge", canvas);
    auto* count = Element("Count", plate)->AddComponent<Platform::Text>();
    auto* checker = canvas->AddComponent<NewShopItemsChecker>();
    // The fields must be set before Step, which runs the checker's first frame.
    checker->_newItemPlate = plate;
    checker->_newItemCount = count;
    Step(1);
    EXPECT_EQ(count->text, std::to_string(c.expected));
    EXPECT_EQ(plate->activeSelf(), c.expected > 0);
    EXPECT_EQ(checker->IsNewShopItemsAvailable(), c.expected > 0);
}

// Each item is compared with the balance on its own. In WeaponsAndHeroesAddUp a balance of 10
// covers a weapon at 5 and heroes at 5 and 6, which counts as 3 although together they cost 16.
INSTANTIATE_TEST_SUITE_P(
    Counts, BadgeTest,
    testing::Values(
        BadgeCase{"OneShortOfThePrice", Rows({Row("Soft", 100)}), Rows(), {}, 99, 0},
        BadgeCase{"ExactlyThePrice", Rows({Row("Soft", 100)}), Rows(), {}, 100, 1},
        BadgeCase{"PriceZeroIsNeverCounted", Rows({Row("Soft", 0)}), Rows({Row("Soft", 0)}), {}, 1'000'000, 0},
        BadgeCase{"HardAndAdsAreNeverCounted", Rows({Row("Hard", 1), Row("Ads", 1)}), Rows({Row("Hard", 1)}), {}, 1000, 0},
        BadgeCase{"OwnedItemsAreNotCounted", Rows({Row("Soft", 5), Row("Soft", 5)}), Rows({Row("Soft", 5)}), {0, 1}, 5, 1},
        BadgeCase{"WeaponsAndHeroesAddUp", Rows({Row("Soft", 5), Row("Soft", 50)}), Rows({Row("Soft", 5), Row("Soft", 6)}), {}, 10, 3},
        // Catalogues hold three entries each: the fourth row describes nothing.
        BadgeCase{"RowsPastTheCatalogue", Rows({Row("Soft", 1), Row("Soft", 1), Row("Soft", 1), Row("Soft", 1)}), Rows(), {}, 5,
                  3}),
    [](const testing::TestParamInfo<BadgeCase>& info) { return std::string(info.param.name); });

TEST_F(ShopTest, TheBadgeFollowsTheSoftCurrencyWhileEnabled) {
    Start(Named(Rows({Row("Soft", 100)}), "Weapon"));
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 90));
    Platform::SceneObject* plate = Element("Badge", canvas);
    auto* checker = plate->AddComponent<NewShopItemsChecker>();
    auto* holder = Element("Holder", canvas);
    // The plate is a separate object, so hiding it does not deactivate the object the checker
    // lives on. No count text is set, so the checker has to work without one.
    checker->_newItemPlate = holder;
    Step(1);
    EXPECT_FALSE(holder->activeSelf());
    // The saved balance is still 90, so the badge can only appear by using the amount in the
    // message.
    EventController::Raise<EventMessage::OnSoftCurrencyChange>(100);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_TRUE(checker->IsNewShopItemsAvailable());
    checker->SetEnabled(false);
    // A listening badge would drop to nothing at 0, so an unchanged answer shows that the message
    // was not handled.
    EventController::Raise<EventMessage::OnSoftCurrencyChange>(0);
    EXPECT_TRUE(checker->IsNewShopItemsAvailable()) << "a disabled badge does not listen";
}

}  // namespace
}  // namespace Korvane::Testing
