// A fuzzed balance table (plain text, as the project may allow): every table reads as rows or as empty with
// one error naming it, never a crash or an out-of-range conversion.
#include "fuzz/fuzz_support.h"
#include "game_data/tables_container.h"
#include "platform/content/content.h"

using namespace Korvane;
using namespace Korvane::Platform;

KORVANE_FUZZ_HARNESS(balance_tables) {
    const auto root = Fuzz::FreshFolder("content");
    const auto save = Fuzz::FreshFolder("save");
    const nlohmann::json asset = {{"$type", "TextAsset"}, {"text", std::string(Fuzz::Text(data, size))}};
    for (const char* name : {"PlayerLevels", "GameLevels", "WeaponPrices", "HeroPrices", "DailyRewards"}) {
        nlohmann::json file = asset;
        file["$id"] = std::string("tables/") + name;
        file["address"] = name;
        Fuzz::WriteFile(root / "tables" / (std::string(name) + ".table.txt"),
                        file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    ProjectSettings settings;
    settings.raw["saveStore"]["allowPlainTables"] = true;
    Fuzz::EngineScope scope(save, settings);
    Content::Mount(root);
    using Scripts::Game::TablesContainer;
    (void)TablesContainer::PlayerLevels();
    (void)TablesContainer::GameLevels();
    (void)TablesContainer::WeaponPrices();
    (void)TablesContainer::HeroPrices();
    (void)TablesContainer::DailyRewards();
    return 0;
}
