/*
 * Loads the balance tables on demand and keeps them for the life of the engine. An accessor passes
 * its slot in TablesCache and its table name to Table, which returns the filled slot or loads the
 * text, parses it and reads it row by row. The slot is filled even when loading fails, so a failed
 * table is logged once and not tried again. Loading waits for the asset, so the first call for a
 * table blocks its caller.
 */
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

// Collects the first error of the record reader; unknown members (columns for people) are not reported.
class RowContext final : public Platform::ReportOnlyContext {
public:
    std::string firstError;
    void Report(bool error, const std::string& line) override {
        // Keeps the earliest error line, so a row with two bad members is reported by the first of
        // them. Lines that are not errors are dropped and do not fail the table.
        if (error && firstError.empty()) firstError = line;
    }
};

bool PlainTablesAllowed() { return Platform::Engine::Current().Settings().saveStore.allowPlainTables; }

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
    // A first character of '[' marks a plain JSON array. Any other text, including an empty one or
    // an array with a space before the bracket, is treated as enciphered.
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
    // A filled slot is returned as it is and not assigned again here, so references handed out by
    // earlier calls stay valid while the cache lives.
    if (cache) return *cache;
    std::vector<Row> rows;
    std::string text;
    std::string reason;
    if (ReadTableText(table, text, reason)) {
        try {
            std::string error;
            const Json doc = Platform::JsonRead::Parse(text, &error);
            // The parser reports bad text through a discarded value; throwing here sends it down
            // the same path as a wrong shape or a bad row.
            if (doc.is_discarded()) throw std::runtime_error(error);
            if (!doc.is_array()) throw std::runtime_error("not a JSON array of rows");
            RowContext context;
            context.SetFile(Platform::ToString(table));
            for (std::size_t i = 0; i < doc.size(); ++i) {
                if (!doc[i].is_object()) throw std::runtime_error("a row is not an object");
                Json element = doc[i];
                // erase returns the iterator after the removed member, so only kept members are
                // stepped over with ++. A row {"LevelNum": 3, "RewardSoft": null} loses its second
                // member and is read as LevelNum 3 with RewardSoft at its default 0.
                for (auto it = element.begin(); it != element.end();) it = it->is_null() ? element.erase(it) : ++it;
                Platform::PointerScope at(context, i);
                Row row;
                Platform::ReadValue(element, row, context);
                if (!context.firstError.empty()) throw std::runtime_error(context.firstError);
                rows.push_back(std::move(row));
            }
        } catch (const std::exception& e) {
            // Rows match their subjects by position, so a partial table is not kept: an error in
            // row 3 also discards rows 0 to 2.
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
