/*
 * Checks the HUD components from outside: the tests wire one to real widgets, then raise a bus
 * message or change a saved value, and read the texts, sliders, colours and active flags that
 * follow. Plain changes show as soon as Raise returns, whereas reloads and animated counts need
 * Step, and components that draw at start need one frame after they are wired. Steps of 1/64 s are
 * used for timing because they add up exactly in floating point. The shop opener works the other
 * way round: it is called directly and its bus messages are recorded.
 */
#include <string>

#include "platform/assets/sprite.h"
#include "platform/save/save_store.h"
#include "tests/ui/hud/hud_fixture.h"
#include "toolkit/data_assets/shared_enums.h"
#include "ui/hud/boss_state_attributes_listener.h"
#include "ui/hud/currencies_ui_listener.h"
#include "ui/hud/currencies_values_updater.h"
#include "ui/hud/experience_ui_listener.h"
#include "ui/hud/player_ability_ui_listener.h"
#include "ui/hud/player_state_attributes_listener.h"
#include "ui/hud/shooting_control_listener.h"
#include "ui/hud/shop_currency_opener.h"

namespace Korvane::Testing {
namespace {

using Platform::Color;
using Platform::SaveStore;
using Platform::SceneObject;
using Platform::Slider;
using Platform::Text;
using namespace Scripts::UI;

// The shield slider and text hang under the plate, so switching the plate off hides them while
// they keep their last content.
class PlayerBarsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The listener is added before its references are filled, so nothing may be raised until
        // SetUp has finished.
        bars = SceneObject::Create("PlayerBars")->AddComponent<PlayerStateAttributesListener>();
        bars->_healthSlider = Add<Slider>("Health");
        bars->_healthText = Add<Text>("HealthText");
        shieldPlate = Widget("ShieldPlate");
        bars->_shieldPlateSceneObject = shieldPlate;
        bars->_shieldSlider = Add<Slider>("Shield", shieldPlate);
        bars->_shieldText = Add<Text>("ShieldText", shieldPlate);
    }
    PlayerStateAttributesListener* bars = nullptr;
    SceneObject* shieldPlate = nullptr;
};

TEST_F(PlayerBarsTest, HealthRoundsUpAndShieldZeroHidesOnlyThePlate) {
    // 37.2 goes up to 38 on both the slider and the text; ordinary rounding would give 37. The
    // slider's maximum comes from the second value.
    EventController::Raise<EventMessage::SetPlayerHealthAttribute>(37.2f, 100.f);
    EXPECT_FLOAT_EQ(bars->_healthSlider.Get()->maxValue(), 100.f);
    EXPECT_FLOAT_EQ(bars->_healthSlider.Get()->value(), 38.f);
    EXPECT_EQ(bars->_healthText.Get()->text, "38/100 HP");

    EventController::Raise<EventMessage::SetPlayerShieldAttribute>(7.5f, 20.f);
    EXPECT_TRUE(shieldPlate->activeSelf());
    EXPECT_EQ(bars->_shieldText.Get()->text, "8/20 SP");
    // Zero hides the plate and stops there, which is why the text keeps the value from the raise
    // before.
    EventController::Raise<EventMessage::SetPlayerShieldAttribute>(0.f, 20.f);
    EXPECT_FALSE(shieldPlate->activeSelf());
    EXPECT_EQ(bars->_shieldText.Get()->text, "8/20 SP") << "a zero shield changes nothing but the plate";
    // A value above zero has to bring the plate back and refresh both widgets, as the zero left
    // them stale.
    EventController::Raise<EventMessage::SetPlayerShieldAttribute>(5.f, 20.f);
    EXPECT_TRUE(shieldPlate->activeSelf());
    EXPECT_FLOAT_EQ(bars->_shieldSlider.Get()->value(), 5.f);
    EXPECT_EQ(bars->_shieldText.Get()->text, "5/20 SP");
}

