/*
 * Drives the level-completed and level-failed popups by raised events, stepped frames and clicks
 * on scene paths, then checks the save, the raised events, the visible texts and the error log. A
 * typical test boots, saves the totals, raises the show event, steps until the button it needs has
 * come and clicks it. The save goes before the show because the popup is handed only the gains of
 * the level, not the sums. One fixture per popup holds the helpers that open it, and the
 * parameterised fixtures derived from them run tables of cases.
 */
#include <ostream>
#include <string>
#include <vector>

#include "game_data/asset_container.h"
#include "platform/save/save_store.h"
#include "platform/tween/tween.h"
#include "services/analytics/analytics.h"
#include "tests/ui/results/results_fixture.h"
#include "ui/popups/on_level_completed_main_animations_end.h"

namespace Korvane::Testing {
namespace {

using Platform::SaveStore;
using Platform::UiHarness;
using Scripts::UI::LevelCompletedPopup;
using Scripts::UI::LevelFailedPopup;
using Scripts::UI::NewLevelPopup;
using Scripts::UI::ShopItem;
using PopupNames = Scripts::HelpfulScripts::DataAssets::PopupNames;

// The same full path serves Visible, Find and Click, so renaming an object in a popup's hierarchy
// makes the lookups here miss.
constexpr const char* kContinue = "Canvas/LevelCompletedPopup/Panel/ContinueButton";
constexpr const char* kClaim = "Canvas/LevelCompletedPopup/Panel/ClaimX2Button";
constexpr const char* kNewLevelClose = "Canvas/NewLevelPopup/Panel/CloseButton";

class LevelCompletedTest : public ResultsTest {
protected:
    // Shows the popup as the level flow does: game time stopped, the save already holding the new totals.
    LevelCompletedPopup* ShowCompleted(int soft, int hard, int exp) {
        // At scale 0 whatever runs on game time stands still, so the counts and the continue
        // button arrive only if the popup animates on real time.
        Platform::Time::SetTimeScale(0);
        // The popup takes its arguments by position: soft currency, hard currency, experience.
        EventController::Raise<EventMessage::ShowPopupByEnum>(
            PopupNames::LevelCompletedPopup,
            PopupArgs{std::int32_t{soft}, std::int32_t{hard}, std::int32_t{exp}});
        engine().RunUntil(
            [&] { return Opened<LevelCompletedPopup>(PopupNames::LevelCompletedPopup) != nullptr; }, 10);
        // Null when the popup did not open within the limit, so a caller that uses the pointer has
        // to check it first.
        return Opened<LevelCompletedPopup>(PopupNames::LevelCompletedPopup);
    }

    // Plays the counts to the continue button, closing each new-level popup through its button once it has
    // grown in; returns the levels they announced.
    std::vector<int> RunToContinue() {
        std::vector<int> announced;
        // The frame cap turns a count that never finishes into a failed expectation below instead
        // of an endless loop.
        for (int frame = 0; frame < 4000 && !Visible(kContinue); ++frame) {
            Step(1);
            const NewLevelPopup* level = Opened<NewLevelPopup>(PopupNames::NewLevelPopup);
            // A closing popup is still found for some frames; without the IsClosing check its
            // level would be announced twice. The visibility check holds the click back until the
            // popup can be seen.
            if (level == nullptr || level->IsClosing() || !Visible("Canvas/NewLevelPopup")) continue;
            announced.push_back(level->PlayerLevelModel().LevelNum);
            // EXPECT is needed here: the ASSERT macros leave with a plain return, which does not
            // compile in a function that returns a vector.
            EXPECT_TRUE(UiHarness::Click(kNewLevelClose));
        }
        // Steps past the frame in which the button appeared and then looks again, so both a count
        // that ran out of frames and a button that vanished fail here.
        Step(30);
        EXPECT_TRUE(Visible(kContinue));
        return announced;
    }

