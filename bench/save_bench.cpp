// A save batch of 200 keys against the floor it cannot beat: writing the same bytes with a plain
// write, fsync and rename. Both pay one fsync of the file and one of the folder; the difference is the
// store's own work (entry building, JSON dump, cache update). Goal: the batch costs at most 2x the floor.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/ratio.h"
#include "platform/core/engine.h"
#include "platform/save/save_store.h"

namespace {

using namespace Korvane::Platform;

constexpr int kKeys = 200;

std::string KeyName(int i) { return "IsChestWasOpened_" + std::to_string(i); }

KORVANE_RATIO(SaveBatch200, "save: batch of 200 keys / plain write+fsync+rename", 2.0) {
    EngineConfig config;
    config.consoleLog = false;
    Engine& engine = Engine::Create(std::move(config));
    // The bytes the store writes for the same 200 keys.
    nlohmann::json doc = nlohmann::json::object();
    for (int i = 0; i < kKeys; ++i) doc[KeyName(i)] = {{"type", "int"}, {"value", i}};
    const std::string bytes = doc.dump(2) + "\n";
    const std::filesystem::path file = engine.SaveDir() / "Plain.sav";
    const std::filesystem::path temp = engine.SaveDir() / "Plain.sav.tmp";
    const std::string folder = engine.SaveDir().string();
    int round = 0;
    ratio.UseClock(Korvane::Bench::Ratio::Clock::Wall);  // both sides wait on fsync, which is the floor
    ratio.Compare(
        [&] {
            auto batch = SaveStore::BeginBatch();
            for (int i = 0; i < kKeys; ++i) benchmark::DoNotOptimize(SaveStore::Save(KeyName(i), round + i));
            batch.Commit();
            ++round;
        },
        [&] {
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
            ::fsync(fd);
            ::close(fd);
            ::rename(temp.c_str(), file.c_str());
            const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(dirFd);
            ::close(dirFd);
        });
    Engine::Shutdown();
}

}  // namespace

KORVANE_BENCH_MAIN()