TEST_F(PlayerBarsTest, ADisabledListenerHearsNothingUntilEnabledAgain) {
    bars->SetEnabled(false);
    EventController::Raise<EventMessage::SetPlayerHealthAttribute>(10.f, 100.f);
    // The text is still in its initial empty state, which shows that the raise was not handled at
    // all.
    EXPECT_EQ(bars->_healthText.Get()->text, "");
    bars->SetEnabled(true);
    EventController::Raise<EventMessage::SetPlayerHealthAttribute>(10.f, 100.f);
    EXPECT_EQ(bars->_healthText.Get()->text, "10/100 HP");
    // Destruction happens at once here, so the raise that follows would reach a dead listener if
    // it had stayed subscribed. The bars pointer must not be used after this line.
    Platform::Object::DestroyImmediate(&bars->sceneObject());
    EventController::Raise<EventMessage::SetPlayerHealthAttribute>(20.f, 100.f);  // no listener left behind
    EXPECT_EQ(log->CountErrors(), 0);
}

// The fixture leaves the shield text unset, so every shield raise also runs the path where an
// optional reference is empty.
class BossBlockTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The listener lives on its own object, outside the block it switches, so it keeps hearing
        // messages while the block is hidden.
        boss = SceneObject::Create("BossBars")->AddComponent<BossStateAttributesListener>();
        block = Widget("BossBlock");
        boss->_bossStatesSceneObject = block;
        boss->_bossName = Add<Text>("Name", block);
        boss->_attributeName = Add<Text>("Attribute", block);
        boss->_healthBarSceneObject = Widget("HealthBar", block);
        boss->_shieldBarSceneObject = Widget("ShieldBar", block);
        boss->_healthSlider = Add<Slider>("HealthSlider", boss->_healthBarSceneObject.Get());
        boss->_shieldSlider = Add<Slider>("ShieldSlider", boss->_shieldBarSceneObject.Get());
        boss->_healthText = Add<Text>("HealthText", block);
        // Hidden from the start, so that the first test can see the block being shown.
        block->SetActive(false);
    }
    BossStateAttributesListener* boss = nullptr;
    SceneObject* block = nullptr;
};

TEST_F(BossBlockTest, OneBarAtATimeAndZeroHealthHidesTheBlockUntilTheNextName) {
    EventController::Raise<EventMessage::SetBossName>(std::string("Warden"));
    EventController::Raise<EventMessage::SetBossAttributeName>(std::string("Shield"));
    EXPECT_TRUE(block->activeSelf());
    EXPECT_EQ(boss->_bossName.Get()->text, "Warden");
    EXPECT_EQ(boss->_attributeName.Get()->text, "Shield");

    // A shield message shows the shield bar and hides the health bar; a health message does the
    // reverse. The last message decides which bar is seen.
    EventController::Raise<EventMessage::SetBossAttributeShield>(30.f, 50.f);
    EXPECT_TRUE(boss->_shieldBarSceneObject.Get()->activeSelf());
    EXPECT_FALSE(boss->_healthBarSceneObject.Get()->activeSelf());
    EXPECT_FLOAT_EQ(boss->_shieldSlider.Get()->value(), 30.f);

    // 2.5 tells three things apart: the slider keeps the exact value, the text reads 2, and the
    // player's rule of rounding up would have given 3. With rounding to even, 3.5 would read 4.
    EventController::Raise<EventMessage::SetBossAttributeHealth>(2.5f, 10.f);
    EXPECT_FALSE(boss->_shieldBarSceneObject.Get()->activeSelf());
    EXPECT_TRUE(boss->_healthBarSceneObject.Get()->activeSelf());
    EXPECT_FLOAT_EQ(boss->_healthSlider.Get()->value(), 2.5f) << "the boss bar is not rounded";
    EXPECT_EQ(boss->_healthText.Get()->text, "2/10 HP") << "a half goes to the even neighbour";

    EventController::Raise<EventMessage::SetBossAttributeHealth>(0.f, 10.f);
    EXPECT_FALSE(block->activeSelf());
    // The same name is sent again on purpose: the block must come back even though the text does
    // not change.
    EventController::Raise<EventMessage::SetBossName>(std::string("Warden"));
    EXPECT_TRUE(block->activeSelf());
    EXPECT_EQ(log->CountErrors(), 0) << "an absent shield text is allowed";
}

class AbilityButtonsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        abilities = SceneObject::Create("Abilities")->AddComponent<PlayerAbilityUIListener>();
        // The three lists run in parallel, with the slot number as the index into each, so they
        // must have the same length and order.
        for (int i = 0; i < 3; ++i) {
            auto* button = Add<Platform::Button>("Ability" + std::to_string(i));
            // Starting inactive makes an active button proof that its slot was set.
            button->sceneObject().SetActive(false);
            abilities->_abilitySceneObjects.emplace_back(button);
            abilities->_abilityPlates.emplace_back(Add<Platform::Image>("Plate" + std::to_string(i)));
            abilities->_abilityImages.emplace_back(Add<Platform::Image>("Icon" + std::to_string(i)));
        }
        auto sprite = std::make_unique<Platform::Sprite>();
        // The engine owns the sprite from here on; the fixture keeps just a plain pointer for
        // comparing.
        icon = &engine().Own(std::move(sprite));
    }
    // The index is not checked, so only slots 0 to 2 may be asked for, here and in Plate.
    Platform::Button* Button(int i) const { return abilities->_abilitySceneObjects[static_cast<std::size_t>(i)].Get(); }
    Platform::Image* Plate(int i) const { return abilities->_abilityPlates[static_cast<std::size_t>(i)].Get(); }
    PlayerAbilityUIListener* abilities = nullptr;
    Platform::Sprite* icon = nullptr;
};

TEST_F(AbilityButtonsTest, ASetSlotShowsItsButtonAndOnlySetSlotsAreSwitched) {
    const Color tint{0.2f, 0.4f, 0.6f, 1};
    // The middle slot is used, so a mistake of one in either direction would touch a neighbour.
    EventController::Raise<EventMessage::SetAbilityUI>(1, icon, tint);
    EXPECT_TRUE(Button(1)->sceneObject().activeSelf());
    EXPECT_FALSE(Button(0)->sceneObject().activeSelf());
    const Platform::Image* image = abilities->_abilityImages[1].Get();
    EXPECT_EQ(image->sprite.Get(), icon);
    EXPECT_EQ(image->color, tint);

    // Switching changes whether a button can be pressed and is limited to the slots set so far,
    // here slot 1 alone.
    EventController::Raise<EventMessage::SwitchAbilities>(false);
    EXPECT_FALSE(Button(1)->interactable);
    EXPECT_TRUE(Button(0)->interactable) << "a slot never set is left alone";
    EventController::Raise<EventMessage::SwitchAbilities>(true);
    EXPECT_TRUE(Button(1)->interactable);
}

TEST_F(AbilityButtonsTest, AReloadFillsThePlateOnGameTime) {
    // The plate empties at once, before any frame runs. Slot 2 was never set, so a reload does not
    // depend on that.
    EventController::Raise<EventMessage::ReloadAbility>(2, 1.f);
    EXPECT_FLOAT_EQ(Plate(2)->fillAmount, 0.f);
    // 32 steps of 1/64 s are half of the one-second reload. The tolerance of 0.05 allows for about
    // three frames.
    Step(32, 1.f / 64);
    EXPECT_NEAR(Plate(2)->fillAmount, 0.5f, 0.05f) << "linear";
    Platform::Time::SetTimeScale(0);
    // This is a full second of frames, enough to finish the reload if it ran on real time.
    Step(64, 1.f / 64);
    EXPECT_NEAR(Plate(2)->fillAmount, 0.5f, 0.05f) << "stopped game time stops the reload";
    Platform::Time::SetTimeScale(1);
    // 40 steps give 0.625 s, more than the half second left, so the fill must end at exactly 1.
    Step(40, 1.f / 64);
    EXPECT_FLOAT_EQ(Plate(2)->fillAmount, 1.f);
}