    // A missing object or text component gives "(none)", so a wrong path shows up as a readable
    // mismatch and not as a null dereference.
    static std::string TextAt(const std::string& path) {
        const Platform::SceneObject* object = UiHarness::Find(path);
        const Platform::Text* text = object != nullptr ? object->GetComponent<Platform::Text>() : nullptr;
        return text != nullptr ? text->text : "(none)";
    }
};

// ---- the experience count ----

struct ExpCase {
    const char* name;
    int before;  // saved experience before the level's reward
    int earned;
    // Levels expected in the order they are reached; empty when the bar stays within its level.
    std::vector<int> announced;
    int level;
    // Points inside the current level over the size of that level, not the total experience.
    std::string bar;
    // The reward as the popup prints it: the whole amount even when it runs past the top (200 +
    // 300 shows "+ 300"), but "+ 0" when the count already starts at the end.
    std::string counted;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the struct's
// namespace; with it a failure prints the case name and not raw bytes.
void PrintTo(const ExpCase& c, std::ostream* os) {
    *os << c.name;
}

class ExperienceCountTest : public LevelCompletedTest, public testing::WithParamInterface<ExpCase> {};

TEST_P(ExperienceCountTest, TheBarLevelsUpThroughTheTableAndEveryLevelReachedIsAnnounced) {
    const ExpCase& c = GetParam();
    Boot();
    // The save holds the sum after the reward while the popup gets only the earned part, so the
    // bar has to start at the difference: 300 saved and 250 earned start it at 50.
    ASSERT_TRUE(SaveStore::SaveInt("ExpPoints", c.before + c.earned));
    // Every level-up is asked for on the bus, where the trace and any listener see it.
    std::vector<int> raised;
    // The local vector hides the fixture's list of the same name, which ContinueTest reads. The
    // key is kept because it is what removes the listener again.
    const Platform::HandlerKey key = EventController::AddListener(
        EventMessage::ShowPopupByEnum, std::function<void(PopupNames, PopupArgs)>([&](PopupNames name, PopupArgs args) {
            if (name != PopupNames::NewLevelPopup || args.empty()) return;
            const auto* boxed = std::get_if<Platform::Boxed>(&args[0]);
            const auto* row = boxed != nullptr ? boxed->As<Scripts::Game::PlayerLevelsTableModel>() : nullptr;
            // A first argument that is not a boxed level row is recorded as -1, which matches no
            // case, so a wrong payload fails the comparison instead of passing unseen.
            raised.push_back(row != nullptr ? row->LevelNum : -1);
        }));
    LevelCompletedPopup* popup = ShowCompleted(0, 0, c.earned);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(RunToContinue(), c.announced);
    // The handler writes to a local vector by reference, so it must be off the bus before that
    // vector goes out of scope.
    EventController::RemoveListener(EventMessage::ShowPopupByEnum, key);
    // Two independent views must agree: the popups that were really opened and closed, and the
    // requests raised on the bus.
    EXPECT_EQ(raised, c.announced);
    EXPECT_EQ(popup->CurrentLevel(), c.level);
    EXPECT_EQ(TextAt("Canvas/LevelCompletedPopup/Panel/ExpBar/LevelNumber"), std::to_string(c.level));
    EXPECT_EQ(TextAt("Canvas/LevelCompletedPopup/Panel/ExpBar/SliderValue"), c.bar);
    EXPECT_EQ(TextAt("Canvas/LevelCompletedPopup/Panel/ExpPointsRow/Amount"), c.counted);
    // The level-up punch runs on real time: with game time stopped, none is left hanging.
    const Platform::SceneObject* levelText =
        UiHarness::Find("Canvas/LevelCompletedPopup/Panel/ExpBar/LevelNumber");
    ASSERT_NE(levelText, nullptr);
    // The tween is looked up by the instance ID of the text component, not that of its scene
    // object; another ID would find nothing and the check would pass for no reason.
    EXPECT_FALSE(Platform::Tw::IsTweening(
        Platform::TweenId{levelText->GetComponent<Platform::Text>()->GetInstanceID()}));
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
}

// The cases fix the level sizes. A total of 300 ends at 50/200 on level 3, so that level starts at
// 250 and the table ends at 450. From 50 to 300 the bar passes 100 and 250 and announces 2 and 3;
// from 200 it is already on level 2 and announces only 3. A total of 500 stays at 200/200.
INSTANTIATE_TEST_SUITE_P(
    Levels, ExperienceCountTest,
    testing::Values(ExpCase{"WithinLevelOne", 0, 50, {}, 1, "50/100", "+ 50"},
                    ExpCase{"AcrossTwoLevelsIntoTheTop", 50, 250, {2, 3}, 3, "50/200", "+ 250"},
                    ExpCase{"PastTheTopStopsThere", 200, 300, {3}, 3, "200/200", "+ 300"},
                    ExpCase{"AlreadyAtTheEndOfTheTable", 450, 40, {}, 3, "200/200", "+ 0"}),
    [](const testing::TestParamInfo<ExpCase>& info) { return std::string(info.param.name); });

// Swaps the new-level popup for a template that cannot open. The count must not wait for a popup
// that never comes: it still reaches level 3 and the continue button, and only the log tells of
// the failed show.
TEST_F(LevelCompletedTest, ALevelUpWhosePopupCannotBeShownLetsTheCountGoOn) {
    // A template without a popup on it: the service logs the failed show.
    Write(
        "templates/popups/Bare.template.json",
        R"({"$id": "templates/popups/Bare", "$type": "Template", "name": "Bare", "root": {"name": "Bare"}})");
    // Both files are written before Boot, so that the game starts with the replaced popup asset.
    Write("data/popups/NewLevelPopup.asset.json", R"({"$id": "data/popups/NewLevelPopup", "$type": "Popup",
        "name": "NewLevelPopup", "fields": {"_popupAsset": {"$ref": "templates/popups/Bare"}}})");
    Boot();
    ASSERT_TRUE(SaveStore::SaveInt("ExpPoints", 300));
    LevelCompletedPopup* popup = ShowCompleted(0, 0, 300);
    ASSERT_NE(popup, nullptr);
    // 300 points from zero pass two level-ups, yet no popup opens, so the helper has nothing to
    // collect.
    EXPECT_TRUE(RunToContinue().empty());
    EXPECT_EQ(popup->CurrentLevel(), 3);
    EXPECT_TRUE(log->Contains("[PopupUIManager]: The popup template has no PopupUI | name = NewLevelPopup"));
}

// ---- claim x2 ----

TEST_F(LevelCompletedTest, ClaimX2DoublesTheSoftRewardOnceWhateverFurtherAdsTheOfferAnswers) {
    // The saved 100 already holds the level's 40, so doubling adds 40 once more: 140 in the save
    // and "+ 80" on the row. The hard currency stays at 5 although 2 were earned, because the
    // offer doubles only the soft reward.
    Boot();
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 100));  // the level's 40 included
    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", 5));
    ShowCompleted(40, 2, 0);
    RunToContinue();
    EXPECT_EQ(CountRaised("SetSoftCurrencyUI 100 true"), 1);  // the count's end
    Platform::SceneObject* claim = UiHarness::Find(kClaim);
    ASSERT_NE(claim, nullptr);
    ShopItem* offer = claim->GetComponent<ShopItem>();
    ASSERT_NE(offer, nullptr);

