// The catalogues' enable steps (names, prices and rewards from the balance tables), their asset release and
// the loadout's slots. Rows are matched to entries by position only.
#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "game_data/dungeon_info.h"
#include "game_data/equipment_animation_info.h"
#include "game_data/game_values.h"
#include "game_data/hero_info.h"
#include "game_data/mission_info.h"
#include "game_data/player_info.h"
#include "game_data/tables_container.h"
#include "game_data/weapon_info.h"
#include "game_data/world_location_info.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::DataAssets {

namespace {

// A table longer than its catalogue is a content error: the rows past the last entry have nothing to go to.
std::size_t RowsToApply(std::string_view catalogue, std::string_view table, std::size_t rows, std::size_t entries) {
    if (rows > entries)
        Platform::Debug::LogError(fmt::format(
            "[{0}]: The table has more rows than the catalogue has entries | table = {1} | rows = {2} | entries = {3}",
            catalogue, table, rows, entries));
    // The result indexes both lists: 12 rows for 10 entries give 10, and 8 rows for 10 give 8. The
    // shorter table is not logged, and entries 8 and 9 keep the values they already had.
    return std::min(rows, entries);
}

}  // namespace

// ---- heroes ----
void HeroInfos::OnOnEnable() {
    const auto& rows = Game::TablesContainer::HeroPrices();
    const std::size_t count = RowsToApply("HeroInfos", "HeroPrices", rows.size(), _heroInfos.size());
    for (std::size_t i = 0; i < count; ++i) {
        HeroInfo* hero = _heroInfos[i].Get();
        // An empty slot still uses up its row, or later heroes would shift: with slot 1 empty, row
        // 1 is dropped and row 2 still goes to slot 2.
        if (hero == nullptr) continue;
        hero->CurrencyType = static_cast<CurrencyTypes>(rows[i].CurrencyTypeID);
        hero->PriceAmount = rows[i].PriceAmount;
        hero->HeroName = rows[i].Name;
    }
}

// Release on a cache that holds nothing only resets it, so heroes whose assets were not read need
// no test of their own.
void HeroInfos::ReleaseAllAssets() {
    for (const auto& ref : _heroInfos) {
        HeroInfo* hero = ref.Get();
        if (hero == nullptr) continue;
        if (hero->_abilityIcon.RuntimeKeyIsValid()) {
            hero->_abilityIconCache.Release();
            hero->_abilityVideoClipCache.Release();
        }
        hero->_characterIconCache.Release();
    }
}

// ---- weapons ----
void WeaponInfos::OnOnEnable() {
    const auto& rows = Game::TablesContainer::WeaponPrices();
    const std::size_t count = RowsToApply("WeaponInfos", "WeaponPrices", rows.size(), _weaponInfos.size());
    for (std::size_t i = 0; i < count; ++i) {
        WeaponInfo* weapon = _weaponInfos[i].Get();
        if (weapon == nullptr) continue;
        weapon->CurrencyType = static_cast<CurrencyTypes>(rows[i].CurrencyTypeID);
        weapon->PriceAmount = rows[i].PriceAmount;
        weapon->WeaponName = rows[i].Name;
    }
}

void WeaponInfos::ReleaseAllAssets() {
    for (const auto& ref : _weaponInfos) {
        if (WeaponInfo* weapon = ref.Get()) {
            weapon->_itemDefinitionCache.Release();
            weapon->_weaponIconCache.Release();
        }
    }
}