TEST_F(AbilityButtonsTest, ASlotOutsideTheHudIsLoggedAndChangesNothing) {
    // -1 is just below the range, 3 is the first index past the end and 40 is far outside.
    for (const int slot : {-1, 3, 40}) {
        log->Clear();
        EventController::Raise<EventMessage::SetAbilityUI>(slot, icon, Color::White());
        EventController::Raise<EventMessage::ReloadAbility>(slot, 1.f);
        // One error is expected from each of the two raises; clearing the log first keeps the
        // slots from adding up.
        EXPECT_EQ(log->CountErrors(), 2) << slot;
        EXPECT_TRUE(abilities->ActiveAbilities().empty()) << slot;
    }
    // A wrong slot must not have been remembered, or this switch would act on it. The plates still
    // at full show that no reload began either.
    EventController::Raise<EventMessage::SwitchAbilities>(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Button(i)->sceneObject().activeSelf());
        EXPECT_FLOAT_EQ(Plate(i)->fillAmount, 1.f);
    }
}

// One row of the table below: the saved state that goes in, and the texts and visibility that must
// come out.
struct ExperienceCase {
    const char* name;
    int savedLevel;  // 0: not saved
    int savedPoints;
    bool emptyTable;
    const char* expectedPoints;
    const char* expectedLevel;
    bool barShown;
};

class ExperienceBarTest : public HudTest, public testing::WithParamInterface<ExperienceCase> {};

TEST_P(ExperienceBarTest, DrawsTheSavedLevelWithinTheTable) {
    const ExperienceCase& c = GetParam();
    MountLevels(c.emptyTable ? nlohmann::json::array() : LevelRows());
    // For 0 the key is not written at all, so the listener has to fall back on its default, which
    // the first case expects to be level 1.
    if (c.savedLevel != 0) {
        ASSERT_TRUE(SaveStore::SaveInt("PlayerLevel", c.savedLevel));
    }
    ASSERT_TRUE(SaveStore::SaveInt("ExpPoints", c.savedPoints));
    // Saved values are in place before the listener exists, and its widgets are wired before the
    // first frame, since that frame reads both.
    auto* bar = SceneObject::Create("Experience")->AddComponent<ExperienceUIListener>();
    bar->_levelText = Add<Text>("Level");
    bar->_pointsText = Add<Text>("Points");
    bar->_slider = Add<Slider>("Bar");
    Step(1);  // the first frame draws the bar
    EXPECT_EQ(bar->_slider.Get()->sceneObject().activeSelf(), c.barShown);
    EXPECT_EQ(bar->_pointsText.Get()->text, c.expectedPoints);
    EXPECT_EQ(bar->_levelText.Get()->text, c.expectedLevel);
    // An empty table is reported once; levels outside a filled table are not errors.
    EXPECT_EQ(log->CountErrors(), c.emptyTable ? 1 : 0);
}

// Points are shown within the level, by subtracting the previous row's total. Level 2 with 130
// points gives 130 - 100 = 30 of 250 - 100 = 150. Level 9 uses the last row: 500 - 250 = 250,
// capped at 450 - 250 = 200. Level -4 uses the first row. The level text shows the saved number in
// both cases, not the row used.
INSTANTIATE_TEST_SUITE_P(
    Levels, ExperienceBarTest,
    testing::Values(ExperienceCase{"FirstLevel", 0, 40, false, "40/100", "1", true},
                    ExperienceCase{"SecondLevel", 2, 130, false, "30/150", "2", true},
                    ExperienceCase{"LastLevel", 3, 300, false, "50/200", "3", true},
                    ExperienceCase{"LevelBeyondTheTable", 9, 500, false, "200/200", "9", true},
                    ExperienceCase{"LevelBelowOne", -4, 40, false, "40/100", "-4", true},
                    ExperienceCase{"EmptyTable", 2, 130, true, "", "", false}),
    [](const testing::TestParamInfo<ExperienceCase>& info) { return std::string(info.param.name); });

