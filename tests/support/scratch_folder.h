// For tests that need folders of their own under the system's temporary folder: the source tree, a folder
// that removes itself with everything in it, and a fixture holding one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace Korvane::Testing {

// The source tree, which ctest names for every test; a test binary run by hand from the tree's root finds it too.
inline std::filesystem::path SourceDir() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".");
}

// "<temp>/<prefix><pid>_<suite>_<test>", one folder even for a parameterised test, whose names hold "/"
// ("Cases/Suite", "Test/Case"): taken as they are, they made nested folders, and removing the innermost left
// the outer ones behind after every run.
inline std::filesystem::path ScratchPath(const std::string& prefix) {
    std::string name = std::to_string(::getpid());
    if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) c = '_';
    return std::filesystem::temp_directory_path() / (prefix + name);
}

// An empty folder at ScratchPath(prefix), removed with all it holds when this goes, so a test that fails half
// way leaves nothing behind either.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) : _path(ScratchPath(prefix)) {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
        std::filesystem::create_directories(_path, ignored);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }
    operator const std::filesystem::path&() const { return _path; }

private:
    std::filesystem::path _path;
};

class ScratchFolderTest : public testing::Test {
protected:
    explicit ScratchFolderTest(std::string prefix) : _prefix(std::move(prefix)) {}

    void SetUp() override {
        dir = ScratchPath(_prefix);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;

private:
    std::string _prefix;
};

}  // namespace Korvane::Testing
