/*
 * Builds shop offers and buys them, checking payment, grants, saved keys, queued popups and the
 * success and failure counts of each offer. SetUp starts the shop and keeps its asset container,
 * from which the weapon, hero and loadout helpers read. MakeOffer takes a function that fills in
 * the item, and Buy or a plain click then runs the purchase, through an advertisement or through
 * currency. Results are read from the save store, the loadout and the offer's own widgets. The
 * crash tests put a hook into the save store to refuse file writes, then reload from disk to see
 * what was really stored.
 */
#include <string>
#include <vector>

#include "game_data/helpers.h"
#include "game_data/player_info.h"
#include "platform/render/particle_system.h"
#include "platform/save/save_store.h"
#include "tests/support/case_names.h"
#include "tests/ui/shop/shop_fixture.h"
#include "toolkit/utils/timers_controller.h"

namespace Korvane::Testing {
namespace {

namespace DataAssets = Scripts::DataAssets;
using Platform::SaveStore;
using Platform::SceneObject;
using Platform::UiHarness;
using Platform::SaveStoreSubsystem;
using Scripts::HelpfulScripts::DataAssets::CurrencyTypes;
using Scripts::HelpfulScripts::Utils::TimersController;
using Scripts::UI::ShopItem;
using Scripts::Utils::Helpers;

// Adds short ways to the game data on top of the shop fixture. The pointers they return belong to
// the container's assets and must not be deleted.
class ShopItemTest : public ShopTest {
protected:
    DataAssets::WeaponInfo* Weapon(int i) { return container->WeaponInfos()->WeaponsInfos()[i].Get(); }
    DataAssets::HeroInfo* Hero(int i) { return container->HeroInfos()->HeroesInfos()[i].Get(); }
    DataAssets::PlayerInfo& Loadout() { return *container->PlayerInfo(); }
    // The helpers above dereference container, so none of them may be used before this has run.
    void SetUp() override {
        ShopTest::SetUp();
        container = &Start();
    }
    Scripts::Game::AssetContainer* container = nullptr;
};

// ---- advertisement cycles ----

TEST_F(ShopItemTest, AnAdCycleWithAnIdCountsDownGrantsOnceThenCoolsDownAndReArms) {
    // Building the offer already saves the cycle: three ads to go under "FreeSoft_WatchCount". The
    // price label shows the ads left, not a sum of money.
    Offer& offer = MakeOffer("AdOffer", [](ShopItem& item) {
        item._payByAds = true;
        item._priceAmount = 3;
        item._adsItemId = "FreeSoft";
        item._timeToNextAdsShow = 30;
        item._giveSoftCurrencyReward = true;
        item._softCurrencyRewardAmount = 50;
    });
    EXPECT_EQ(Saved("FreeSoft_WatchCount"), 3);
    EXPECT_EQ(offer.price->text, "3");

    // No outcome is queued for these ads, and they count as watched. Two of them take the label
    // from 3 to 1.
    ASSERT_TRUE(Buy(offer));
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(offer.price->text, "1");
    // Saved gives -1 for a key that was never written, which tells "no grant yet" apart from a
    // balance of 0.
    EXPECT_EQ(Saved("SoftCurrency"), -1) << "nothing is granted before the last ad of the cycle";

    ASSERT_TRUE(Buy(offer));
    // The missing balance counts as 0 when the grant is added, so the result is 50 and not 49.
    EXPECT_EQ(Saved("SoftCurrency"), 50);
    EXPECT_EQ(offer.successes, 1);
    EXPECT_EQ(Saved("FreeSoft_WatchCount"), 0);
    const std::int64_t stamp = SaveStore::LoadLong("FreeSoft_LastTimeWatch", 0);
    // The saved stamp lies about 10 s before kNow, and the timer below agrees with it: 30 s of
    // waiting less 10 leaves about 20.
    EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(kNow - 10), 2.0);
    EXPECT_FALSE(offer.priceBlock->activeSelf());
    EXPECT_TRUE(offer.availability->sceneObject().activeSelf());
    EXPECT_NEAR(TimersController::GetTimeLeftByTag("RewardAdsTimer"), 20.0, 2.0);

