// The level result popups from their bundled templates, over a small game: three heroes, weapons and
// missions, a three-level PlayerLevels table, the popup service on a canvas, a scripted advertising network
// and a fixed clock. Stand-in popups take the places of the shop, the shop tutorial and the daily rewards,
// and the bus messages the result popups raise are recorded.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/time/time.h"
#include "platform/ui/ui_harness.h"
#include "tests/ui/shop/shop_fixture.h"
#include "ui/popups/level_completed_popup.h"
#include "ui/popups/level_failed_popup.h"
#include "ui/popups/new_level_popup.h"
#include "ui/popups/popup_manager.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Testing {

// SetUp only writes content to disk; nothing runs until a test calls Boot, which fills container,
// manager and the inherited canvas. Boot takes the place of ShopTest::Start, so a test calls one
// of them and not both.
class ResultsTest : public ShopTest {
protected:
    using PopupNames = Scripts::HelpfulScripts::DataAssets::PopupNames;
    using EventController = Scripts::HelpfulScripts::EventSystem::EventController;
    using EventMessage = Scripts::HelpfulScripts::EventSystem::EventMessage;
    using PopupArgs = Scripts::HelpfulScripts::EventSystem::PopupArgs;

    // Rows (level, total experience at which it ends, soft reward, hard reward).
    static nlohmann::json LevelRows() {
        // The experience column is a running total, not a width: level 2 begins at 100 and ends at
        // 250, so it takes 150 points, and level 3 takes 200. Level 2 pays no hard currency, which
        // gives tests a level-up with a single reward.
        return nlohmann::json::array(
            {{{"LevelNum", 1}, {"ExpToNextLevel", 100}, {"RewardSoft", 10}, {"RewardHard", 1}},
             {{"LevelNum", 2}, {"ExpToNextLevel", 250}, {"RewardSoft", 20}, {"RewardHard", 0}},
             {{"LevelNum", 3}, {"ExpToNextLevel", 450}, {"RewardSoft", 30}, {"RewardHard", 3}}});
    }

