// The bundled popup screens over a small game: three heroes and three weapons with icons, three missions (the
// first with four enemies to eliminate, the second with no targets), the bundled string table and list
// templates, and the popup service under "Canvas". The bus messages the screens raise are recorded.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/assets/assets.h"
#include "platform/loc/string_tables.h"
#include "platform/time/time.h"
#include "platform/ui/ui_harness.h"
#include "tests/ui/shop/shop_fixture.h"
#include "ui/popups/popup_manager.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Testing {

// Work is split in two stages. SetUp puts the layouts and popup assets in place, and Boot writes
// the catalogues, mounts the content and starts the scene. A test may add files or saved values
// between the two, and the game then starts with them. Helpers that go through the manager or the
// container need Boot to have finished.
class ScreensTest : public ShopTest {
protected:
    using PopupNames = Scripts::HelpfulScripts::DataAssets::PopupNames;
    using EventController = Scripts::HelpfulScripts::EventSystem::EventController;
    using EventMessage = Scripts::HelpfulScripts::EventSystem::EventMessage;
    using PopupArgs = Scripts::HelpfulScripts::EventSystem::PopupArgs;

    // Each name is used three times: for the template path, for the asset path and for the entry
    // in the PopupManager list. A name added here therefore needs both bundled files under
    // content.
    static constexpr const char* kBuilt[] = {
        "PausePopup",      "MissionPopup",       "MessagePopup",        "NewItemPopup",
        "CounterPopup",    "SettingsPopup",      "ShootingControlPopup", "ComingSoonPopup",
        "TutorialShopPopup", "TutorialWeaponChangePopup", "HeroSelectionPopup", "WeaponSelectionPopup",
        "ShopPopup"};
    // Popups named here get a plain generated layout in place of a bundled one, so they can be
    // opened but have nothing inside to check.
    static constexpr const char* kStandIns[] = {"DailyRewardsPopup"};

