// The five balance tables, each read once per process from its enciphered text asset (addressed by the
// FileNames member name), decrypted with the save store's string cipher under the key in project settings,
// and parsed as a JSON array of rows, each read by the type registry's record reader (a missing or null
// member keeps the row's default, a member of the wrong kind fails the table). A table that is missing, undecipherable or malformed is logged once by
// name and read as empty, so start-up goes on with the callers' empty-table results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Game {

#define KORVANE_FILE_NAMES(X) X(GameLevels, 0) X(PlayerLevels, 1) X(WeaponPrices, 2) X(HeroPrices, 3) X(DailyRewards, 4)
KORVANE_ENUM(FileNames, std::int32_t, KORVANE_FILE_NAMES)

// "PlayerLevels": one row per level, ascending; ExpToNextLevel is cumulative.
struct PlayerLevelsTableModel {
    int LevelNum = 0;
    int ExpToNextLevel = 0;
    int RewardSoft = 0;
    int RewardHard = 0;

    static void Reflect(Platform::TypeBuilder<PlayerLevelsTableModel>& type) {
        type.Field("LevelNum", &PlayerLevelsTableModel::LevelNum)
            .Field("ExpToNextLevel", &PlayerLevelsTableModel::ExpToNextLevel)
            .Field("RewardSoft", &PlayerLevelsTableModel::RewardSoft)
            .Field("RewardHard", &PlayerLevelsTableModel::RewardHard);
    }
};

// "GameLevels": row i for the mission at catalogue index i. LevelID and TargetsCount are carried only.
struct GameLevelsTableModel {
    int LevelID = 0;
    int TargetsCount = 0;
    int SoftReward = 0;
    int HardReward = 0;
    int ExpReward = 0;

    static void Reflect(Platform::TypeBuilder<GameLevelsTableModel>& type) {
        type.Field("LevelID", &GameLevelsTableModel::LevelID)
            .Field("TargetsCount", &GameLevelsTableModel::TargetsCount)
            .Field("SoftReward", &GameLevelsTableModel::SoftReward)
            .Field("HardReward", &GameLevelsTableModel::HardReward)
            .Field("ExpReward", &GameLevelsTableModel::ExpReward);
    }
};

// "WeaponPrices" and "HeroPrices": row i for catalogue entry i. ID is carried only.
struct ShopItemTableModel {
    int ID = 0;
    std::string CurrencyTypeName;
    int CurrencyTypeID = 0;
    int PriceAmount = 0;
    std::string Name;

    static void Reflect(Platform::TypeBuilder<ShopItemTableModel>& type) {
        type.Field("ID", &ShopItemTableModel::ID)
            .Field("CurrencyTypeName", &ShopItemTableModel::CurrencyTypeName)
            .Field("CurrencyTypeID", &ShopItemTableModel::CurrencyTypeID)
            .Field("PriceAmount", &ShopItemTableModel::PriceAmount)
            .Field("Name", &ShopItemTableModel::Name);
    }
};

// "DailyRewards": row i for day index i. RewardType is for people; code reads RewardTypeID.
struct DailyRewardsTableModel {
    int DayID = 0;
    std::string RewardType;
    int RewardTypeID = 0;
    int Reward = 0;

    static void Reflect(Platform::TypeBuilder<DailyRewardsTableModel>& type) {
        type.Field("DayID", &DailyRewardsTableModel::DayID)
            .Field("RewardType", &DailyRewardsTableModel::RewardType)
            .Field("RewardTypeID", &DailyRewardsTableModel::RewardTypeID)
            .Field("Reward", &DailyRewardsTableModel::Reward);
    }
};

class TablesContainer final {
public:
    static const std::vector<PlayerLevelsTableModel>& PlayerLevels();
    static const std::vector<GameLevelsTableModel>& GameLevels();
    static const std::vector<ShopItemTableModel>& WeaponPrices();
    static const std::vector<ShopItemTableModel>& HeroPrices();
    static const std::vector<DailyRewardsTableModel>& DailyRewards();
};

// The per-engine cache behind TablesContainer, so every engine (and every test) starts unloaded.
class TablesCache final : public Platform::EngineSubsystem {
public:
    std::optional<std::vector<PlayerLevelsTableModel>> _playerLevels;
    std::optional<std::vector<GameLevelsTableModel>> _gameLevels;
    std::optional<std::vector<ShopItemTableModel>> _weaponPrices;
    std::optional<std::vector<ShopItemTableModel>> _heroPrices;
    std::optional<std::vector<DailyRewardsTableModel>> _dailyRewards;
};

}  // namespace Korvane::Scripts::Game