    const int shows = ads->ShowCount();
    // The click still finds the button and returns true, so only the number of ads shown can prove
    // that nothing happened.
    EXPECT_TRUE(UiHarness::Click(offer.buttonPath));
    Step(5);
    EXPECT_EQ(ads->ShowCount(), shows) << "the buy button has no listener during the cool-down";

    // The price block comes back when the cool-down is over, without the offer being rebuilt.
    ASSERT_TRUE(engine().RunUntil([&] { return offer.priceBlock->activeSelf(); }, 30 * 60));
    Step(2);
    EXPECT_EQ(offer.price->text, "3");
    EXPECT_EQ(Saved("FreeSoft_WatchCount"), 3);
    // Starting a new cycle sets the count back to 3 but must not grant again.
    EXPECT_EQ(Saved("SoftCurrency"), 50);
    EXPECT_EQ(log->CountErrors(), 0);
}

// Both offers share the id "Gems", so the second picks up what is saved under it. What a new offer
// shows depends on the saved count and stamp alone.
TEST_F(ShopItemTest, ARebuiltOfferShowsTheCountdownDuringTheCoolDownAndANewCycleAfterIt) {
    auto configure = [](ShopItem& item) {
        item._payByAds = true;
        item._priceAmount = 2;
        item._adsItemId = "Gems";
        item._timeToNextAdsShow = 600;
        item._giveHardCurrencyReward = true;
        item._hardCurrencyRewardAmount = 5;
    };
    // A count of 0 with a stamp 100 s old is a finished cycle inside its 600 s wait, which leaves
    // 500 s on the timer.
    ASSERT_TRUE(SaveStore::SaveInt("Gems_WatchCount", 0));
    ASSERT_TRUE(SaveStore::SaveLong("Gems_LastTimeWatch", kNow - 100));
    Offer& cooling = MakeOffer("Cooling", configure);
    EXPECT_FALSE(cooling.priceBlock->activeSelf());
    EXPECT_NEAR(TimersController::GetTimeLeftByTag("RewardAdsTimer"), 500.0, 2.0);
    EXPECT_EQ(Saved("Gems_WatchCount"), 0);

    // One second past the 600 s wait. The saved count is still 0 here, so the 2 read below was
    // written by building the second offer.
    ASSERT_TRUE(SaveStore::SaveLong("Gems_LastTimeWatch", kNow - 601));
    Offer& rearmed = MakeOffer("Rearmed", configure);
    EXPECT_TRUE(rearmed.priceBlock->activeSelf());
    EXPECT_EQ(rearmed.price->text, "2");
    EXPECT_EQ(Saved("Gems_WatchCount"), 2);
}

// With no id there is no cool-down and the count does not start over: price 2 means nothing for
// the first ad, a grant for the second and another for the third.
TEST_F(ShopItemTest, AnAdOfferWithoutAnIdGrantsAfterItsPriceAndThenOnEveryFurtherAd) {
    Offer& offer = MakeOffer("Revive", [](ShopItem& item) {
        item._payByAds = true;
        item._priceAmount = 2;
        item._giveHardCurrencyReward = true;
        item._hardCurrencyRewardAmount = 1;
    });
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(offer.successes, 0);
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(offer.successes, 1);
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(offer.successes, 2);
    // Two grants of 1, the first of them onto a balance that was never saved.
    EXPECT_EQ(Saved("HardCurrency"), 2);
}

// Two offers wait on the same ad service. The later request displaces the earlier one, whose offer
// must count a failure and not share in the grant.
TEST_F(ShopItemTest, OnlyTheAnswerToAnOffersOwnRequestGrants) {
    auto configure = [](ShopItem& item) {
        item._payByAds = true;
        item._priceAmount = 1;
        item._giveSoftCurrencyReward = true;
        item._softCurrencyRewardAmount = 10;
    };
    Offer& first = MakeOffer("First", configure);
    Offer& second = MakeOffer("Second", configure);
    ads->Enqueue(Platform::AdsScript{Platform::AdsOutcome::Watched, 5});
    // A plain click and not Buy, so the first request is still unanswered when the second offer
    // asks.
    ASSERT_TRUE(UiHarness::Click(first.buttonPath));
    ASSERT_TRUE(Buy(second));  // takes over the wait: the first offer hears "no reward"
    engine().RunUntil([&] { return !first.item->IsWaitingForAd(); }, 60);
    // Extra frames for an answer that comes late, which would otherwise slip past the counts
    // below.
    Step(10);
    EXPECT_EQ(first.successes, 0);
    EXPECT_EQ(first.failures, 1);
    EXPECT_EQ(second.successes, 1);
    // One grant of 10; had both offers been paid, this would be 20.
    EXPECT_EQ(Saved("SoftCurrency"), 10);

    // An answer that arrives again, or for a request that was never made, grants nothing.
    second.item->OnRewardedAdEnd(false);
    EXPECT_EQ(second.successes, 1);
}

// One offer asks twice, so the displaced answer reaches an offer that is still waiting. It must
// count neither as a failure nor as a success, unlike the case with two offers.
TEST_F(ShopItemTest, ASecondTapWhileTheFirstAdIsOnIsAnsweredAloneAndTheDisplacedAnswerDecidesNothing) {
    Offer& offer = MakeOffer("Twice", [](ShopItem& item) {
        item._payByAds = true;
        item._priceAmount = 1;
        item._giveSoftCurrencyReward = true;
        item._softCurrencyRewardAmount = 10;
    });
    ads->Enqueue(Platform::AdsScript{Platform::AdsOutcome::Watched, 5});
    ads->Enqueue(Platform::AdsScript{Platform::AdsOutcome::Watched, 5});
    ASSERT_TRUE(UiHarness::Click(offer.buttonPath));
    // Without this the second click might come after the first ad had ended, and the test would
    // prove nothing about overlapping requests.
    ASSERT_TRUE(offer.item->IsWaitingForAd());
    // The same offer again, its first advertisement still on: the controller answers the first request
    // "no reward" at once, and only the answer to the second request counts.
    ASSERT_TRUE(UiHarness::Click(offer.buttonPath));
    EXPECT_EQ(offer.failures, 0);
    EXPECT_TRUE(offer.item->IsWaitingForAd());
    // The wait ends only with the answer to the second request.
    engine().RunUntil([&] { return !offer.item->IsWaitingForAd(); }, 60);
    Step(10);
    EXPECT_EQ(offer.failures, 0);
    EXPECT_EQ(offer.successes, 1);
    // Two ads were asked for, but one purchase was made: 10 and not 20.
    EXPECT_EQ(Saved("SoftCurrency"), 10);
}

// A skipped ad is a failed purchase, and the saved count and the label both stay at 2, so the
// player loses no progress in the cycle.
TEST_F(ShopItemTest, AnAdThatWasNotWatchedToItsEndFailsAndLeavesTheCountersAlone) {
    Offer& offer = MakeOffer("Skip", [](ShopItem& item) {
        item._payByAds = true;
        item._priceAmount = 2;
        item._adsItemId = "Skip";
        item._timeToNextAdsShow = 30;
        item._giveSoftCurrencyReward = true;
        item._softCurrencyRewardAmount = 10;
    });
    ads->Enqueue(Platform::AdsScript{Platform::AdsOutcome::Skipped, 1});
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(offer.failures, 1);
    EXPECT_EQ(Saved("Skip_WatchCount"), 2);
    EXPECT_EQ(offer.price->text, "2");
}

// ---- currency payments ----

struct PaymentCase {
    const char* name;
    CurrencyTypes payType;  // 0: no payment kind
    // The balances before the purchase. They are saved before the offer is built.
    int hard;
    int soft;
    int price;
    int expectedHard;
    int expectedSoft;
    bool success;
    // Popups expected to open, each with its argument. A shortage of hard currency asks for
    // "ShopPopup 3", one of soft currency for "ShopPopup 2".
    std::vector<std::string> popups;
};

class ShopPaymentTest : public ShopItemTest, public testing::WithParamInterface<PaymentCase> {};

// Each case buys the same hero, and owning it afterwards has to match the expected success, so a
// refused payment cannot leave a grant behind.
TEST_P(ShopPaymentTest, APaymentDeductsOnlyWhatIsThereAndOpensTheTabOfTheMissingCurrency) {
    const PaymentCase& c = GetParam();
    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", c.hard));
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", c.soft));
    Offer& offer = MakeOffer("Offer", [&](ShopItem& item) {
        item.SetPayType(c.payType);
        item.SetPriceAmount(c.price);
        item._giveHeroReward = true;
        item._heroInfos = {Hero(2)};
    });
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(Saved("HardCurrency"), c.expectedHard);
    EXPECT_EQ(Saved("SoftCurrency"), c.expectedSoft);
    EXPECT_EQ(offer.successes, c.success ? 1 : 0);
    // Exactly one of the two counters moves for each purchase; a refusal is reported and not just
    // dropped.
    EXPECT_EQ(offer.failures, c.success ? 0 : 1);
    EXPECT_EQ(Helpers::IsHeroOpened(*Hero(2)), c.success);
    EXPECT_EQ(shownPopups, c.popups);
}

// The short cases hold 4 against a price of 5 with 100 of the other currency, which must not be
// used instead. HardExact pays 5 from 5 and may reach 0. NoPaymentKind holds 50 of both, so it
// fails for want of a kind and opens no popup.
INSTANTIATE_TEST_SUITE_P(
    Payments, ShopPaymentTest,
    testing::Values(PaymentCase{"HardShort", CurrencyTypes::Hard, 4, 100, 5, 4, 100, false, {"ShopPopup 3"}},
                    PaymentCase{"SoftShort", CurrencyTypes::Soft, 100, 4, 5, 100, 4, false, {"ShopPopup 2"}},
                    PaymentCase{"HardExact", CurrencyTypes::Hard, 5, 0, 5, 0, 0, true, {}},
                    PaymentCase{"SoftEnough", CurrencyTypes::Soft, 0, 9, 5, 0, 4, true, {}},
                    PaymentCase{"NoPaymentKind", static_cast<CurrencyTypes>(0), 50, 50, 5, 50, 50, false, {}}),
    [](const testing::TestParamInfo<PaymentCase>& info) { return std::string(info.param.name); });

// ---- weapon slots ----

struct SlotCase {
    const char* name;
    int filledSlots;  // slots 1.. filled before the purchase
    // Only slots 1 and 2 are looked at.
    int expectedSlot;  // where the weapon lands; -1: nowhere
};

class ShopSlotTest : public ShopItemTest, public testing::WithParamInterface<SlotCase> {};

TEST_P(ShopSlotTest, ABoughtWeaponTakesTheFirstEmptySlotAfterTheFirstAndTheSlotIsSaved) {
    const SlotCase& c = GetParam();
    // Both slots are set in every case, empty ones to null, so the result does not depend on the
    // loadout the shop started with.
    Loadout().SetWeaponInfo(1, c.filledSlots >= 1 ? Weapon(0) : nullptr);
    Loadout().SetWeaponInfo(2, c.filledSlots >= 2 ? Weapon(1) : nullptr);
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 10));
    Offer& offer = MakeOffer("Axe", [&](ShopItem& item) {
        item.SetPayType(CurrencyTypes::Soft);
        item.SetPriceAmount(10);
        // This setter is enough to have the weapon granted; _giveWeaponReward is not set here.
        item.SetWeaponItemDefinitions({Weapon(2)});
    });
    ASSERT_TRUE(Buy(offer));
    EXPECT_TRUE(Helpers::IsWeaponOpened(*Weapon(2)));
    for (int slot = 1; slot <= 2; ++slot) {
        // For an expected slot of -1 this is false in both rounds, so the weapon must be in
        // neither slot, though it still counts as opened.
        const bool lands = slot == c.expectedSlot;
        EXPECT_EQ(Loadout().GetWeaponInfo(slot) == Weapon(2), lands) << "slot " << slot;
        // The save has to agree with the loadout in memory. The key carries the slot number, as in
        // "SelectedWeapon1".
        EXPECT_EQ(SaveStore::LoadString("SelectedWeapon" + std::to_string(slot), "") == Weapon(2)->WeaponName, lands)
            << "slot " << slot;
    }
    // Queued in all three cases, even when both slots were full and the weapon landed nowhere.
    EXPECT_EQ(queuedPopups, std::vector<std::string>{"NewWeaponOpened;" + Weapon(2)->WeaponName + ";"});
    // The weapons-only offer is now owned: "Purchased", no price, no listener.
    EXPECT_FALSE(offer.priceBlock->activeSelf());
    EXPECT_EQ(offer.availability->text, "Purchased");
    // Fills the balance up again, so that the second try cannot fail for lack of money. An
    // unchanged 10 then shows that no purchase ran.
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 10));
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(Saved("SoftCurrency"), 10);
    EXPECT_EQ(offer.successes, 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, ShopSlotTest,
                         testing::Values(SlotCase{"SlotOneEmpty", 0, 1}, SlotCase{"SlotOneFull", 1, 2},
                                         SlotCase{"BothFull", 2, -1}),
                         [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

// The hero is selected at once, both in the loadout and under "SelectedHero", and there is no
// search for a free place as with weapons.
TEST_F(ShopItemTest, ABoughtHeroBecomesTheSavedSelection) {
    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", 7));
    Offer& offer = MakeOffer("Hero", [&](ShopItem& item) {
        item.SetPayType(CurrencyTypes::Hard);
        item.SetPriceAmount(7);
        item.SetHeroInfos({Hero(1)});
    });
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(Loadout().PlayerHeroInfo(), Hero(1));
    EXPECT_EQ(SaveStore::LoadString("SelectedHero", ""), Hero(1)->HeroName);
    EXPECT_EQ(queuedPopups, std::vector<std::string>{"NewHeroOpened;" + Hero(1)->HeroName + ";"});
}

// ---- one batch ----

// A crash at the first file write loses the whole purchase; one at the second write finds it already written
// whole. Either way the price and the grants agree on disk.
struct CrashCase {
    const char* name;
    // Counted from 1: the write with this number is the first to be refused.
    int crashAtWrite;
    bool written;
};

class ShopCrashTest : public ShopItemTest, public testing::WithParamInterface<CrashCase> {};

// Hard currency pays for soft currency and a weapon, so one purchase touches several saved keys.
// Written whole, it leaves 10 - 6 = 4 hard and 3 + 40 = 43 soft; refused, it leaves 10 and 3.
TEST_P(ShopCrashTest, APurchaseReachesTheDiskWholeOrNotAtAll) {
    const CrashCase& c = GetParam();
    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", 10));
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 3));
    Offer& offer = MakeOffer("Bundle", [&](ShopItem& item) {
        item.SetPayType(CurrencyTypes::Hard);
        item.SetPriceAmount(6);
        item._giveSoftCurrencyReward = true;
        item._softCurrencyRewardAmount = 40;
        item._giveWeaponReward = true;
        item._weaponInfos = {Weapon(2)};
    });
    int writes = 0;
    // Returning false refuses the write. With crashAtWrite 1 the first call gives 1 < 1 and is
    // refused; with 2 it gives 1 < 2 and passes. A purchase spread over two writes would therefore
    // fail the second case.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([&] { return ++writes < c.crashAtWrite; });
    ASSERT_TRUE(Buy(offer));
    // Taken out before anything else is saved: the hook holds a reference to the local counter,
    // and the retry below has to be able to write.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    EXPECT_EQ(offer.successes, c.written ? 1 : 0);
    EXPECT_EQ(offer.failures, c.written ? 0 : 1);
    EXPECT_EQ(Loadout().GetWeaponInfo(1) == Weapon(2), c.written) << "the loadout follows only a written purchase";
    EXPECT_EQ(queuedPopups.size(), c.written ? 1u : 0u);
    // Memory too: a refused purchase left in memory would be written by the next save of anything.
    EXPECT_EQ(Saved("HardCurrency"), c.written ? 4 : 10);
    EXPECT_EQ(Helpers::IsWeaponOpened(*Weapon(2)), c.written);
    // Replaces the values in memory with those in the file, so the same checks now speak for the
    // disk.
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(Saved("HardCurrency"), c.written ? 4 : 10);
    EXPECT_EQ(Saved("SoftCurrency"), c.written ? 43 : 3);
    EXPECT_EQ(Helpers::IsWeaponOpened(*Weapon(2)), c.written);
    // The retry below is only for the refused purchase. After a written one the balance of 4 would
    // not cover the price of 6.
    if (c.written) return;

    ASSERT_TRUE(Buy(offer));  // the next try pays once and grants once
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(Saved("HardCurrency"), 4);
    EXPECT_EQ(Saved("SoftCurrency"), 43);
    EXPECT_TRUE(Helpers::IsWeaponOpened(*Weapon(2)));
    // The refused try was counted as a failure, so the retry is the first success.
    EXPECT_EQ(offer.successes, 1);
}