// ---- missions ----
namespace {
// Checked when the catalogue comes up, so a designer sees a mission's mismatched targets at start and not only
// once that mission is played; the level flow still skips whatever does not fit.
void CheckMissionTargets(const std::vector<Platform::Ref<MissionInfo>>& missions,
                         const std::vector<Platform::Ref<Platform::SceneObject>>& templates) {
    for (std::size_t m = 0; m < missions.size(); ++m) {
        const MissionInfo* mission = missions[m].Get();
        if (mission == nullptr) continue;
        const auto& types = mission->TargetTypes();
        if (types.size() != mission->TargetCounts.size())
            Platform::Debug::LogError(fmt::format(
                "[MissionInfos]: The mission's target lists differ in length | mission = {0} | _targetTypes = {1} | "
                "TargetCounts = {2}",
                mission->name(), types.size(), mission->TargetCounts.size()));
        // Runs even when the lengths differ, so one mission can log both kinds of error.
        for (std::size_t i = 0; i < types.size(); ++i) {
            const auto type = static_cast<std::int32_t>(types[i]);
            // The type doubles as an index into the templates. With 3 templates, 2 passes if slot
            // 2 is set, while 3 and -1 are reported; the range tests stand first so that the list
            // is not indexed outside its bounds.
            const bool known = type >= 0 && static_cast<std::size_t>(type) < templates.size() &&
                               templates[static_cast<std::size_t>(type)].Get() != nullptr;
            if (!known)
                Platform::Debug::LogError(fmt::format(
                    "[MissionInfos]: The mission's target type has no rule template | mission = {0} | "
                    "_targetTypes[{1}] = {2} | _targetTypeTemplates = {3}",
                    mission->name(), i, type, templates.size()));
        }
    }
}
}  // namespace

// The check comes first but only logs, so a mission with mismatched targets still gets its
// rewards. The saved AllLevelsCount is the length of the mission list, empty slots included,
// whatever the number of table rows: 40 slots, one of them empty, save 40.
void MissionInfos::OnOnEnable() {
    CheckMissionTargets(_missions, _targetTypeTemplates);
    // Written again on every enable, so a failed write (logged by the store) mends itself.
    static_cast<void>(Platform::SaveStore::SaveInt(Utils::GameValuesKeys::Key(Utils::GameValues::AllLevelsCount),
                                                   static_cast<int>(_missions.size())));
    const auto& rows = Game::TablesContainer::GameLevels();
    const std::size_t count = RowsToApply("MissionInfos", "GameLevels", rows.size(), _missions.size());
    for (std::size_t i = 0; i < count; ++i) {
        MissionInfo* mission = _missions[i].Get();
        if (mission == nullptr) continue;
        mission->SoftCurrencyReward = rows[i].SoftReward;
        mission->HardCurrencyReward = rows[i].HardReward;
        mission->ExpReward = rows[i].ExpReward;
    }
}

// levelID is a position in the mission list, while the number saved is the asset's own LevelID;
// the two agree only as far as the content keeps them equal. Chest keys are built from the saved
// number.
void MissionInfos::StartMission(int levelID) {
    MissionInfo* mission =
        levelID >= 0 && static_cast<std::size_t>(levelID) < _missions.size() ? _missions[levelID].Get() : nullptr;
    // An id out of range and an empty slot end alike: the current mission and the saved level stay
    // as they were and no scene is asked for.
    if (mission == nullptr) {
        Platform::Debug::LogError(fmt::format("[MissionInfos]: There is no mission with this id | levelID = {0}", levelID));
        return;
    }
    _currentMissionInfo = mission;
    // The mission starts even when the store could not write (it logs why); only the resume point is lost.
    static_cast<void>(Platform::SaveStore::SaveInt(Utils::GameValuesKeys::Key(Utils::GameValues::LastPlayedLevelID),
                                                   mission->LevelID));
    // Raised last, so a handler of LoadScene already finds the new current mission and, if the
    // write succeeded, the new saved level.
    HelpfulScripts::EventSystem::EventController::Raise<HelpfulScripts::EventSystem::EventMessage::LoadScene>(
        mission->LocationScene());
}

// ---- dungeons ----
void DungeonInfo::UpdateLevelIDs() {
    // Levels reordered to ids 2, 0, 1 become 0, 1, 2 again, the state the catalogue's enable step
    // checks for. The level in play is a separate copy and keeps the id it was started with.
    for (std::size_t i = 0; i < _dungeonLevels.size(); ++i) _dungeonLevels[i].LevelID = static_cast<int>(i);
}

