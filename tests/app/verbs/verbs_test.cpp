// The command line as a tester or a script drives it: a failure is a message naming the argument and a
// non-zero exit, never a crash or a silent 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"

namespace Korvane::App {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exit = 0;
    std::string out;
    std::string err;
};

// Runs the program's entry point inside the test process with "korvane" as the program name, and
// returns its exit code with both captured streams. Each capture is read back before returning,
// because gtest allows only one capture per stream at a time.
Outcome Korvane(std::vector<std::string> args) {
    args.insert(args.begin(), "korvane");
    // The pointers are taken after the insert above, which moves the strings; pointers taken
    // earlier would dangle. The argument list is a copy, so the entry point gets writable text of
    // its own.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome o;
    o.exit = Main(static_cast<int>(argv.size()), argv.data());
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

class VerbsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. A parameterized test has a slash
        // in its name, so its folder is nested and needs the create_directories calls below.
        dir = fs::temp_directory_path() / ("korvane_verbs_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        fs::create_directories(dir / "save");
        // A plain file to pass where a folder is expected. The temporary stream closes at the end
        // of the statement, so the byte is on disk before the test starts.
        std::ofstream(dir / "a-file") << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* relative) const { return (dir / relative).string(); }
    fs::path dir;
};

// One bad command line: the arguments added to a quiet run, and the text that the error output
// must contain.
struct BadRun {
    const char* name;
    std::vector<std::string> args;
    const char* argument;
};

class BadRunTest : public VerbsTest, public testing::WithParamInterface<BadRun> {};

TEST_P(BadRunTest, EndsNonZeroNamingTheArgument) {
    std::vector<std::string> args{"run", "--quiet"};
    // A leading @ marks a path inside the test's folder, which is not known when the cases are
    // listed: "@missing" becomes the folder's path plus "missing".
    for (std::string a : GetParam().args) args.push_back(a.rfind("@", 0) == 0 ? Path(a.c_str() + 1) : a);
    // What a case leaves out is good: the test's own empty content and save folders.
    const auto has = [&args](const char* option) {
        return std::find(args.begin(), args.end(), option) != args.end();
    };
    // Filling the gaps leaves one cause of failure per case. ContentMissing brings its own
    // --content, so it gets only a good --save-dir.
    if (!has("--content")) args.insert(args.end(), {"--content", Path("content")});
    if (!has("--save-dir")) args.insert(args.end(), {"--save-dir", Path("save")});
    const Outcome o = Korvane(args);
    EXPECT_NE(o.exit, 0) << o.out;
    EXPECT_THAT(o.err, testing::HasSubstr(GetParam().argument));
    EXPECT_THAT(o.out, testing::Not(testing::HasSubstr("finished after")));
}

// 1e30 parses as a number but is far beyond a 64-bit count, and "nan" is accepted by the usual
// float parsers, so neither is caught by a syntax check alone. The last case is about the
// combination of two options.
INSTANTIATE_TEST_SUITE_P(
    Args, BadRunTest,
    testing::Values(BadRun{"SecondsPastTheFrameCounter", {"--seconds", "1e30"}, "--seconds"},
                    BadRun{"SecondsNotANumber", {"--seconds", "nan"}, "--seconds"},
                    BadRun{"ContentMissing", {"--content", "@missing"}, "--content"},
                    BadRun{"ContentAFile", {"--content", "@a-file"}, "--content"},
                    BadRun{"InputAFolder", {"--input", "@save"}, "--input"},
                    BadRun{"SaveDirAFile", {"--save-dir", "@a-file"}, "--save-dir"},
                    BadRun{"SeedWithRandomInput", {"--seed", "3", "--random-input", "4"}, "--seed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest float is about 3.4e38, so 1e39 overflows it while still fitting a double. The empty
// folder shows that the refusal comes before any file is created.
TEST_F(VerbsTest, SaveSetRefusesAFloatBeyondFloatAndWritesNothing) {
    const Outcome o = Korvane({"save", "set", "F", "1e39", "--type", "float", "--save-dir", Path("save"),
                               "--content", Path("content")});
    EXPECT_EQ(o.exit, 2);
    EXPECT_THAT(o.err, testing::HasSubstr("\"1e39\" is not a float"));
    EXPECT_TRUE(fs::is_empty(dir / "save"));
}

TEST_F(VerbsTest, SaveVerbsOnASaveNestedPastTheLimitMoveItAsideAndCarryOn) {
    // The brackets balance, so the text is well-formed JSON and only its depth of 100000 arrays
    // can be the reason to reject it.
    const std::string deep = "{\"K\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::ofstream(dir / "save" / "SaveFile.sav") << deep;
    const std::vector<std::string> where{"--save-dir", Path("save"), "--content", Path("content")};
    auto with = [&where](std::vector<std::string> args) {
        args.insert(args.end(), where.begin(), where.end());
        return args;
    };
    EXPECT_EQ(Korvane(with({"save", "list"})).exit, 0);
    EXPECT_EQ(Korvane(with({"save", "delete", "K"})).exit, 0);
    EXPECT_EQ(Korvane(with({"save", "set", "K", "1", "--type", "int"})).exit, 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "save")) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are indexed. Exactly two
    // files after three verbs means that the bad save was moved aside once, and the last check
    // wants it unchanged byte for byte.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "SaveFile.sav");
    std::ifstream aside(dir / "save" / names[1]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), deep);
}

TEST_F(VerbsTest, ControlCharactersInKeysAreEscapedWhenPrinted) {
    // The key holds an escape byte followed by [2J, which clears a terminal if printed raw. The
    // output must show it as the four characters \x1B instead, both when setting and when listing.
    const Outcome set =
        Korvane({"save", "set", "a\x1b[2Jb", "v", "--save-dir", Path("save"), "--content", Path("content")});
    EXPECT_EQ(set.exit, 0);
    EXPECT_THAT(set.out, testing::HasSubstr("a\\x1B[2Jb = v"));
    EXPECT_THAT(set.out, testing::Not(testing::HasSubstr("\x1b")));
    const Outcome list = Korvane({"save", "list", "--save-dir", Path("save"), "--content", Path("content")});
    EXPECT_THAT(list.out, testing::Not(testing::HasSubstr("\x1b")));
}

}  // namespace
}  // namespace Korvane::App