INSTANTIATE_TEST_SUITE_P(Crashes, ShopCrashTest,
                         testing::Values(CrashCase{"AtTheFirstWrite", 1, false}, CrashCase{"AtTheSecondWrite", 2, true}),
                         [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// With a price of 1 the first ad is also the last, so the grant, the stamp and the new count are
// all due in the refused purchase.
TEST_F(ShopItemTest, ACrashAtTheWriteOfTheLastAdOfACycleKeepsTheCycleOpen) {
    Offer& offer = MakeOffer("AdBundle", [](ShopItem& item) {
        item._payByAds = true;
        item._priceAmount = 1;
        item._adsItemId = "Last";
        item._timeToNextAdsShow = 30;
        item._giveHardCurrencyReward = true;
        item._hardCurrencyRewardAmount = 8;
    });
    // Set after MakeOffer, because building the offer has to save the starting count of 1. From
    // here on each write is refused.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    ASSERT_TRUE(Buy(offer));
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(Saved("HardCurrency"), -1);
    // No stamp means that no cool-down has begun, and with the count still at 1 the player can
    // earn the reward with another ad.
    EXPECT_EQ(Saved("Last_LastTimeWatch"), -1);
    EXPECT_EQ(Saved("Last_WatchCount"), 1);
    EXPECT_EQ(offer.successes, 0);
    EXPECT_EQ(offer.failures, 1);
}

// ---- the grant finishes without the HUD ----

TEST_F(ShopItemTest, AGrantWithoutTheCurrencyPlatesStillCompletesAndPlaysItsBursts) {
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 5));
    auto* hardBurst = SceneObject::Create("HardBurst")->AddComponent<Platform::ParticleSystem>();
    auto* softBurst = SceneObject::Create("SoftBurst")->AddComponent<Platform::ParticleSystem>();
    Offer& offer = MakeOffer("Everything", [&](ShopItem& item) {
        item.SetPayType(CurrencyTypes::Soft);
        item.SetPriceAmount(5);
        item._giveHardCurrencyReward = true;
        item._hardCurrencyRewardAmount = 2;
        item._giveSoftCurrencyReward = true;
        item._softCurrencyRewardAmount = 3;
        item._hardCurrencyRewardParticles = hardBurst;
        item._softCurrencyRewardParticles = softBurst;
        item.SetHeroInfos({Hero(2)});
    });
    // Taken after the offer is built, so plays from the set-up do not count. Each burst must then
    // play exactly once more.
    const int hardPlays = hardBurst->playCalls();
    const int softPlays = softBurst->playCalls();
    ASSERT_TRUE(Buy(offer));
    EXPECT_EQ(offer.successes, 1);
    EXPECT_EQ(Saved("HardCurrency"), 2);
    // The price takes 5 from 5 and the reward adds 3, so payment and grant in the same currency
    // both count.
    EXPECT_EQ(Saved("SoftCurrency"), 3);
    EXPECT_TRUE(Helpers::IsHeroOpened(*Hero(2)));
    EXPECT_EQ(hardBurst->playCalls(), hardPlays + 1);
    EXPECT_EQ(softBurst->playCalls(), softPlays + 1);
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
}  // namespace Korvane::Testing
