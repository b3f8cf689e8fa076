#include "platform/save/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

namespace Korvane::Platform::AtomicFile {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

// Returns false so that a failing step can record its error and leave in one statement.
bool Fail(Failure& failure, std::string step, std::string error) {
    failure = {std::move(step), std::move(error)};
    return false;
}

// Gives a form such as 20300102T030405. Two calls within a second give the same text, which is why
// MoveAside also counts.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%S", &utc);
    return buffer;
}

// The first name is "<file>.tmp-<pid>"; when something already sits there (a leftover, a planted link) the
// next tries add random digits, "<file>.tmp-<pid>-<n>", so the write goes on without ever touching what is
// there, and the name still says which process is writing it.
int CreateTemp(const fs::path& path, std::string& temp) {
    static thread_local std::minstd_rand pick{std::random_device{}()};
    const std::string pid = std::to_string(::getpid());
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = path.string() + ".tmp-" + pid + (attempt == 0 ? std::string() : "-" + std::to_string(pick()));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool Replace(const fs::path& path, std::string_view bytes, Failure& failure,
             const std::function<bool()>& beforeRename) {
    const fs::path folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return Fail(failure, "create folder", ec.message());

    std::string temp;
    const int fd = CreateTemp(path, temp);
    if (fd < 0) return Fail(failure, "open", ErrnoText());
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
    // simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string error = n == 0 ? std::string("no space written") : ErrnoText();
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(failure, "write", error);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) {
        const std::string error = ErrnoText();
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(failure, "fsync", error);
    }
    if (::close(fd) != 0) {
        const std::string error = ErrnoText();
        ::unlink(temp.c_str());
        return Fail(failure, "close", error);
    }
    // The target is still untouched here, so a hook that returns false leaves the old contents in
    // place.
    if (beforeRename && !beforeRename()) return Fail(failure, "before rename", "stopped");
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string error = ErrnoText();
        ::unlink(temp.c_str());
        return Fail(failure, "rename", error);
    }
    // The rename is durable only once the folder's entry is on disk.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open or flush the folder does not make the
    // call fail.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits after ".tmp-": "<pid>" or "<pid>-<n>"; empty when the name is no temporary.
std::string_view TempSuffix(std::string_view name) {
    const std::size_t mark = name.rfind(".tmp-");
    if (mark == std::string_view::npos || mark == 0) return {};
    const std::string_view suffix = name.substr(mark + 5);
    const std::size_t dash = suffix.find('-');
    if (dash == std::string_view::npos) return AllDigits(suffix) ? suffix : std::string_view();
    return AllDigits(suffix.substr(0, dash)) && AllDigits(suffix.substr(dash + 1)) ? suffix : std::string_view();
}

// Another process of this machine still runs under the id. A write in flight is that process's own: removing
// its temporary makes its rename fail and loses what it was saving. An id that can't be a process is gone.
bool WriterIsRunning(std::string_view suffix) {
    const std::string_view digits = suffix.substr(0, suffix.find('-'));
    if (digits.size() > 9) return false;
    const long pid = std::stol(std::string(digits));
    if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;  // this process writes nothing now
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string_view TempOwner(std::string_view name) {
    const std::string_view suffix = TempSuffix(name);
    if (suffix.empty()) return {};
    return name.substr(0, name.size() - suffix.size() - 5);
}

void SweepTemps(const fs::path& folder, const std::function<bool(std::string_view owner)>& belongs,
                const std::function<void(const std::string& name)>& removed) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string_view owner = TempOwner(name);
        std::error_code typeError;
        // A link at a temporary's name is removed as a link; its target is never touched.
        const fs::file_status status = it->symlink_status(typeError);
        if (owner.empty() || !belongs(owner) || (!fs::is_regular_file(status) && !fs::is_symlink(status)) ||
            WriterIsRunning(TempSuffix(name)))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError) && removed) removed(name);
    }
}

fs::path MoveAside(const fs::path& file, std::error_code& ec) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    fs::path target = base;
    // rename would silently replace an existing file, so names are tried until one is free: the
    // plain stamp, then "-1", "-2". symlink_status makes a dangling link count as taken.
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
    // Sets ec afresh, so an error left by the search for a name is not reported; on failure the
    // returned path is empty.
    fs::rename(file, target, ec);
    return ec ? fs::path() : target;
}

}  // namespace Korvane::Platform::AtomicFile