TEST_F(HudTest, TheExperienceBarRedrawsWhenAskedAndIgnoresAddedPoints) {
    MountLevels(LevelRows());
    // The level text is left unset, so the bar must also draw without it.
    auto* bar = SceneObject::Create("Experience")->AddComponent<ExperienceUIListener>();
    bar->_pointsText = Add<Text>("Points");
    bar->_slider = Add<Slider>("Bar");
    Step(1);
    EXPECT_EQ(bar->_pointsText.Get()->text, "0/100");
    // The save already holds 60 when the points are added, so a redraw on that message would show;
    // the text staying at 0/100 proves there was none. The update message carries no value and
    // makes the bar read the save again.
    ASSERT_TRUE(SaveStore::SaveInt("ExpPoints", 60));
    EventController::Raise<EventMessage::AddExperiencePoints>(60);
    EXPECT_EQ(bar->_pointsText.Get()->text, "0/100");
    EventController::Raise<EventMessage::UpdateExperiencePoints>();
    EXPECT_EQ(bar->_pointsText.Get()->text, "60/100");
    EXPECT_EQ(bar->CurrentLevelExpPoints(), 60);
}

class CurrencyCountersTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        counters = SceneObject::Create("Currencies")->AddComponent<CurrenciesUIListener>();
        counters->_softCurrencyText = Add<Text>("Soft");
        counters->_hardCurrencyText = Add<Text>("Hard");
    }
    // Returns the live text by reference, so it shows the current content at each call.
    const std::string& Soft() const { return counters->_softCurrencyText.Get()->text; }
    CurrenciesUIListener* counters = nullptr;
};

TEST_F(CurrencyCountersTest, AnAnimatedSetCountsOnRealTimeAndTintsByDirection) {
    // Without animation the amount is there at once, with no frame in between, and the thousands
    // are separated by a comma.
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(1000, false);
    EXPECT_EQ(Soft(), "1,000");
    // Game time stands still for the rest of the test, so whatever moves below moves on real time.
    Platform::Time::SetTimeScale(0);
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(1200, true);
    Step(16, 1.f / 64);  // a quarter of the count
    EXPECT_GT(counters->SoftCurrencyAmount(), 1000);
    EXPECT_LT(counters->SoftCurrencyAmount(), 1200);
    // White has equal channels, so comparing green with red is enough to see a tint without fixing
    // its exact shade or strength.
    const Color mid = counters->_softCurrencyText.Get()->color;
    EXPECT_GT(mid.g, mid.r) << "a rise tints green";
    // Together with the 16 steps before, this is 36/64 s, or 0.5625 s, by which time the count has
    // to have arrived.
    Step(20, 1.f / 64);
    EXPECT_EQ(Soft(), "1,200") << "the count runs while game time stands still";
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(800, true);
    Step(16, 1.f / 64);
    const Color down = counters->_softCurrencyText.Get()->color;
    EXPECT_GT(down.r, down.g) << "a fall tints red";
    // One more second lets the tint and the scale settle as well, which the next checks need.
    Step(64, 1.f / 64);
    EXPECT_EQ(Soft(), "800");
    EXPECT_EQ(counters->_softCurrencyText.Get()->color, Color::White()) << "the tint comes back";
    EXPECT_FLOAT_EQ(counters->_softCurrencyText.Get()->transform().localScale().x, 1.f);
}

TEST_F(CurrencyCountersTest, ASecondSetCompletesTheRunningCountFirst) {
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(100, false);
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(200, true);
    Step(8, 1.f / 64);
    // The count must still be running here, otherwise the check for the jump to 200 would prove
    // nothing.
    ASSERT_LT(counters->SoftCurrencyAmount(), 200);
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(300, true);
    // Read before any frame runs: the new set itself finishes the old count, and the next one
    // starts from 200, not from the amount shown midway.
    EXPECT_EQ(counters->SoftCurrencyAmount(), 200) << "the running count jumped to its target";
    Step(1, 1.f / 64);
    EXPECT_GT(counters->SoftCurrencyAmount(), 200);
    Step(70, 1.f / 64);  // past the punch's two half-second loops
    EXPECT_EQ(Soft(), "300");
    // Two animations have touched the scale, one of them cut short, and it must still end at 1.
    EXPECT_FLOAT_EQ(counters->_softCurrencyText.Get()->transform().localScale().x, 1.f);
}

