// A content folder per test with balance tables, small catalogues and a start scene holding AssetContainer.
#pragma once

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game_data/asset_container.h"
#include "platform/core/scene.h"
#include "platform/save/text_cipher.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {

// Base for tests that need balance tables and catalogues. The Write methods only put files into
// the content folder, so they come before Mount, and the scene is loaded last.
class GameDataTest : public ContentTest {
protected:
    // 64 hex digits, that is 32 bytes. Configure hands the same text to the engine that Encipher
    // uses for the tables; if the two differed, the engine could not read them.
    static constexpr const char* kKeyHex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

    void Configure(Platform::EngineConfig& config) override {
        config.settings.raw["saveStore"]["keyHex"] = kKeyHex;
    }

    // An enciphered table asset, as `korvane tables encipher` writes it.
    void WriteTable(const std::string& name, const nlohmann::json& rows) { WriteTableText(name, Encipher(rows.dump())); }
    // Stores the text unchanged, so a test can also supply a table that is not enciphered. The id
    // carries the "tables/" folder, the address is the bare name.
    void WriteTableText(const std::string& name, const std::string& text) {
        Write("tables/" + name + ".table.txt",
              nlohmann::json{{"$id", "tables/" + name}, {"$type", "TextAsset"}, {"address", name}, {"text", text}}.dump());
    }
    static std::string Encipher(const std::string& plain) {
        Platform::TextCipher::Key key{};
        Platform::TextCipher::ParseKeyHex(kKeyHex, key);
        return Platform::TextCipher::Encrypt(plain, key);
    }
    // Takes currency, price and name per row and numbers the rows from 0: {2, 0, "Duduv"} in
    // second place becomes ID 1 with CurrencyTypeID 2 and PriceAmount 0.
    static nlohmann::json PriceRows(const std::vector<std::tuple<int, int, std::string>>& rows) {
        nlohmann::json out = nlohmann::json::array();
        int id = 0;
        for (const auto& [currency, price, name] : rows)
            out.push_back({{"ID", id++}, {"CurrencyTypeName", ""}, {"CurrencyTypeID", currency}, {"PriceAmount", price},
                           {"Name", name}});
        return out;
    }

    // `count` entries of one kind under data/<folder>/<prefix><i>, each with the designer name "<prefix><i>",
    // and their catalogue at data/<Catalogue>.
    void WriteCatalogue(const std::string& catalogueType, const std::string& entryType, const std::string& listField,
                        const std::string& nameField, int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            // The type serves as both folder and prefix: "HeroInfo" with 2 gives
            // data/HeroInfo/HeroInfo2.
            const std::string id = fmt::format("data/{0}/{0}{1}", entryType, i);
            nlohmann::json fields = {{nameField, fmt::format("{0}{1}", entryType, i)}};
            // Replaces the fields altogether, so `nameField` has no effect for missions and the
            // caller passes an empty one. LevelID equals the position in the list.
            if (entryType == "MissionInfo")
                fields = {{"LevelID", i}, {"_locationScene", "Game"}, {"SoftCurrencyReward", 7}};
            Write(id + ".asset.json", nlohmann::json{{"$id", id}, {"$type", entryType}, {"fields", fields}}.dump());
            // The list keeps the order of creation, so entry i of the catalogue is the asset
            // numbered i; tests that address entries by position depend on it.
            list.push_back({{"$asset", id}});
        }
        Write("data/" + catalogueType + ".asset.json",
              nlohmann::json{{"$id", "data/" + catalogueType}, {"$type", catalogueType}, {"fields", {{listField, list}}}}
                  .dump());
    }

    // Needs at least one hero and two weapons on disk, because PlayerInfo refers to them by id.
    // WeaponInfo1 fills two of the three slots.
    void WriteStartScene() {
        Write("data/PlayerInfo.asset.json", R"({"$id": "data/PlayerInfo", "$type": "PlayerInfo", "fields": {
            "_playerHeroInfo": {"$asset": "data/HeroInfo/HeroInfo0"},
            "_inventroyItems": [{"$asset": "data/WeaponInfo/WeaponInfo0"}, {"$asset": "data/WeaponInfo/WeaponInfo1"},
                                {"$asset": "data/WeaponInfo/WeaponInfo1"}]}})");
        Write("data/DungeonInfos.asset.json", R"({"$id": "data/DungeonInfos", "$type": "DungeonInfos"})");
        Write("scenes/Start.scene.json", R"({"$id": "scenes/Start", "$type": "Scene", "name": "Start", "objects": [
            {"id": "c", "name": "Container", "components": [{"type": "AssetContainer", "fields": {
                "_missionInfosAssetReference": {"$ref": "data/MissionInfos"},
                "_playerInfoAssetReference": {"$ref": "data/PlayerInfo"},
                "_weaponInfosAssetReference": {"$ref": "data/WeaponInfos"},
                "_heroInfosAssetReference": {"$ref": "data/HeroInfos"},
                "_dungeonInfosAssetReference": {"$ref": "data/DungeonInfos"}}}]}]})");
    }

    // Heroes, weapons and missions with `count` entries each, and a loaded start scene.
    Scripts::Game::AssetContainer& StartWithCatalogues(int heroes = 3, int weapons = 3, int missions = 3) {
        // Writes first, then mounts, then loads the scene. A test's tables must already be written
        // when it calls this.
        WriteCatalogue("HeroInfos", "HeroInfo", "_heroInfos", "HeroName", heroes);
        WriteCatalogue("WeaponInfos", "WeaponInfo", "_weaponInfos", "WeaponName", weapons);
        WriteCatalogue("MissionInfos", "MissionInfo", "_missions", "", missions);
        WriteStartScene();
        Mount();
        Platform::SceneManager::LoadSceneNow("Start");
        // The instance exists only once the start scene with its AssetContainer is loaded, so this
        // cannot move ahead of LoadSceneNow.
        return *Scripts::Game::AssetContainer::Instance();
    }

    // A failed ASSERT_TRUE leaves only this method; the caller carries on after it.
    void Mount() { ASSERT_TRUE(Platform::Content::Mount(root)); }
};

}  // namespace Korvane::Testing