    ASSERT_TRUE(UiHarness::Click(kClaim));
    // The reward arrives when the advertisement ends, not with the click, so the test waits for
    // the offer and then gives the count time to finish.
    engine().RunUntil([&] { return !offer->IsWaitingForAd(); }, 60);
    Step(90);
    EXPECT_EQ(SaveStore::LoadInt("SoftCurrency", 0), 140);
    EXPECT_EQ(SaveStore::LoadInt("HardCurrency", 0), 5);
    EXPECT_EQ(CountRaised("SetSoftCurrencyUI 140 true"), 1);
    EXPECT_EQ(TextAt("Canvas/LevelCompletedPopup/Panel/SoftCurrencyRow/Amount"), "+ 80");
    EXPECT_FALSE(claim->activeSelf());

    // The offer has no saved counter: every further advertisement answers it with a success.
    offer->OnRewardedAdEnd(true);
    Step(10);
    EXPECT_EQ(SaveStore::LoadInt("SoftCurrency", 0), 140);
    // 180 would be a second payment of 40 on top of 140.
    EXPECT_EQ(CountRaised("SetSoftCurrencyUI 180 true"), 0);
}

// A claim whose write the disk refused dropped the doubled amount from memory too, and the next save wrote
// the old sum. The claim stands as shown, a second answer pays nothing, and the next write carries it.
TEST_F(LevelCompletedTest, AClaimX2WhoseWriteFailsKeepsTheDoubledRewardForTheNextWrite) {
    Boot();
    ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", 100));
    ShowCompleted(40, 0, 0);
    RunToContinue();
    Platform::SceneObject* claim = UiHarness::Find(kClaim);
    ASSERT_NE(claim, nullptr);
    ShopItem* offer = claim->GetComponent<ShopItem>();
    ASSERT_NE(offer, nullptr);

    // Returning false from the hook makes the store give up before the rename, so the new save
    // file never replaces the old one.
    engine().Subsystem<Platform::SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    ASSERT_TRUE(UiHarness::Click(kClaim));
    engine().RunUntil([&] { return !offer->IsWaitingForAd(); }, 60);
    Step(90);
    offer->OnRewardedAdEnd(true);
    Step(10);
    // This reads the value held in memory: the failed write must not take the claim back.
    EXPECT_EQ(SaveStore::LoadInt("SoftCurrency", 0), 140);
    EXPECT_EQ(CountRaised("SetSoftCurrencyUI 140 true"), 1);
    EXPECT_EQ(CountRaised("SetSoftCurrencyUI 180 true"), 0);
    EXPECT_FALSE(claim->activeSelf());

    engine().Subsystem<Platform::SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    // An unrelated key is enough to trigger the next write, which has to carry the doubled sum
    // along. The reload drops the memory copy, so the last check sees only what reached the disk.
    ASSERT_TRUE(SaveStore::SaveInt("Later", 1));
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::LoadInt("SoftCurrency", 0), 140);
}

