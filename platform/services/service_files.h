// File helpers shared by the stand-ins that keep state in the save folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Korvane::Platform::ServiceFiles {

// Replaces `path` whole (temporary, fsync, rename), so a crash leaves the old or the new file, never a torn
// one. On failure returns false with the reason in `error`; the old file is kept.
bool WriteAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Removes the temporaries a crashed WriteAtomically of `path` left beside it; each removal is logged.
void SweepTempsOf(const std::filesystem::path& path);

// Appends one line (a newline is added). False with the reason on failure.
bool AppendLine(const std::filesystem::path& path, std::string_view line, std::string& error);

// The whole file; empty when it does not exist or cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// 32 lower-case hex digits from the system's random source: safe as a file name on every file system.
std::string GenerateId();

}  // namespace Korvane::Platform::ServiceFiles
