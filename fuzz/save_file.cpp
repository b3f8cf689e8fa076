// A fuzzed main save file. The oracle: a file the store can't use is moved aside byte-identical and reads as
// empty; a file it keeps is left untouched and a value saved on top of it loads back after a restart.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/core/json_read.h"
#include "platform/save/save_store.h"

using namespace Korvane;
using namespace Korvane::Platform;
namespace fs = std::filesystem;

KORVANE_FUZZ_HARNESS(save_file) {
    const std::string_view bytes = Fuzz::Text(data, size);
    const auto save = Fuzz::FreshFolder("save");
    const fs::path main = save / "SaveFile.sav";
    Fuzz::WriteFile(main, bytes);
    {
        Fuzz::EngineScope scope(save);
        for (const std::string& key : SaveStore::GetKeys()) {
            (void)SaveStore::LoadInt(key, 0);
            (void)SaveStore::LoadFloat(key, 0);
            (void)SaveStore::LoadString(key, "");
        }
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(save))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                aside.push_back(entry.path());
        const nlohmann::json doc = JsonRead::Parse(bytes);
        const bool usable = !doc.is_discarded() && doc.is_object();
        if (usable != aside.empty()) Fuzz::Broken("a usable file was moved aside, or a damaged one kept");
        if (!usable && Fuzz::ReadFile(aside[0]) != bytes) Fuzz::Broken("the moved-aside bytes differ");
        if (usable && Fuzz::ReadFile(main) != bytes) Fuzz::Broken("reading changed the file");
        if (!SaveStore::Save("FuzzProbe", 42)) Fuzz::Broken("a value could not be saved over the file");
    }
    Fuzz::EngineScope restarted(save);
    if (SaveStore::LoadInt("FuzzProbe", 0) != 42)
        Fuzz::Broken("a value saved over the file did not load back");
    return 0;
}