// ---- continue ----

struct ContinueCase {
    const char* name;
    // The value -2 leaves the key out of the save altogether, which is a different case from any
    // stored ID.
    int lastOpened;  // -2: never saved
    std::string scene;
    int startedMission;  // -1: none
};
void PrintTo(const ContinueCase& c, std::ostream* os) {
    *os << c.name;
}

class ContinueTest : public LevelCompletedTest, public testing::WithParamInterface<ContinueCase> {};

// The next mission is the last opened ID plus one: 0 saved starts 1, nothing saved starts 0, and
// 2, the last one, leaves no mission and loads the map.
TEST_P(ContinueTest, ContinueStartsTheMissionAfterTheFurthestOpenedOrTheMapAfterTheLastAndActsOnce) {
    const ContinueCase& c = GetParam();
    Boot();
    if (c.lastOpened != -2) {
        ASSERT_TRUE(SaveStore::SaveInt("LastOpenedLevelID", c.lastOpened));
    }
    ShowCompleted(0, 0, 0);
    RunToContinue();
    ASSERT_TRUE(UiHarness::Click(kContinue));
    EXPECT_FALSE(UiHarness::Click(kContinue));  // the second tap finds the button locked
    Step(2);
    EXPECT_EQ(CountRaised("LoadScene " + c.scene), 1);
    // The total is checked besides the matching entry, so a second load of some other scene would
    // fail too.
    EXPECT_EQ(static_cast<int>(raised.size()), 1) << testing::PrintToString(raised);
    const auto* current = container->MissionInfos()->CurrentMissionInfo();
    EXPECT_EQ(current != nullptr ? current->LevelID : -1, c.startedMission);
}

