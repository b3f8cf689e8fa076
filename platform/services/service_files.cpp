/*
 * Gives file-backed services whole-file replacement, temporary clean-up, line appends, reads and
 * random ids. Replacement and clean-up go through AtomicFile, while AppendLine uses the POSIX
 * calls directly. Both writers report failure as false plus a text naming the step that failed;
 * ReadAll reports it as an empty string.
 */
#include "platform/services/service_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/save/atomic_file.h"

namespace Korvane::Platform::ServiceFiles {

namespace fs = std::filesystem;

namespace {
std::string ErrnoText() {
    return std::strerror(errno);
}

}  // namespace

bool WriteAtomically(const fs::path& path, std::string_view bytes, std::string& error) {
    AtomicFile::Failure failure;
    if (AtomicFile::Replace(path, bytes, failure)) return true;
    error = failure.step + ": " + failure.error;
    return false;
}

void SweepTempsOf(const fs::path& path) {
    // Only temporaries whose owner is exactly this file name are removed, so another file's
    // unfinished write in the same folder stays.
    const std::string own = path.filename().string();
    AtomicFile::SweepTemps(
        path.parent_path(), [&own](std::string_view owner) { return owner == own; },
        [](const std::string& name) { Debug::LogWarning("[ServiceFiles]: Removed an unfinished write | file = " + name); });
}

bool AppendLine(const fs::path& path, std::string_view line, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "create folder: " + ec.message();
        return false;
    }
    // Never through a link: a link planted at the log's name would send the lines elsewhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "open: " + ErrnoText();
        return false;
    }
    std::string bytes(line);
    bytes += '\n';
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The text must be built before close, which may overwrite errno; a write of 0 bytes
            // sets no errno, so it gets its own words.
            error = "write: " + (n == 0 ? std::string("no space written") : ErrnoText());
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "close: " + ErrnoText();
        return false;
    }
    return true;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string GenerateId() {
    static std::mt19937_64 engine{[] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }()};
    // Each draw is padded to 16 digits, so a small value such as 0x2a still fills its half.
    return fmt::format("{:016x}{:016x}", engine(), engine());
}

}  // namespace Korvane::Platform::ServiceFiles
