// The bundled content with one file replaced, played for a few hundred frames of seeded random input from a
// fresh save (mission 0: the Game scene, its level, its machines, its tables). The input is the replaced
// file's path inside content/ on the first line, then the file's bytes. Whatever the file holds, the run ends
// with an exit code (0, or 1 for content that fails to load), never a crash, a sanitizer report or a hang.
#include <system_error>

#include "app/run.h"
#include "fuzz/fuzz_support.h"

using namespace Korvane;

namespace {

namespace fs = std::filesystem;

// One copy of the bundled content per process; each input replaces one file and puts it back afterwards.
const fs::path& ContentCopy() {
    static const fs::path copy = [] {
        const fs::path folder = Fuzz::FreshFolder("bundled") / "content";
        fs::copy(fs::path(KORVANE_SOURCE_DIR) / "content", folder, fs::copy_options::recursive);
        return folder;
    }();
    return copy;
}

// A relative path that stays inside the folder: no root, no "..", not empty.
bool InsideFolder(const fs::path& relative) {
    if (relative.empty() || relative.has_root_path()) return false;
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return true;
}

}  // namespace

KORVANE_FUZZ_HARNESS(content_folder) {
    const std::string_view bytes = Fuzz::Text(data, size);
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) return 0;
    const fs::path relative(std::string(bytes.substr(0, newline)));
    if (!InsideFolder(relative)) return 0;
    const fs::path& content = ContentCopy();
    const fs::path target = content / relative;
    std::error_code ec;
    if (fs::is_directory(target, ec)) return 0;
    const bool existed = fs::is_regular_file(target, ec);
    const std::string original = existed ? Fuzz::ReadFile(target) : std::string();
    Fuzz::WriteFile(target, bytes.substr(newline + 1));

    App::RunOptions options;
    options.frames = 300;
    options.saveDir = Fuzz::FreshFolder("save");
    options.contentDir = content;
    options.randomInputSeed = 7;
    options.quiet = true;
    const int code = App::Run(options);

    if (existed) {
        Fuzz::WriteFile(target, original);
    } else {
        fs::remove(target, ec);
    }
    if (code != 0 && code != 1) Fuzz::Broken("the run ended with exit code " + std::to_string(code));
    return 0;
}