    void SetUp() override {
        ShopTest::SetUp();
        for (const char* file :
             {"templates/popups/LevelCompletedPopup.template.json",
              "templates/popups/NewLevelPopup.template.json",
              "templates/popups/LevelFailedPopup.template.json", "data/popups/ShopPopupName.asset.json"})
            CopyBundled(file);
        // Each sound needs two files, the asset that describes it under data/audio and the audio
        // it plays under media/sfx.
        for (const char* sound : {"SoftCurrencyTick", "HardCurrencyTick", "ExpTick", "ButtonPopup"}) {
            CopyBundled(std::string("data/audio/popups/") + sound + ".asset.json");
            CopyBundled(std::string("media/sfx/popups/") + sound + ".audio.json");
        }
        // The root stretches over its whole parent (anchors 0 to 1, no extra size) and carries
        // nothing but PopupUI. The three popups that are not under test share this one template.
        Write("templates/popups/StandIn.template.json",
              R"({"$id": "templates/popups/StandIn", "$type": "Template",
            "name": "StandIn", "root": {"id": "root", "name": "StandIn",
              "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              "components": [{"type": "PopupUI"}]}})");
        std::string list;
        for (const char* name : {"LevelCompletedPopup", "NewLevelPopup", "LevelFailedPopup", "ShopPopup",
                                 "TutorialShopPopup", "DailyRewardsPopup"}) {
            // The name picks the template: "NewLevelPopup" contains "Level" and gets its own
            // bundled file, while "ShopPopup" falls back to StandIn. A new name containing "Level"
            // therefore needs its template copied above.
            const bool bundled = std::string(name).find("Level") != std::string::npos;
            Write(std::string("data/popups/") + name + ".asset.json",
                  nlohmann::json{{"$id", std::string("data/popups/") + name},
                                 {"$type", "Popup"},
                                 {"name", name},
                                 {"fields",
                                  {{"_popupAsset",
                                    {{"$ref", bundled ? std::string("templates/popups/") + name
                                                      : std::string("templates/popups/StandIn")}}}}}}
                      .dump());
            list += std::string(list.empty() ? "" : ",") + R"({"$asset": "data/popups/)" + name + R"("})";
        }
        // The manager asset lists the popups by reference, so an entry has to be in both the loop
        // above and this list to be found; building the list in that loop keeps the two in step.
        Write("data/popups/PopupManager.asset.json",
              R"({"$id": "data/popups/PopupManager", "$type": "PopupManager",
            "name": "PopupManager", "fields": {"_popups": [)" +
                  list + "]}}");
        // Boot writes the other price and mission tables but leaves this one as it stands here.
        WriteTable("PlayerLevels", LevelRows());
    }

    void TearDown() override {
        // The time scale is global, so a popup or test that changed it must not pass it on to the
        // teardown or the next test.
        Platform::Time::SetTimeScale(1);
        ShopTest::TearDown();
    }

    void CopyBundled(const std::string& relative) {
        const char* source = std::getenv("KORVANE_SOURCE_DIR");
        std::ifstream in(std::filesystem::path(source != nullptr ? source : ".") / "content" / relative);
        // A fatal assertion leaves only this function, so SetUp carries on after a missing file
        // and the failure names the relative path.
        ASSERT_TRUE(in) << relative;
        std::stringstream text;
        text << in.rdbuf();
        Write(relative, text.str());
    }

    // Heroes and weapons priced by the given rows, three missions, the popup service under "Canvas".
    void Boot(const nlohmann::json& weaponRows = nlohmann::json::array()) {
        // Tables go to disk before the catalogues start. Hero and mission rows are empty here;
        // only weapon rows come from the caller.
        WriteTable("WeaponPrices", weaponRows);
        WriteTable("HeroPrices", nlohmann::json::array());
        WriteTable("GameLevels", nlohmann::json::array());
        container = &StartWithCatalogues(3, 3, 3);
        Platform::SceneObject::Create("InternetChecker")->AddComponent<Scripts::Utils::InternetChecker>();
        Platform::SceneObject::Create("AdsController")->AddComponent<Scripts::Utils::AdsController>();
        // This is the canvas member of ShopTest, so Element and MakeOffer also work after Boot.
        canvas = Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
        manager = canvas->AddComponent<Scripts::UI::PopupUIManager>();
        // The manager's asset and parent are set before the Step below gives it its first frame.
        manager->_popupManager = Platform::Assets::LoadAssetBlocking<Scripts::UI::PopupManager>(
            Platform::AssetReference("data/popups/PopupManager"));
        manager->_popupsParent = Platform::Ref<Platform::Transform>(&canvas->transform());
        ASSERT_TRUE(manager->_popupManager);
        // The recorders listen before the first frame, so messages raised while the scene starts
        // are counted too.
        Record<EventMessage::SetSoftCurrencyUI>("SetSoftCurrencyUI");
        Record<EventMessage::RevivePlayer>("RevivePlayer");
        Record<EventMessage::ReloadScene>("ReloadScene");
        Record<EventMessage::LoadScene>("LoadScene");
        Step(1);
        ASSERT_EQ(Platform::Content::ErrorCount(), 0);
    }

    // Each raise of a message as "Name a b", in order.
    template <EventMessage M>
    void Record(const std::string& name) {
        // The empty Args value exists only for its type: it lets the compiler deduce A... in
        // RecordArgs, which must name the listener's exact signature.
        RecordArgs<M>(name, typename Scripts::HelpfulScripts::EventSystem::MessageTraits<M>::Args{});
    }
    template <EventMessage M, class... A>
    void RecordArgs(const std::string& name, Scripts::HelpfulScripts::EventSystem::ArgList<A...>) {
        EventController::AddListener(M, std::function<void(A...)>([this, name](A... args) {
                                         // Arguments are appended in order, each after a space: 5
                                         // and true give "Name 5 true", and a message without
                                         // arguments gives just "Name".
                                         std::string text = name;
                                         ((text += " " + Describe(args)), ...);
                                         raised.push_back(text);
                                     }));
    }
    static std::string Describe(int v) { return std::to_string(v); }
    // Overloads are picked by type. A string literal would land here rather than at std::string,
    // because pointer to bool is the closer conversion.
    static std::string Describe(bool v) { return v ? "true" : "false"; }
    static std::string Describe(const std::string& v) { return v; }
    int CountRaised(const std::string& text) const {
        // The whole text must match, so "Name" does not count a recorded "Name 5".
        return static_cast<int>(std::count(raised.begin(), raised.end(), text));
    }

    template <class T>
    T* Opened(PopupNames name) const {
        // The cast gives null when the opened popup is of another type than T.
        return dynamic_cast<T*>(manager->OpenedPopup(name));
    }
    static bool Visible(const std::string& path) {
        const Platform::SceneObject* object = Platform::UiHarness::Find(path);
        // A popup still scaling up does not count: at scale 0.5 it is active but not yet visible.
        // Only the object's own scale is checked, not its parents'.
        return object != nullptr && object->activeInHierarchy() && object->transform().localScale().x > 0.99f;
    }

    Scripts::Game::AssetContainer* container = nullptr;
    Scripts::UI::PopupUIManager* manager = nullptr;
    std::vector<std::string> raised;
};

}  // namespace Korvane::Testing