INSTANTIATE_TEST_SUITE_P(Missions, ContinueTest,
                         testing::Values(ContinueCase{"NothingSavedStartsTheFirst", -2, "Game", 0},
                                         ContinueCase{"AfterTheFirst", 0, "Game", 1},
                                         ContinueCase{"AfterTheSecond", 1, "Game", 2},
                                         ContinueCase{"AfterTheLastLoadsTheMap", 2, "MapScene", -1}),
                         [](const testing::TestParamInfo<ContinueCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the end checks ----

struct EndCheckCase {
    const char* name;
    // The level-completed popup doubles as the mark for "none", since each case opens it later
    // anyway.
    PopupNames openBefore;  // LevelCompletedPopup: none
    bool tutorialDone;
    bool newItems;
    bool rewardDue;
    // The saved flag after the checks. It can turn true without the tutorial being shown, as when
    // the shop is already open.
    bool tutorialDoneAfter;
    bool tutorialShown;
    bool dailyShown;
};
void PrintTo(const EndCheckCase& c, std::ostream* os) {
    *os << c.name;
}

class EndCheckTest : public LevelCompletedTest, public testing::WithParamInterface<EndCheckCase> {
protected:
    // Must run instead of a plain Boot, because the currency and the claim time have to be in the
    // save when the game starts. With 60 the weapon at 50 can be bought, with 10 it cannot. An
    // absent claim time means a reward is due. A failed ASSERT leaves only this helper, not the
    // calling test.
    void BootWithBadge(bool newItems, bool rewardDue) {
        // One weapon sold for 50 soft currency; the player can afford it when there are new items.
        nlohmann::json weapons = nlohmann::json::array({{{"ID", 0},
                                                         {"CurrencyTypeName", "Soft"},
                                                         {"CurrencyTypeID", 2},
                                                         {"PriceAmount", 50},
                                                         {"Name", "W"}}});
        ASSERT_TRUE(SaveStore::SaveInt("SoftCurrency", newItems ? 60 : 10));
        if (!rewardDue) {
            ASSERT_TRUE(SaveStore::SaveLong("DailyRewardsClaimTime", kNow - 100));
        }
        Boot(weapons);
    }
};

TEST_P(EndCheckTest, TheShopTutorialAndTheDailyRewardsAreCheckedWhenTheCountsEnd) {
    const EndCheckCase& c = GetParam();
    BootWithBadge(c.newItems, c.rewardDue);
    if (c.tutorialDone) {
        ASSERT_TRUE(SaveStore::SaveBool("IsShopTutorialCompleted", true));
    }
    // The other popup has to be open before the results appear, because the checks at the end of
    // the counts depend on what is open by then.
    if (c.openBefore != PopupNames::LevelCompletedPopup) {
        EventController::Raise<EventMessage::ShowPopupByEnum>(c.openBefore, PopupArgs{});
        Step(3);
        ASSERT_TRUE(manager->IsPopupOpened(c.openBefore));
    }
    ShowCompleted(0, 0, 0);
    RunToContinue();
    EXPECT_EQ(SaveStore::LoadBool("IsShopTutorialCompleted", false), c.tutorialDoneAfter);
    EXPECT_EQ(manager->IsPopupOpened(PopupNames::TutorialShopPopup), c.tutorialShown);
    // The daily rewards count as open either because the check opened them or because they were
    // there from the start.
    EXPECT_EQ(manager->IsPopupOpened(PopupNames::DailyRewardsPopup),
              c.dailyShown || c.openBefore == PopupNames::DailyRewardsPopup);
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
}

// Each row changes what decides the outcome: an open shop sets the flag silently, something
// affordable shows the tutorial and sets it, a set flag suppresses it, and a due reward opens the
// daily rewards.
INSTANTIATE_TEST_SUITE_P(
    Checks, EndCheckTest,
    testing::Values(EndCheckCase{"ShopOpenOnlyMarksTheTutorial", PopupNames::ShopPopup, false, true, false,
                                 true, false, false},
                    EndCheckCase{"NewItemsShowTheTutorialOnce", PopupNames::LevelCompletedPopup, false, true,
                                 false, true, true, false},
                    EndCheckCase{"TutorialAlreadySeen", PopupNames::LevelCompletedPopup, true, true, false,
                                 true, false, false},
                    EndCheckCase{"NothingNewToBuy", PopupNames::LevelCompletedPopup, false, false, false,
                                 false, false, false},
                    EndCheckCase{"DailyRewardsOpenLeaveTheTutorialFlagAlone", PopupNames::DailyRewardsPopup,
                                 false, false, true, false, false, false},
                    EndCheckCase{"ADueRewardOpensTheDailyRewards", PopupNames::LevelCompletedPopup, false,
                                 false, true, false, false, true}),
    [](const testing::TestParamInfo<EndCheckCase>& info) { return std::string(info.param.name); });

// This shares a parameterised fixture but is a plain TEST_F, so it has no parameter and must not
// call GetParam.
TEST_F(EndCheckTest, TheTutorialClosesInTheFirstFrameTheShopIsOpenEvenWhenItHasAlreadyGone) {
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed itself first" : "still open");
        SaveStore::DeleteKey("IsShopTutorialCompleted");
        EventController::Raise<EventMessage::ClosePopupByEnum>(PopupNames::ShopPopup);
        EventController::Raise<EventMessage::ClosePopupByEnum>(PopupNames::LevelCompletedPopup);
        Step(3);
        // Only the first pass boots; the second reuses the running game with its currency. So
        // false has to come first in the list, and the flag and popups are reset at the top of the
        // loop.
        if (!closedFirst) BootWithBadge(true, false);
        ShowCompleted(0, 0, 0);
        RunToContinue();
        ASSERT_TRUE(manager->IsPopupOpened(PopupNames::TutorialShopPopup));
        if (closedFirst)
            EventController::Raise<EventMessage::ClosePopupByEnum>(PopupNames::TutorialShopPopup);
        Step(3);
        EventController::Raise<EventMessage::ShowPopupByEnumInstantly>(PopupNames::ShopPopup, PopupArgs{});
        // A single frame is the point of the test: the tutorial has to be gone in the very frame
        // after the shop opens, and a tutorial already closed must cause no error.
        Step(1);
        EXPECT_FALSE(manager->IsPopupOpened(PopupNames::TutorialShopPopup));
        EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
    }
}

// ---- the level-failed popup ----

class LevelFailedTest : public ResultsTest {
protected:
    // Goes through the popup queue, unlike the completed popup, and leaves game time running. Each
    // call that opens the popup adds one to the saved failure count. Returns null if it did not
    // open in time.
    LevelFailedPopup* Fail() {
        EventController::Raise<EventMessage::SetPopupInQueueByEnum>(PopupNames::LevelFailedPopup,
                                                                    PopupArgs{});
        engine().RunUntil([&] { return Opened<LevelFailedPopup>(PopupNames::LevelFailedPopup) != nullptr; },
                          10);
        return Opened<LevelFailedPopup>(PopupNames::LevelFailedPopup);
    }
    static constexpr const char* kRetry = "Canvas/LevelFailedPopup/Panel/RetryButton";
};

struct FailCase {
    const char* name;
    int failedBefore;
    bool killedEntry;  // an elimination rule has counted
    bool revive;
};
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureCountTest : public LevelFailedTest, public testing::WithParamInterface<FailCase> {};

TEST_P(FailureCountTest, RevivesAreOfferedForTheFirstThreeFailuresAndTheRetryAlwaysComes) {
    const FailCase& c = GetParam();
    Boot();
    container->MissionInfos()->StartMission(1);
    ASSERT_TRUE(SaveStore::SaveInt("FailedCount", c.failedBefore));
    // The data is static and outlives a single test, so entries from earlier tests have to be
    // cleared before the event is built.
    Scripts::Utils::Analytics::DynamicData.Clear();
    if (c.killedEntry)
        Scripts::Utils::Analytics::DynamicData.Set("EnemiesKilled", Platform::Value{std::int32_t{5}});
    log->Clear();
    ASSERT_NE(Fail(), nullptr);
    // The count includes the present failure: revives are offered while it is at most 3, so 2
    // before still offers them and 3 before does not.
    EXPECT_EQ(SaveStore::LoadInt("FailedCount", 0), c.failedBefore + 1);
    // The event carries a count of zero even when no entry was set, so the field is present in
    // both cases.
    EXPECT_TRUE(log->Contains(
        std::string(
            R"([Analytics]: SendProgressionEvent | progressionStatus = Fail | level = 1 | customFields = {"EnemiesKilled":)") +
        (c.killedEntry ? "5}" : "0}")));
    const std::string panel = "Canvas/LevelFailedPopup/Panel/";
    Step(96);  // 1.5 s of game time
    EXPECT_EQ(Visible(panel + "ReviveGemButton"), c.revive);
    EXPECT_EQ(Visible(panel + "ReviveAdsButton"), c.revive);
    EXPECT_EQ(Visible(panel + "ReviveCaption"), c.revive);
    EXPECT_EQ(Visible(kRetry), !c.revive);  // without revives the retry comes at once
    // Brings the wait to 168 frames, about 2.6 s, by which time the retry has to be there with or
    // without revives.
    Step(72);
    EXPECT_TRUE(Visible(kRetry));
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureCountTest,
                         testing::Values(FailCase{"First", 0, true, true},
                                         FailCase{"FirstWithoutAnEliminationRule", 0, false, true},
                                         FailCase{"Third", 2, true, true}, FailCase{"Fourth", 3, true, false},
                                         FailCase{"Tenth", 9, false, false}),
                         [](const testing::TestParamInfo<FailCase>& info) {
                             return std::string(info.param.name);
                         });

// Opens the popup three times in one game, leaving it by gem, by advertisement and by a won level.
// The third failure still offers revives, so the retry comes late and needs the long wait.
TEST_F(LevelFailedTest, TheOffersReviveTheRetryReloadsAndAWonLevelClosesThePopup) {
    Boot();
    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", 1));
    const std::string panel = "Canvas/LevelFailedPopup/Panel/";

    ASSERT_NE(Fail(), nullptr);
    Step(4);
    ASSERT_TRUE(UiHarness::Click(panel + "ReviveGemButton"));
    Step(30);
    // A gem revive costs one hard currency and takes the last one here; the default of -1 tells a
    // missing key from a real zero.
    EXPECT_EQ(SaveStore::LoadInt("HardCurrency", -1), 0);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::LevelFailedPopup));

    ASSERT_NE(Fail(), nullptr);
    Step(4);
    ASSERT_TRUE(UiHarness::Click(panel + "ReviveAdsButton"));
    engine().RunUntil([&] { return !manager->IsPopupOpened(PopupNames::LevelFailedPopup); }, 120);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::LevelFailedPopup));
    EXPECT_EQ(CountRaised("RevivePlayer"), 2);

    ASSERT_NE(Fail(), nullptr);
    Step(170);
    ASSERT_TRUE(UiHarness::Click(kRetry));
    EXPECT_EQ(CountRaised("ReloadScene"), 1);

    // A level won while the popup is open closes it, and it listens no more once closed.
    EventController::Raise<EventMessage::LevelCompleted>();
    Step(30);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::LevelFailedPopup));
    // Still the two revives from before: neither the retry nor the won level may add one.
    EXPECT_EQ(CountRaised("RevivePlayer"), 2);
    EXPECT_EQ(SaveStore::LoadInt("FailedCount", 0), 3);
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
}

