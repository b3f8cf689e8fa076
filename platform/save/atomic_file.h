// Whole-file replacement and damaged-file handling shared by the save store and the service files that live
// beside it in the save folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Korvane::Platform::AtomicFile {

struct Failure {
    std::string step;   // "create folder", "open", "write", "fsync", "close", "before rename", "rename"
    std::string error;  // the system's reason
};

// Replaces `path` whole: a temporary beside it, fsync, rename, fsync of the folder. The temporary is created
// exclusively and never through a link, so a link planted at its name cannot redirect the bytes or turn the
// file into a link. `beforeRename` (tests) returning false stops there, leaving the temporary as a crash
// would.
bool Replace(const std::filesystem::path& path, std::string_view bytes, Failure& failure,
             const std::function<bool()>& beforeRename = {});

// "<file>.tmp-<pid>" or "<file>.tmp-<pid>-<n>": the temporaries Replace makes. Returns the file's own name, or
// empty when not one.
std::string_view TempOwner(std::string_view name);

// Removes every regular temporary in `folder` whose owner `belongs` accepts and whose writing process is gone
// (a write that never reached its rename leaves dead weight: the old file is whole); a temporary of a process
// that still runs is its write in flight and stays. `removed` hears each file name removed.
void SweepTemps(const std::filesystem::path& folder,
                const std::function<bool(std::string_view owner)>& belongs,
                const std::function<void(const std::string& name)>& removed);

// Renames a damaged file to "<file>.corrupt-<UTC stamp>[-n]", bytes untouched, and returns the new path;
// empty with `ec` set when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::error_code& ec);

}  // namespace Korvane::Platform::AtomicFile