    void SetUp() override {
        ShopTest::SetUp();
        for (const char* name : kBuilt) {
            CopyBundled(std::string("templates/popups/") + name + ".template.json");
            CopyBundled(std::string("data/popups/") + name + ".asset.json");
        }
        // These paths don't follow the two name patterns of the loop above, so they are listed one
        // by one.
        for (const char* file : {"data/popups/ShopPopupName.asset.json", "loc/en/UI.strings.json",
                                 "media/ui/popups/ControlEnabled.sprite.json",
                                 "media/ui/popups/ControlDisabled.sprite.json", "media/ui/popups/EmptySlot.sprite.json",
                                 "templates/ui/lists/HeroSelectionList.template.json",
                                 "templates/ui/lists/WeaponSelectionList.template.json",
                                 "templates/ui/lists/ShopWeaponsTab.template.json",
                                 "templates/ui/lists/ShopHeroesTab.template.json",
                                 "templates/ui/lists/ShopSoftCurrencyTab.template.json",
                                 "templates/ui/lists/ShopHardCurrencyTab.template.json"})
            CopyBundled(file);
        // Anchors from 0 to 1 with a zero sizeDelta stretch the root over its whole parent. The
        // PopupUI component lets the object serve as a popup.
        Write("templates/popups/StandIn.template.json",
              R"({"$id": "templates/popups/StandIn", "$type": "Template",
            "name": "StandIn", "root": {"id": "root", "name": "StandIn",
              "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              "components": [{"type": "PopupUI"}]}})");
        std::string list;
        // Doubled braces are how fmt writes a literal brace. The comma goes in front of every
        // entry but the first, so the text grows as {"$asset":
        // "data/popups/PausePopup"},{"$asset": "data/popups/MissionPopup"} and stays valid JSON
        // without a trailing comma.
        for (const char* name : kBuilt) list += fmt::format(R"({}{{"$asset": "data/popups/{}"}})", list.empty() ? "" : ",", name);
        for (const char* name : kStandIns) {
            Write(std::string("data/popups/") + name + ".asset.json",
                  fmt::format(R"({{"$id": "data/popups/{0}", "$type": "Popup", "name": "{0}",
                      "fields": {{"_popupAsset": {{"$ref": "templates/popups/StandIn"}}}}}})",
                              name));
            // The comma is unconditional here because kBuilt has already put at least one entry in
            // the list.
            list += fmt::format(R"(,{{"$asset": "data/popups/{}"}})", name);
        }
        // This text is joined with + and not formatted, so its braces are single.
        Write("data/popups/PopupManager.asset.json",
              R"({"$id": "data/popups/PopupManager", "$type": "PopupManager", "name": "PopupManager", "fields": {"_popups": [)" +
                  list + "]}}");
    }

    void TearDown() override {
        // The time scale is global and the shop sets it to 0. Resetting it here keeps a test that
        // ends with the shop open from freezing the next one.
        Platform::Time::SetTimeScale(1);
        ShopTest::TearDown();
    }

    // Reads from the content folder under KORVANE_SOURCE_DIR, or under the working directory when
    // the variable is not set. A file that can't be opened ends just this call and names the path.
    // SetUp goes on with the remaining files, and googletest then skips the test body because of
    // the fatal failure.
    void CopyBundled(const std::string& relative) {
        const char* source = std::getenv("KORVANE_SOURCE_DIR");
        std::ifstream in(std::filesystem::path(source != nullptr ? source : ".") / "content" / relative);
        ASSERT_TRUE(in) << relative;
        std::stringstream text;
        text << in.rdbuf();
        Write(relative, text.str());
    }

    // Catalogue entries with icons, the missions, the start scene, then the popup service under "Canvas".
    void Boot(const nlohmann::json& weaponRows = nlohmann::json::array()) {
        // Prices have to be on disk before Mount. Only the weapon rows can be chosen by the
        // caller; the hero and level tables are written as empty arrays.
        WriteTable("WeaponPrices", weaponRows);
        WriteTable("HeroPrices", nlohmann::json::array());
        WriteTable("GameLevels", nlohmann::json::array());
        nlohmann::json heroes = nlohmann::json::array(), weapons = nlohmann::json::array(),
                       missions = nlohmann::json::array();
        // One index ties everything together: HeroInfo1 uses the sprite media/icons/Hero1,
        // WeaponInfo1 uses media/icons/Weapon1, and mission 1 loads the scene "Mission1".
        for (int i = 0; i < 3; ++i) {
            for (const char* kind : {"Hero", "Weapon"}) {
                const std::string sprite = fmt::format("media/icons/{}{}", kind, i);
                // The sprite's name differs from its id: media/icons/Hero1 is named "HeroIcon1".
                // SpriteAt returns the name, so that is the form tests compare with.
                Write(sprite + ".sprite.json",
                      fmt::format(R"({{"$id": "{0}", "$type": "Sprite", "name": "{1}Icon{2}", "size": [64, 64]}})",
                                  sprite, kind, i));
            }
            const std::string hero = fmt::format("data/HeroInfo/HeroInfo{}", i);
            Write(hero + ".asset.json",
                  nlohmann::json{{"$id", hero}, {"$type", "HeroInfo"},
                                 {"fields", {{"HeroName", fmt::format("HeroInfo{}", i)},
                                             {"_characterIcon", {{"$ref", fmt::format("media/icons/Hero{}", i)}}}}}}
                      .dump());
            // The double braces build an object with one key, {"$asset": ...}. Single braces would
            // append an array of two strings.
            heroes.push_back({{"$asset", hero}});
            const std::string weapon = fmt::format("data/WeaponInfo/WeaponInfo{}", i);
            Write(weapon + ".asset.json",
                  nlohmann::json{{"$id", weapon}, {"$type", "WeaponInfo"},
                                 {"fields", {{"WeaponName", fmt::format("WeaponInfo{}", i)},
                                             {"_weaponIcon", {{"$ref", fmt::format("media/icons/Weapon{}", i)}}}}}}
                      .dump());
            weapons.push_back({{"$asset", weapon}});
            const std::string mission = fmt::format("data/MissionInfo/MissionInfo{}", i);
            nlohmann::json fields = {{"LevelID", i}, {"_locationScene", fmt::format("Mission{}", i)}};
            // Mission 1 gets neither field, which makes it the mission without targets. Missions 0
            // and 2 get one target of type 0, with counts 4 and 6.
            if (i != 1) {
                fields["_targetTypes"] = {0};
                fields["TargetCounts"] = {4 + i};
            }
            Write(mission + ".asset.json",
                  nlohmann::json{{"$id", mission}, {"$type", "MissionInfo"}, {"fields", fields}}.dump());
            missions.push_back({{"$asset", mission}});
        }
        // The catalogues keep the order of the loop, so entry i of a list is the item numbered i.
        // Tests depend on this when they pick by index.
        Write("data/HeroInfos.asset.json",
              nlohmann::json{{"$id", "data/HeroInfos"}, {"$type", "HeroInfos"}, {"fields", {{"_heroInfos", heroes}}}}.dump());
        Write("data/WeaponInfos.asset.json",
              nlohmann::json{{"$id", "data/WeaponInfos"}, {"$type", "WeaponInfos"}, {"fields", {{"_weaponInfos", weapons}}}}
                  .dump());
        // The catalogue checks each target type against a rule template; a bare object stands in for the rule.
        Write("templates/Rule.template.json",
              R"({"$id": "templates/Rule", "$type": "Template", "name": "Rule", "root": {"name": "Rule"}})");
        // The single template stands at index 0 and so covers type 0, the one type the missions
        // above use. A mission here with another type would need a longer list.
        Write("data/MissionInfos.asset.json",
              nlohmann::json{{"$id", "data/MissionInfos"},
                             {"$type", "MissionInfos"},
                             {"fields",
                              {{"_missions", missions},
                               {"_targetTypeTemplates", nlohmann::json::array({{{"$asset", "templates/Rule"}}})}}}}
                  .dump());
        // From here the order matters: the last file is written, the content is mounted, the
        // string tables are read from the same folder, and then the scene starts. Text looked up
        // by the popups is therefore in place before any of them opens.
        WriteStartScene();
        Mount();
        engine().Subsystem<Platform::StringTables>().LoadFromDirectory(root);
        Platform::SceneManager::LoadSceneNow("Start");
        container = Scripts::Game::AssetContainer::Instance();
        ASSERT_NE(container, nullptr);
        // The object has no parent, so its name is the first part of every path the tests search
        // for.
        canvas = Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
        manager = canvas->AddComponent<Scripts::UI::PopupUIManager>();
        // The manager is added from code, so its fields are filled by hand. This happens before
        // the first frame below, so the component has its catalogue and parent by then.
        manager->_popupManager = Platform::Assets::LoadAssetBlocking<Scripts::UI::PopupManager>(
            Platform::AssetReference("data/popups/PopupManager"));
        manager->_popupsParent = Platform::Ref<Platform::Transform>(&canvas->transform());
        ASSERT_TRUE(manager->_popupManager);
        // These five messages are the ones that reach raised. Tests compare the whole list, so
        // recording a further message here can change what existing tests see.
        Record<EventMessage::LoadScene>("LoadScene");
        Record<EventMessage::ChangeShootingControl>("ChangeShootingControl");
        Record<EventMessage::SwitchPlayerInputControl>("SwitchPlayerInputControl");
        Record<EventMessage::HideMinimap>("HideMinimap");
        Record<EventMessage::ShowMinimap>("ShowMinimap");
        Step(1);
        // Checked after one frame, so broken test content fails here rather than later as a
        // puzzling UI mismatch.
        ASSERT_EQ(Platform::Content::ErrorCount(), 0);
    }

    // Shows a popup and plays its show tween; null when it did not open.
    template <class T>
    T* Show(PopupNames name, PopupArgs args = {}) {
        // The raise may not open the popup at once, so the engine runs until one of type T is
        // found or the limit is reached. Thirty frames of 1/60 s then give the tween half a
        // second. The popup is looked up again at the end, so one that closed in between yields
        // null. On a popup already open, this sends it a second show.
        EventController::Raise<EventMessage::ShowPopupByEnum>(name, std::move(args));
        engine().RunUntil([&] { return Opened<T>(name) != nullptr; }, 10);
        Step(30, 1.f / 60);
        return Opened<T>(name);
    }

    // Each raise of a message as "Name a b", in order.
    template <EventMessage M>
    void Record(const std::string& name) {
        // The value passed here is empty and never read. Its type lets the compiler deduce the
        // argument types A... of message M, which can't be named directly.
        RecordArgs<M>(name, typename Scripts::HelpfulScripts::EventSystem::MessageTraits<M>::Args{});
    }
    template <EventMessage M, class... A>
    void RecordArgs(const std::string& name, Scripts::HelpfulScripts::EventSystem::ArgList<A...>) {
        // The function type spells out A... so that the listener has the signature of the message.
        // It captures this, as it appends to the fixture's own list.
        EventController::AddListener(M, std::function<void(A...)>([this, name](A... args) {
                                         // The fold adds a space and the described value for every
                                         // argument: LoadScene with "Mission2" becomes "LoadScene
                                         // Mission2", while a message without arguments stays just
                                         // its name, as "HideMinimap".
                                         std::string text = name;
                                         ((text += " " + Describe(args)), ...);
                                         raised.push_back(text);
                                     }));
    }
    // A recorded message needs a fitting overload for each of its argument types. Strings have to
    // arrive as std::string: a const char* would convert to bool first and be printed as "true".
    static std::string Describe(int v) { return std::to_string(v); }
    static std::string Describe(bool v) { return v ? "true" : "false"; }
    static std::string Describe(const std::string& v) { return v; }
    // Compares the complete text, arguments included, so "LoadScene" would not count an entry
    // "LoadScene Mission2".
    int CountRaised(const std::string& text) const {
        return static_cast<int>(std::count(raised.begin(), raised.end(), text));
    }

    template <class T>
    T* Opened(PopupNames name) const {
        // The cast gives null for a popup of another class too, so a null result does not by
        // itself mean that nothing is open under that name.
        return dynamic_cast<T*>(manager->OpenedPopup(name));
    }
    // A path that finds nothing counts as inactive. EXPECT_FALSE on this therefore also passes for
    // a misspelt path, while EXPECT_TRUE does not.
    static bool Active(const std::string& path) {
        const Platform::SceneObject* object = Platform::UiHarness::Find(path);
        return object != nullptr && object->activeInHierarchy();
    }
    // Returns "(none)" both when the object is missing and when it has no Text of its own;
    // children are not searched.
    static std::string TextAt(const std::string& path) {
        const Platform::SceneObject* object = Platform::UiHarness::Find(path);
        const Platform::Text* text = object != nullptr ? object->GetComponent<Platform::Text>() : nullptr;
        return text != nullptr ? text->text : "(none)";
    }
    // The two markers tell failures apart: "(no image)" means no object or no Image component,
    // "(none)" means an Image without a sprite.
    static std::string SpriteAt(const std::string& path) {
        const Platform::SceneObject* object = Platform::UiHarness::Find(path);
        const Platform::Image* image = object != nullptr ? object->GetComponent<Platform::Image>() : nullptr;
        if (image == nullptr) return "(no image)";
        return image->sprite ? image->sprite->name() : "(none)";
    }
    // No error and no missing string-table entry.
    void ExpectCleanLog() const {
        // The error lines are printed on failure. Of the warnings, only those containing "Missing
        // entry" fail the test; others are let through.
        EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
        for (const auto& line : log->Lines(Platform::LogType::Warning))
            EXPECT_EQ(line.find("Missing entry"), std::string::npos) << line;
    }

    // Both pointers are set by Boot, are null before it, and are not owned by the fixture.
    Scripts::Game::AssetContainer* container = nullptr;
    Scripts::UI::PopupUIManager* manager = nullptr;
    std::vector<std::string> raised;
};

}  // namespace Korvane::Testing