// One tap, one payment: a player hammering a button (a tap every two frames) pays, revives or leaves once
// per opening, however many taps land while the popup closes or the scene is being left.
struct HammerCase {
    const char* name;
    const char* button;
    int revives;
    int reloads;
    int hardLeft;  // of 5
};
void PrintTo(const HammerCase& c, std::ostream* os) {
    *os << c.name;
}

class HammerTest : public LevelFailedTest, public testing::WithParamInterface<HammerCase> {};

TEST_P(HammerTest, ATapEveryTwoFramesActsOncePerOpening) {
    const HammerCase& c = GetParam();
    Boot();
    ASSERT_TRUE(SaveStore::SaveInt("HardCurrency", 5));
    ASSERT_NE(Fail(), nullptr);
    // Longer than the 168 frames after which the retry is known to be visible, so all three
    // buttons can be tapped.
    Step(170);  // the retry has come
    const std::string button = std::string("Canvas/LevelFailedPopup/Panel/") + c.button;
    ASSERT_TRUE(Visible(button));
    for (int tap = 0; tap < 40; ++tap) {
        // The result is ignored on purpose: once the first tap has acted, later ones may find the
        // button locked or gone. The 40 taps cover 80 frames.
        UiHarness::Click(button);
        Step(2);
    }
    EXPECT_EQ(CountRaised("RevivePlayer"), c.revives);
    EXPECT_EQ(CountRaised("ReloadScene"), c.reloads);
    EXPECT_EQ(SaveStore::LoadInt("HardCurrency", -1), c.hardLeft);
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
}

// From 5 hard currency the gem revive leaves 4 however often it is tapped, the advertisement costs
// nothing, and the retry reloads once without reviving.
INSTANTIATE_TEST_SUITE_P(Taps, HammerTest,
                         testing::Values(HammerCase{"GemRevive", "ReviveGemButton", 1, 0, 4},
                                         HammerCase{"AdRevive", "ReviveAdsButton", 1, 0, 5},
                                         HammerCase{"Retry", "RetryButton", 0, 1, 5}),
                         [](const testing::TestParamInfo<HammerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvane::Testing