// The dungeon stores a copy of the level, so later edits to its level list do not reach the one in
// play. Unlike StartMission, this saves nothing and raises no event.
void DungeonInfos::StartDungeon(DungeonInfo& dungeonInfo, const DungeonLevel& dungeonLevel) {
    _currentDungeonInfo = &dungeonInfo;
    dungeonInfo.StartDungeonLevel(dungeonLevel);
}

void DungeonInfos::OnOnEnable() {
    for (const auto& ref : _dungeons) {
        const DungeonInfo* dungeon = ref.Get();
        if (dungeon == nullptr) continue;
        // Ids are reported, not corrected: ids 0, 2, 1 log two errors, for positions 1 and 2.
        const auto& levels = dungeon->DungeonLevels();
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (levels[i].LevelID != static_cast<int>(i))
                Platform::Debug::LogError(fmt::format(
                    "[DungeonInfos]: The level's LevelID is not its position | dungeon = {0} | "
                    "_dungeonLevels[{1}].LevelID = {2}",
                    dungeon->name(), i, levels[i].LevelID));
    }
}

void DungeonInfos::ReleaseAllAssets() {
    for (const auto& ref : _dungeons)
        if (DungeonInfo* dungeon = ref.Get()) dungeon->ReleaseSprite();
}

// ---- loadout ----
void PlayerInfo::SetPlayerHeroInfo(HeroInfo* hero) {
    // Stored before the event is raised, so a subscriber sees the new hero. There is no comparison
    // with the old one: setting the same hero again notifies again.
    _playerHeroInfo = hero;
    if (OnPlayerHeroInfoChange.HasSubscribers()) OnPlayerHeroInfoChange.Invoke();
}

WeaponInfo* PlayerInfo::GetWeaponInfo(int index) const {
    // Null means either a bad index or an empty slot, and neither is logged here. The sign is
    // tested before the cast, which would turn -1 into a huge position.
    if (index < 0 || index >= GetInventorySize()) return nullptr;
    return _inventroyItems[static_cast<std::size_t>(index)].Get();
}

void PlayerInfo::SetWeaponInfo(int index, WeaponInfo* weaponInfo) {
    if (index < 0 || index >= GetInventorySize()) {
        Platform::Debug::LogError(fmt::format("[PlayerInfo]: There is no weapon slot with this index | index = {0}", index));
        return;
    }
    _inventroyItems[static_cast<std::size_t>(index)] = weaponInfo;
    if (OnInventoryChange.HasSubscribers()) OnInventoryChange.Invoke();
}

void PlayerInfo::OnResetValues() {
    if (_inventroyItems.size() < static_cast<std::size_t>(kMinimumSlots)) {
        Platform::Debug::LogError(fmt::format("[PlayerInfo]: The loadout has fewer weapon slots than {0}, empty slots added | slots = {1}",
                                              kMinimumSlots, _inventroyItems.size()));
        // The loop below indexes without a check, so the list must have kMinimumSlots entries by
        // then.
        _inventroyItems.resize(kMinimumSlots);
    }
    // Starts at 1, so the weapon in slot 0 survives the reset.
    for (std::size_t i = 1; i < static_cast<std::size_t>(kMinimumSlots); ++i) _inventroyItems[i].Reset();
}

// The second argument repeats the base class, as the headers of DungeonInfo and DungeonInfos show,
// so a change of base belongs here too.
KORVANE_REGISTER_DATA_ASSET(HeroInfo, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(HeroInfos, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(WeaponInfo, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(WeaponInfos, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(MissionInfo, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(MissionInfos, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(DungeonInfo, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(DungeonInfos, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(PlayerInfo, NotUnloadableDataAsset);
KORVANE_REGISTER_DATA_ASSET(EquipmentAnimationInfo, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(WorldLocationInfo, Platform::DataAsset);
KORVANE_REGISTER_RECORD(DungeonLevel);
KORVANE_REGISTER_RECORD(EquipmentClipTransition);

}  // namespace Korvane::Scripts::DataAssets
