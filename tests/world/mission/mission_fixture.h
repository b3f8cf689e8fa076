// A content folder per test with a mission catalogue (an elimination rule template, a level template), a
// hero with its loadout and a "Game" scene holding the container, the level flow and the player spawner.
#pragma once

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game_data/asset_container.h"
#include "game_data/mission_info.h"
#include "platform/assets/assets.h"
#include "platform/core/find.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "tests/game_data/game_data_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Testing {

namespace EventSystem = Scripts::HelpfulScripts::EventSystem;

// Derived fixtures go through the same steps: WriteMissionContent puts the files in place, Mount
// makes them loadable, StartMission picks a mission and loads the scene, and Frames or Seconds
// lets the engine act. Content has to be written before the mount, so a fixture with files of its
// own writes them first.
class MissionTest : public GameDataTest {
protected:
    // A fixed step ties results to frame counts and not to the speed of the machine. Seconds
    // divides by it, truncates and adds two frames: 0.4 s is about 24 steps, so 25 or 26 frames
    // run, depending on rounding.
    static constexpr float kDt = 1.f / 60;
    void Frames(int count) { Platform::Engine::Current().RunFrames(count, kDt); }
    // A little more than the seconds, so that a wait of exactly that long is over.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kDt) + 2); }

    void Configure(Platform::EngineConfig& config) override {
        GameDataTest::Configure(config);
        // Set after the base call, so this list replaces any layers chosen there. Ground looks up
        // "Static" by name, so that entry has to stay.
        config.settings.layers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI",
                                  "",        "Static"};
    }

    // The defaults describe a mission with the single target type 0 and a count of 3. The two
    // lists are written out as given, with no check that their lengths agree.
    struct MissionSpec {
        std::vector<int> targetTypes{0};
        std::vector<int> targetCounts{3};
        int soft = 10;
        int exp = 30;
        // An empty string is written as a null level template, not as a reference to an empty
        // path.
        std::string level = "templates/levels/Level";
    };

    // Writes everything a mission scene needs; `missions` are the catalogue's entries, mission i has LevelID
    // i.
    void WriteMissionContent(const std::vector<MissionSpec>& missions,
                             const std::string& extraSceneObjects = "") {
        // TagAsset builds the same ids from a bare name, so a tag handed to Register has to be in
        // this list.
        for (const char* tag : {"EnemiesTag", "DestroyTargetTag", "GroundTag"})
            Write(fmt::format("data/tags/{0}.asset.json", tag),
                  nlohmann::json{{"$id", fmt::format("data/tags/{0}", tag)}, {"$type", "Tag"}, {"name", tag}}
                      .dump());
        Write("templates/rules/Elimination.template.json", R"({"$id": "templates/rules/Elimination",
            "$type": "Template", "root": {"name": "EliminationRule", "components": [
                {"type": "EliminationTargetRules", "fields": {"_iconColor": [1, 0, 0, 1]}}]}})");
        Write("templates/levels/Level.template.json",
              R"({"$id": "templates/levels/Level", "$type": "Template",
            "root": {"name": "Level", "components": []}})");
        // This template serves as the player's hero and also as the enemy in the enemy spawner
        // tests. The controller finds its attributes through the component id "attributes", so the
        // two strings must stay equal.
        Write("templates/Hero.template.json", R"({"$id": "templates/Hero", "$type": "Template",
            "root": {"name": "Hero", "components": [
                {"type": "Attributes", "id": "attributes", "fields": {"_attributes": [
                    {"_name": "Health", "_value": 100, "_minValue": 0, "_maxValue": 100}]}},
                {"type": "Inventory"},
                {"type": "MainCharacterController", "fields": {"_attributes": {"$comp": "attributes"}}}]}})");
        Write("data/items/Pistol.asset.json", R"({"$id": "data/items/Pistol", "$type": "ItemDefinition",
            "name": "Pistol"})");
        Write("data/items/Rifle.asset.json", R"({"$id": "data/items/Rifle", "$type": "ItemDefinition",
            "name": "Rifle"})");
        // Each weapon shares its name with an item definition above and refers to it by that name;
        // a new weapon needs both files.
        for (const char* weapon : {"Pistol", "Rifle"})
            Write(fmt::format("data/WeaponInfo/{0}.asset.json", weapon),
                  nlohmann::json{{"$id", fmt::format("data/WeaponInfo/{0}", weapon)},
                                 {"$type", "WeaponInfo"},
                                 {"fields",
                                  {{"WeaponName", weapon},
                                   {"_itemDefinition", {{"$ref", fmt::format("data/items/{0}", weapon)}}}}}}
                      .dump());
        Write("data/HeroInfo/Hero.asset.json",
              R"({"$id": "data/HeroInfo/Hero", "$type": "HeroInfo", "fields": {
            "HeroName": "Hero", "_assetReferenceTemplate": {"$ref": "templates/Hero"}}})");
        Write("data/HeroInfos.asset.json", R"({"$id": "data/HeroInfos", "$type": "HeroInfos", "fields": {
            "_heroInfos": [{"$asset": "data/HeroInfo/Hero"}]}})");
        Write("data/WeaponInfos.asset.json",
              R"({"$id": "data/WeaponInfos", "$type": "WeaponInfos", "fields": {
            "_weaponInfos": [{"$asset": "data/WeaponInfo/Pistol"}, {"$asset": "data/WeaponInfo/Rifle"}]}})");
        // The null keeps slot 1 empty, which puts the rifle at index 2, the slot the hero's
        // loadout test fills.
        Write("data/PlayerInfo.asset.json", R"({"$id": "data/PlayerInfo", "$type": "PlayerInfo", "fields": {
            "_playerHeroInfo": {"$asset": "data/HeroInfo/Hero"},
            "_inventroyItems": [{"$asset": "data/WeaponInfo/Pistol"}, null, {"$asset": "data/WeaponInfo/Rifle"}]}})");
        Write("data/DungeonInfos.asset.json", R"({"$id": "data/DungeonInfos", "$type": "DungeonInfos"})");
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < missions.size(); ++i) {
            const MissionSpec& m = missions[i];
            // The id doubles as the file path: mission 0 becomes data/MissionInfo/Mission0 and is
            // written to that path plus ".asset.json".
            const std::string id = fmt::format("data/MissionInfo/Mission{0}", i);
            nlohmann::json fields = {{"LevelID", i},
                                     {"_locationScene", "Game"},
                                     {"_targetTypes", m.targetTypes},
                                     {"TargetCounts", m.targetCounts},
                                     {"SoftCurrencyReward", m.soft},
                                     {"ExpReward", m.exp}};
            // Both branches have to be of type json for the conditional to compile, hence the
            // explicit json around nullptr.
            fields["_levelTemplate"] =
                m.level.empty() ? nlohmann::json(nullptr) : nlohmann::json{{"$ref", m.level}};
            Write(id + ".asset.json",
                  nlohmann::json{{"$id", id}, {"$type", "MissionInfo"}, {"fields", fields}}.dump());
            // `list` is already an array, so the braces append one object, {"$asset": id}. The
            // order of these entries is the order of `missions`.
            list.push_back({{"$asset", id}});
        }
        // The rule templates go through json::array so that the outer braces are certain to become
        // an array; nlohmann otherwise decides between array and object from the shape of the
        // nested braces.
        Write("data/MissionInfos.asset.json",
              nlohmann::json{{"$id", "data/MissionInfos"},
                             {"$type", "MissionInfos"},
                             {"fields",
                              {{"_missions", list},
                               {"_targetTypeTemplates",
                                nlohmann::json::array({{{"$asset", "templates/rules/Elimination"}}})}}}}
                  .dump());
        // The spawn point at (2, 0, 3) is what the hero tests compare positions with. The extra
        // objects are spliced in right behind the last one, so a non-empty string has to begin
        // with a comma, while an empty one simply closes the list.
        Write("scenes/Game.scene.json",
              R"({"$id": "scenes/Game", "$type": "Scene", "name": "Game", "objects": [
            {"id": "c", "name": "Container", "components": [{"type": "AssetContainer", "fields": {
                "_missionInfosAssetReference": {"$ref": "data/MissionInfos"},
                "_playerInfoAssetReference": {"$ref": "data/PlayerInfo"},
                "_weaponInfosAssetReference": {"$ref": "data/WeaponInfos"},
                "_heroInfosAssetReference": {"$ref": "data/HeroInfos"},
                "_dungeonInfosAssetReference": {"$ref": "data/DungeonInfos"}}}]},
            {"id": "lm", "name": "LevelManager", "components": [{"type": "LevelManager"}]},
            {"id": "point", "name": "SpawnPoint", "transform": {"position": [2, 0, 3]}},
            {"id": "ps", "name": "PlayerSpawner", "components": [{"type": "PlayerSpawner", "fields": {
                "_spawnPoint": {"$obj": "point"}}}]})" +
                  extraSceneObjects + R"(]})");
        Write("scenes/Other.scene.json",
              R"({"$id": "scenes/Other", "$type": "Scene", "name": "Other", "objects": []})");
    }

    // Mounts, makes mission `index` current and loads "Game" (the level flow starts in its first frame).
    void StartMission(int index, bool mount = true) {
        // A test that changes loaded assets before the mission starts mounts by itself and passes
        // false.
        if (mount) Mount();
        auto* info = Platform::Assets::LoadAssetBlocking<Scripts::DataAssets::MissionInfos>(
                         Platform::AssetReference("data/MissionInfos"))
                         .Get();
        // A failed ASSERT returns from this helper alone, and the calling test carries on. It also
        // requires the function to return void.
        ASSERT_NE(info, nullptr);
        // The choice has to precede the load, because the level flow starts with the scene's first
        // frame and needs a current mission by then.
        info->StartMission(index);
        Platform::SceneManager::LoadSceneNow("Game");
    }

    static Scripts::HelpfulScripts::Tags::Tag* TagAsset(const char* name) {
        return Platform::Assets::LoadAssetBlocking<Scripts::HelpfulScripts::Tags::Tag>(
                   Platform::AssetReference(fmt::format("data/tags/{0}", name)))
            .Get();
    }
    // The loaded tag is dereferenced at once, so its file must have been written and mounted
    // before this call.
    static void Register(Platform::SceneObject& object, const char* tag) {
        Scripts::HelpfulScripts::Tags::TagExtensions::RegisterSceneObjectWithTag(object, *TagAsset(tag));
    }
    // A box on the "Static" layer, optionally under a tag.
    static Platform::SceneObject& Ground(Platform::Vector3 center, Platform::Vector3 size,
                                         const char* tag = nullptr) {
        auto* o = Platform::SceneObject::Create("Ground");
        o->SetLayer(Platform::Physics::NameToLayer("Static"));
        // `center` is the middle of the box: a height of 1 centred at y = -0.5 puts the top at y =
        // 0, the level the spawner tests rely on.
        o->transform().SetPosition(center);
        o->AddComponent<Platform::BoxCollider>()->size = size;
        if (tag != nullptr) Register(*o, tag);
        return *o;
    }
};

// Records every raise of one message while it lives.
template <class... A>
class Recorder {
public:
    explicit Recorder(EventSystem::EventMessage message) : _message(message) {
        // The listener is registered with exactly the types A..., so these have to be the argument
        // types of the message, as in Recorder<float> for one float. It captures `this`, which
        // ties it to the recorder's address.
        _key = EventSystem::EventController::AddListener(
            message, std::function<void(A...)>([this](A... a) { calls.emplace_back(a...); }));
    }
    // Without the removal, a later raise would call into a destroyed recorder.
    ~Recorder() { EventSystem::EventController::RemoveListener(_message, _key); }
    // A copy would hold the same key, and its destructor would remove the listener of the
    // original.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // One tuple for each raise, in the order of the raises; the size tells how often the message
    // came.
    std::vector<std::tuple<A...>> calls;

private:
    EventSystem::EventMessage _message;
    Platform::HandlerKey _key;
};

}  // namespace Korvane::Testing