TEST_F(CurrencyCountersTest, AddsChangeTheShownAmountOnlyAndNoHardTextMeansNoHardChange) {
    // The saved and shown amounts start equal, so after the add the 55 on screen and the 50 in the
    // save show that only one of them moved.
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 50));
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(50, false);
    EventController::Raise<EventMessage::AddSoftCurrencyUI>(5);
    EXPECT_EQ(Soft(), "55");
    EXPECT_EQ(SaveStore::LoadInt("SoftCurrency", 0), 50) << "an add is shown, not saved";
    EventController::Raise<EventMessage::AddHardCurrencyUI>(3);
    EXPECT_EQ(counters->_hardCurrencyText.Get()->text, "3");

    // With the text reference empty, neither an add nor a set may change the hard amount, and
    // neither counts as an error.
    counters->_hardCurrencyText = {};
    EventController::Raise<EventMessage::AddHardCurrencyUI>(3);
    EventController::Raise<EventMessage::SetHardCurrencyUI>(90, true);
    EXPECT_EQ(counters->HardCurrencyAmount(), 3);
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(CurrencyCountersTest, TheSavedAmountsLoadAtStartAndTheUpdaterResendsThem) {
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 12500));
    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", 7));
    // The flag has to be set before the first frame, as that is when the saved amounts are loaded.
    counters->_loadCurrencyDataOnStart = true;
    Step(1);
    EXPECT_EQ(Soft(), "12,500");
    EXPECT_EQ(counters->_hardCurrencyText.Get()->text, "7");

    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", 9));
    // The updater is given no reference to the counters, so the new value can reach them only over
    // the bus.
    auto* updater = SceneObject::Create("Updater")->AddComponent<CurrenciesValuesUpdater>();
    updater->UpdateHardCurrency();
    // 40 steps are 0.625 s, long enough for an animated count to finish.
    Step(40, 1.f / 64);
    EXPECT_EQ(counters->_hardCurrencyText.Get()->text, "9");
}

TEST_F(HudTest, TheShootingMarkerFollowsTheSavedControl) {
    auto* marker = SceneObject::Create("Shooting")->AddComponent<ShootingControlListener>();
    marker->_autoShootingSceneObject = Widget("Auto");
    marker->_stickShootingSceneObject = Widget("Stick");
    // Nothing is saved yet, so the first frame shows the default, which is automatic shooting.
    Step(1);
    EXPECT_TRUE(marker->_autoShootingSceneObject.Get()->activeSelf());
    EXPECT_FALSE(marker->_stickShootingSceneObject.Get()->activeSelf());
    // The message carries no value and the marker reads the save when it arrives, so the save has
    // to come first.
    ASSERT_TRUE(SaveStore::SaveBool("IsStickShootingControl", true));
    EventController::Raise<EventMessage::ChangeShootingControl>();
    EXPECT_FALSE(marker->_autoShootingSceneObject.Get()->activeSelf());
    EXPECT_TRUE(marker->_stickShootingSceneObject.Get()->activeSelf());
}

TEST_F(HudTest, ACurrencyPlateAsksThePopupServiceForItsShopTab) {
    using PopupNames = Scripts::HelpfulScripts::DataAssets::PopupNames;
    std::vector<std::pair<PopupNames, int>> asked;
    EventController::AddListener(
        EventMessage::ShowPopupByEnum,
        std::function<void(PopupNames, Scripts::HelpfulScripts::EventSystem::PopupArgs)>(
            [&asked](PopupNames name, Scripts::HelpfulScripts::EventSystem::PopupArgs args) {
                // -1 stands for a wrong number of arguments, so such a request fails the
                // comparison below instead of reading past the end.
                asked.emplace_back(name, args.size() == 1 ? std::get<std::int32_t>(args[0]) : -1);
            }));
    auto* opener = SceneObject::Create("Opener")->AddComponent<ShopCurrencyOpener>();
    opener->OpenSoftCurrencyShop();
    opener->OpenHardCurrencyShop();
    ASSERT_EQ(asked.size(), 2u);
    // Soft currency opens the shop popup with argument 2 and hard currency with 3, in the order of
    // the calls.
    EXPECT_EQ(asked[0], std::make_pair(PopupNames::ShopPopup, 2));
    EXPECT_EQ(asked[1], std::make_pair(PopupNames::ShopPopup, 3));
}

}  // namespace
}  // namespace Korvane::Testing
