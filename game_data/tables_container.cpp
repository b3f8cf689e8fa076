#include "game_data/tables_container.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/assets/assets.h"
#include "platform/assets/text_asset.h"
#include "platform/core/json_read.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"

namespace Korvane::Scripts::Game {

namespace {

using Json = nlohmann::json;

// A missing member keeps the row's default; a member of the wrong kind fails the whole table.
template <class F>
void Member(const Json& row, const char* name, F& out) {
    auto it = row.find(name);
    if (it == row.end() || it->is_null()) return;
    if constexpr (std::is_arithmetic_v<F>) {
        if (!Platform::JsonRead::NumberFits(*it, out))
            throw std::runtime_error(fmt::format("{} = {} does not fit an int", name, it->dump()));
    } else {
        out = it->get<F>();  // throws type_error on a wrong kind: caught by the loader
    }
}

void FromRow(const Json& row, PlayerLevelsTableModel& m) {
    Member(row, "LevelNum", m.LevelNum);
    Member(row, "ExpToNextLevel", m.ExpToNextLevel);
    Member(row, "RewardSoft", m.RewardSoft);
    Member(row, "RewardHard", m.RewardHard);
}
void FromRow(const Json& row, GameLevelsTableModel& m) {
    Member(row, "LevelID", m.LevelID);
    Member(row, "TargetsCount", m.TargetsCount);
    Member(row, "SoftReward", m.SoftReward);
    Member(row, "HardReward", m.HardReward);
    Member(row, "ExpReward", m.ExpReward);
}
void FromRow(const Json& row, ShopItemTableModel& m) {
    Member(row, "ID", m.ID);
    Member(row, "CurrencyTypeName", m.CurrencyTypeName);
    Member(row, "CurrencyTypeID", m.CurrencyTypeID);
    Member(row, "PriceAmount", m.PriceAmount);
    Member(row, "Name", m.Name);
}
void FromRow(const Json& row, DailyRewardsTableModel& m) {
    Member(row, "DayID", m.DayID);
    Member(row, "RewardType", m.RewardType);
    Member(row, "RewardTypeID", m.RewardTypeID);
    Member(row, "Reward", m.Reward);
}

bool PlainTablesAllowed() {
    const Json& raw = Platform::Engine::Current().Settings().raw;
    const auto pointer = Json::json_pointer("/saveStore/allowPlainTables");
    return raw.contains(pointer) && raw[pointer].is_boolean() && raw[pointer].get<bool>();
}

// The decrypted text of the table, or a reason why there is none.
bool ReadTableText(FileNames table, std::string& text, std::string& reason) {
    const std::string address = Platform::ToString(table);
    auto handle = Platform::Assets::LoadAssetAsync<Platform::TextAsset>(address);
    handle.WaitForCompletion();
    Platform::TextAsset* asset = handle.Result().Get();
    if (asset == nullptr) {
        reason = "no text asset with that address";
        return false;
    }
    const std::string& stored = asset->text();
    if (!stored.empty() && stored.front() == '[') {
        if (!PlainTablesAllowed()) {
            reason = "plain text, and saveStore.allowPlainTables is off";
            return false;
        }
        text = stored;
        return true;
    }
    if (!Platform::SaveStore::DecryptString(stored, text)) {
        reason = "could not be deciphered";
        return false;
    }
    return true;
}

template <class Row>
const std::vector<Row>& Table(std::optional<std::vector<Row>>& cache, FileNames table) {
    if (cache) return *cache;
    std::vector<Row> rows;
    std::string text;
    std::string reason;
    if (ReadTableText(table, text, reason)) {
        try {
            std::string error;
            const Json doc = Platform::JsonRead::Parse(text, &error);
            if (doc.is_discarded()) throw std::runtime_error(error);
            if (!doc.is_array()) throw std::runtime_error("not a JSON array of rows");
            for (const Json& element : doc) {
                if (!element.is_object()) throw std::runtime_error("a row is not an object");
                Row row;
                FromRow(element, row);
                rows.push_back(std::move(row));
            }
        } catch (const std::exception& e) {
            rows.clear();
            reason = e.what();
        }
    }
    if (!reason.empty())
        Platform::Debug::LogError(fmt::format("[TablesContainer]: Failed to load table, read as empty | name = {0} | reason = {1}",
                                              Platform::ToString(table), reason));
    cache = std::move(rows);
    return *cache;
}

TablesCache& Cache() { return Platform::Engine::Current().Subsystem<TablesCache>(); }

}  // namespace

const std::vector<PlayerLevelsTableModel>& TablesContainer::PlayerLevels() {
    return Table(Cache()._playerLevels, FileNames::PlayerLevels);
}
const std::vector<GameLevelsTableModel>& TablesContainer::GameLevels() {
    return Table(Cache()._gameLevels, FileNames::GameLevels);
}
const std::vector<ShopItemTableModel>& TablesContainer::WeaponPrices() {
    return Table(Cache()._weaponPrices, FileNames::WeaponPrices);
}
const std::vector<ShopItemTableModel>& TablesContainer::HeroPrices() {
    return Table(Cache()._heroPrices, FileNames::HeroPrices);
}
const std::vector<DailyRewardsTableModel>& TablesContainer::DailyRewards() {
    return Table(Cache()._dailyRewards, FileNames::DailyRewards);
}

}  // namespace Korvane::Scripts::Game
