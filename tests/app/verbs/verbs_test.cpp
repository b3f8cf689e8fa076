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

#include <CLI/CLI.hpp>

#include <functional>
#include <stdexcept>

#include "app/cli.h"
#include "platform/core/engine.h"
#include "tests/support/scratch_folder.h"

namespace Korvane::App {
namespace {

namespace fs = std::filesystem;

// What one in-process run of the command line left behind. The two streams are kept apart so that
// a test can demand a message on stderr and its absence on stdout.
struct Outcome {
    int exit = 0;
    std::string out;
    std::string err;
};

// Calls Main in this process, with the program name put in front as argv[0]. A crash in a verb
// therefore takes the test binary down with it.
Outcome Korvane(std::vector<std::string> args) {
    args.insert(args.begin(), "korvane");
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so they are taken after the insert, which may
    // move the strings, and `args` must stay unchanged until Main returns.
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome o;
    o.exit = Main(static_cast<int>(argv.size()), argv.data());
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// Gives each test its own folder tree: an empty content folder, an empty save folder and a plain
// file to pass where a folder is expected.
class VerbsTest : public testing::Test {
protected:
    void SetUp() override {
        dir = Testing::ScratchPath("korvane_verbs_");
        // Clears what a run that died before TearDown may have left; removing a path that does not
        // exist is no error.
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        fs::create_directories(dir / "save");
        std::ofstream(dir / "a-file") << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* relative) const { return (dir / relative).string(); }
    fs::path dir;
};

// One refused command line. `name` becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores; `argument` is the text stderr must contain.
struct BadRun {
    const char* name;
    std::vector<std::string> args;
    const char* argument;
};

class BadRunTest : public VerbsTest, public testing::WithParamInterface<BadRun> {};

TEST_P(BadRunTest, EndsNonZeroNamingTheArgument) {
    std::vector<std::string> args{"run", "--quiet"};
    // A leading "@" marks a path inside the scratch folder, which is not known yet when the table
    // is built: "@a-file" becomes the full path of a-file.
    for (std::string a : GetParam().args) args.push_back(a.rfind("@", 0) == 0 ? Path(a.c_str() + 1) : a);
    // What a case leaves out is good: the test's own empty content and save folders.
    const auto has = [&args](const char* option) {
        // Compares whole arguments, so a case has to pass an option and its value as two entries;
        // "--content=x" would not be found and a second --content would be added.
        return std::find(args.begin(), args.end(), option) != args.end();
    };
    if (!has("--content")) args.insert(args.end(), {"--content", Path("content")});
    if (!has("--save-dir")) args.insert(args.end(), {"--save-dir", Path("save")});
    const Outcome o = Korvane(args);
    EXPECT_EQ(o.exit, 2) << o.out;
    EXPECT_THAT(o.err, testing::HasSubstr(GetParam().argument));
    EXPECT_LT(o.err.size(), 200u) << "a short line, not a range of hundreds of digits: " << o.err;
    // The refusal has to come instead of the run, not after it.
    EXPECT_THAT(o.out, testing::Not(testing::HasSubstr("finished after")));
}

// Some cases sit right at an edge: 18446744073709551616 is 2^64, one more than a 64-bit unsigned
// number holds; February 2027 has 28 days; 1969-12-31T23:59:59Z is one second before the Unix
// epoch. --seed and --random-input are refused here as a pair, with values that are plain small
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Args, BadRunTest,
    testing::Values(BadRun{"SecondsPastTheFrameCounter", {"--seconds", "1e30"}, "--seconds"},
                    BadRun{"SecondsNotANumber", {"--seconds", "nan"}, "--seconds"},
                    BadRun{"ContentMissing", {"--content", "@missing"}, "--content"},
                    BadRun{"ContentAFile", {"--content", "@a-file"}, "--content"},
                    BadRun{"InputAFolder", {"--input", "@save"}, "--input"},
                    BadRun{"SaveDirAFile", {"--save-dir", "@a-file"}, "--save-dir"},
                    BadRun{"SeedWithRandomInput", {"--seed", "3", "--random-input", "4"}, "--seed"},
                    BadRun{"SecondsInfinite", {"--seconds", "inf"}, "--seconds"},
                    BadRun{"SecondsBelowZero", {"--seconds", "-1"}, "--seconds"},
                    BadRun{"SecondsNoNumber", {"--seconds", "ten"}, "--seconds"},
                    BadRun{"FramesPastTheCounter", {"--frames", "99999999999"}, "--frames"},
                    BadRun{"FramesBelowZero", {"--frames", "-1"}, "--frames"},
                    BadRun{"FramesAFraction", {"--frames", "2.5"}, "--frames"},
                    BadRun{"RandomInputPastItsRange", {"--random-input", "18446744073709551616"}, "--random-input"},
                    BadRun{"RandomInputBelowZero", {"--random-input", "-1"}, "--random-input"},
                    BadRun{"SeedPastItsRange", {"--seed", "99999999999999999999999"}, "--seed"},
                    BadRun{"LiveEveryBelowZero", {"--live-every", "-5"}, "--live-every"},
                    BadRun{"AdsUnknown", {"--ads", "maybe"}, "--ads"},
                    BadRun{"NowNotATime", {"--now", "tomorrow"}, "--now"},
                    BadRun{"NowNoSuchDay", {"--now", "2027-02-30T10:00:00Z"}, "--now"},
                    BadRun{"NowNoSuchHour", {"--now", "2027-01-03T24:00:00Z"}, "--now"},
                    BadRun{"NowSignedField", {"--now", "2027-01-+3T10:00:00Z"}, "--now"},
                    BadRun{"NowBeforeTheEpoch", {"--now", "1969-12-31T23:59:59Z"}, "--now"}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest float is about 3.4e38, so 1e39 fits a double but not a float; a check made only on
// the double would let it through.
TEST_F(VerbsTest, SaveSetRefusesAFloatBeyondFloatAndWritesNothing) {
    const Outcome o = Korvane({"save", "set", "F", "1e39", "--type", "float", "--save-dir", Path("save"),
                               "--content", Path("content")});
    EXPECT_EQ(o.exit, 2);
    EXPECT_THAT(o.err, testing::HasSubstr("\"1e39\" is not a float"));
    // Also rules out a leftover temporary file, not just a written save.
    EXPECT_TRUE(fs::is_empty(dir / "save"));
}

// Sorted because a directory iterator gives names in no defined order, and the lists are compared
// as a whole.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The verbs that only look moved a damaged save aside and removed a running game's write in flight (that
// game's next rename failed and its reward was lost); they report the damage and change nothing.
TEST_F(VerbsTest, SaveVerbsThatOnlyReadLeaveTheFolderAsItIs) {
    // The text breaks off inside a key, so it cannot be parsed as JSON. The temporary stream
    // closes at the end of the statement, before a verb opens the file.
    std::ofstream(dir / "save" / "SaveFile.sav") << "{\"K\": {\"type\": \"int\", \"va";
    std::ofstream(dir / "save" / "SaveFile.sav.tmp-99999999999") << "a write no process finishes now";
    // Taken once before the loop, so the second verb is also held to the folder as it was before
    // the first.
    const std::vector<std::string> before = FolderNames(dir / "save");
    for (std::vector<std::string> args : {std::vector<std::string>{"save", "list"}, {"save", "get", "K"}}) {
        SCOPED_TRACE(args[1]);
        args.insert(args.end(), {"--save-dir", Path("save"), "--content", Path("content")});
        const Outcome o = Korvane(args);
        EXPECT_EQ(o.exit, 1);
        EXPECT_THAT(o.err, testing::HasSubstr("SaveFile.sav is damaged and was left as it is"));
        EXPECT_EQ(FolderNames(dir / "save"), before);
    }
    // Equal names would not reveal a file rewritten in place, so the bytes are compared too.
    std::ifstream kept(dir / "save" / "SaveFile.sav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"K\": {\"type\": \"int\", \"va");
}

// The tools read only the store's section of the project: the others name layers and types a tool never
// loads, and every verb printed errors about them that were not there.
TEST_F(VerbsTest, SaveVerbsOnTheBundledContentReportNoErrors) {
    const std::string content = (Testing::SourceDir() / "content").string();
    // The order matters: every verb is a separate run on the same save folder, so `get` and
    // `delete` find K only because `set` stored it first.
    for (std::vector<std::string> args : {std::vector<std::string>{"save", "set", "K", "1", "--type", "int"},
                                          {"save", "list"}, {"save", "get", "K"}, {"save", "delete", "K"}}) {
        SCOPED_TRACE(args[1]);
        args.insert(args.end(), {"--save-dir", Path("save"), "--content", content});
        const Outcome o = Korvane(args);
        EXPECT_EQ(o.exit, 0) << o.err;
        EXPECT_EQ(o.err, "");
    }
}

TEST_F(VerbsTest, SaveVerbsThatWriteMoveASaveNestedPastTheLimitAsideAndCarryOn) {
    // The brackets balance, so this is well-formed JSON, and its depth of 100000 arrays is what
    // gets it refused.
    const std::string deep = "{\"K\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::ofstream(dir / "save" / "SaveFile.sav") << deep;
    const std::vector<std::string> where{"--save-dir", Path("save"), "--content", Path("content")};
    auto with = [&where](std::vector<std::string> args) {
        args.insert(args.end(), where.begin(), where.end());
        return args;
    };
    // `list` goes first, while the damaged file is still in place, and fails. `delete` then
    // succeeds although K was never readable, and `set` writes a fresh save.
    EXPECT_EQ(Korvane(with({"save", "list"})).exit, 1);
    EXPECT_EQ(Korvane(with({"save", "delete", "K"})).exit, 0);
    EXPECT_EQ(Korvane(with({"save", "set", "K", "1", "--type", "int"})).exit, 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "save")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Must stop the test on failure, since names[1] is read below. The new save sorts first
    // because a name comes before longer names that begin with it.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "SaveFile.sav");
    std::ifstream aside(dir / "save" / names[1]);
    // The file moved aside keeps every byte, so the player's data could still be recovered by
    // hand.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), deep);
}

// A trace that could not be written (a full disk) ended empty with exit 0, which reads as a run that did
// nothing at all.
TEST_F(VerbsTest, ARunWhoseTraceCannotBeWrittenSaysSoAndFails) {
    // On Linux /dev/full opens normally but fails writes with "no space left", so the error shows
    // up when data is written or flushed, not when the path is opened.
    const Outcome o = Korvane({"run", "--quiet", "--frames", "2", "--content", (Testing::SourceDir() / "content").string(),
                               "--save-dir", Path("save"), "--trace", "/dev/full"});
    EXPECT_EQ(o.exit, 2);
    EXPECT_THAT(o.err, testing::HasSubstr("[run] --trace: the trace could not be written whole: /dev/full: "));
}

// The last line of defence: whatever a verb lets escape ends it with a message and exit 3, with the engine
// shut down, never a terminate.
struct Escape {
    // `name` ends up in the test's name, `raise` throws, and `says` is the text expected on
    // stderr.
    const char* name;
    std::function<void()> raise;
    const char* says;
};

class LastResortTest : public VerbsTest, public testing::WithParamInterface<Escape> {};

TEST_P(LastResortTest, EndsTheVerbWithExit3AndSaysInternalError) {
    // Adds a verb to the real command line. Its callback only stores the action, so the throw
    // happens when the action runs, not while arguments are parsed. `raise` is copied into each
    // lambda, while `action` is a reference to the caller's object.
    const auto addVerb = [raise = GetParam().raise](CLI::App& app, VerbAction& action) {
        app.add_subcommand("explode", "throws")->callback([&action, raise] {
            action = [raise] {
                // Created before the throw, so that the final check on Engine::Exists proves a
                // shutdown rather than an engine that never started.
                Platform::Engine::Create(Platform::EngineConfig{});
                raise();
                return 0;
            };
        });
    };
    std::vector<std::string> args{"korvane", "explode"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const int exit = Main(static_cast<int>(argv.size()), argv.data(), addVerb);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, 3);
    EXPECT_THAT(err, testing::HasSubstr(GetParam().says));
    EXPECT_FALSE(Platform::Engine::Exists());
}

// The thrown 42 does not derive from std::exception and has no what() text, so its expected
// message ends at "stopped", while the first case carries "boom" along.
INSTANTIATE_TEST_SUITE_P(
    Throws, LastResortTest,
    testing::Values(Escape{"AStandardException", [] { throw std::runtime_error("boom"); },
                           "[korvane] internal error, stopped: boom"},
                    Escape{"AnythingElse", [] { throw 42; }, "[korvane] internal error, stopped"}),
    [](const auto& info) { return std::string(info.param.name); });

// The key holds ESC followed by [2J, which clears the screen on an ANSI terminal if printed raw.
// It must appear as the four visible characters \x1B instead.
TEST_F(VerbsTest, ControlCharactersInKeysAreEscapedWhenPrinted) {
    const Outcome set =
        Korvane({"save", "set", "a\x1b[2Jb", "v", "--save-dir", Path("save"), "--content", Path("content")});
    EXPECT_EQ(set.exit, 0);
    EXPECT_THAT(set.out, testing::HasSubstr("a\\x1B[2Jb = v"));
    EXPECT_THAT(set.out, testing::Not(testing::HasSubstr("\x1b")));
    // Lists in a second run, so the key comes back from the save file and passes through the
    // printing of another verb.
    const Outcome list = Korvane({"save", "list", "--save-dir", Path("save"), "--content", Path("content")});
    EXPECT_THAT(list.out, testing::Not(testing::HasSubstr("\x1b")));
}

}  // namespace
}  // namespace Korvane::App
