#include "platform/save/save_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/support/engine_test.h"
#include "tests/support/case_names.h"

using Korvane::Testing::ValueCaseNames;


namespace Korvane::Platform {
namespace {

namespace fs = std::filesystem;

// Shared by Configure and EncipherUnder, so the Tampered and Truncated cases are refused for their
// damage and not for a foreign key.
constexpr const char* kKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

class SaveStoreTest : public Testing::EngineTest {
protected:
    void Configure(EngineConfig& config) override {
        config.settings.raw["saveStore"] = {{"mainFile", "SaveFile"}, {"extension", "sav"}, {"keyHex", kKeyHex}};
    }
    fs::path Root() { return engine().SaveDir(); }
    fs::path MainPath() { return Root() / "SaveFile.sav"; }
    // Opened as binary so the bytes come back unaltered. A file that can't be opened gives an
    // empty string, so existence has to be checked separately, for instance through
    // FilesUnderRoot.
    static std::string ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void WriteBytes(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the store reads it. An existing file is truncated first.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Lists directories as well as files, as paths relative to Root. The folder must exist,
    // because the iterator throws otherwise. Directory order is unspecified, so the sort is what
    // lets tests rely on files[0] and files[1].
    std::vector<std::string> FilesUnderRoot() {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(Root()))
            names.push_back(fs::relative(e.path(), Root()).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Writes() const { return _writes; }
    // Counts one for each file about to be renamed into place, not for each Save; returning true
    // lets the write go on.
    void CountWrites() {
        engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([this] {
            ++_writes;
            return true;
        });
    }

private:
    int _writes = 0;
};

// Every type comes back equal after the cache is dropped, i.e. from the bytes on disk.
TEST_F(SaveStoreTest, EveryTypeRoundTripsThroughTheFile) {
    const std::vector<std::int32_t> ints{1, -2, 2147483647};
    const std::vector<std::string> texts{"a", "", "ünïcode \"quoted\""};
    EXPECT_TRUE(SaveStore::Save("int", std::int32_t{-2147483647 - 1}));
    EXPECT_TRUE(SaveStore::Save("long", std::int64_t{1700000000123}));
    EXPECT_TRUE(SaveStore::Save("float", 0.1f));
    EXPECT_TRUE(SaveStore::Save("double", 0.1));
    EXPECT_TRUE(SaveStore::Save("nan", std::nanf("")));
    EXPECT_TRUE(SaveStore::Save("inf", -INFINITY));
    EXPECT_TRUE(SaveStore::Save("bool", true));
    EXPECT_TRUE(SaveStore::Save("string", "line\nbreak"));
    EXPECT_TRUE(SaveStore::Save("vector2", Vector2(1.5f, -2.f)));
    EXPECT_TRUE(SaveStore::Save("vector3", Vector3(1.f, 2.f, 3.25f)));
    EXPECT_TRUE(SaveStore::Save("quaternion", Quaternion(0.5f, 0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(SaveStore::Save("color", Color(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_TRUE(SaveStore::Save("ints", ints));
    EXPECT_TRUE(SaveStore::Save("texts", texts));
    SaveStore::ReloadFromDisk();

    EXPECT_EQ(SaveStore::Load("int", 0), -2147483647 - 1);
    EXPECT_EQ(SaveStore::Load("long", std::int64_t{0}), 1700000000123);
    EXPECT_EQ(SaveStore::Load("float", 0.f), 0.1f);
    EXPECT_EQ(SaveStore::Load("double", 0.0), 0.1);
    // NaN compares unequal to itself, so EXPECT_EQ could not pass here. JSON has no number for it,
    // which is why the file holds text instead.
    EXPECT_TRUE(std::isnan(SaveStore::Load("nan", 0.f)));
    EXPECT_EQ(SaveStore::Load("inf", 0.f), -INFINITY);
    EXPECT_TRUE(SaveStore::Load("bool", false));
    EXPECT_EQ(SaveStore::Load("string", ""), "line\nbreak");
    EXPECT_EQ(SaveStore::Load("vector2", Vector2(0.f)), Vector2(1.5f, -2.f));
    EXPECT_EQ(SaveStore::Load("vector3", Vector3(0.f)), Vector3(1.f, 2.f, 3.25f));
    EXPECT_EQ(SaveStore::Load("quaternion", QuaternionIdentity()), Quaternion(0.5f, 0.1f, 0.2f, 0.3f));
    EXPECT_EQ(SaveStore::Load("color", Color()), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(SaveStore::Load("ints", std::vector<std::int32_t>{}), ints);
    EXPECT_EQ(SaveStore::Load("texts", std::vector<std::string>{}), texts);
    EXPECT_EQ(log->CountErrors(), 0);

    // The file is the documented envelope, readable by tools.
    const auto doc = nlohmann::json::parse(ReadBytes(MainPath()));
    EXPECT_EQ(doc["long"], (nlohmann::json{{"type", "long"}, {"value", 1700000000123}}));
    // doc is const, and a const operator[] past the end is undefined, so a short array must end
    // the test before index 3 is read. The Quaternion constructor takes w first, so its 0.5f is
    // expected in the last place.
    ASSERT_EQ(doc["quaternion"]["value"].size(), 4u);
    EXPECT_EQ(doc["quaternion"]["value"][3].get<float>(), 0.5f);  // [x, y, z, w]
    EXPECT_EQ(doc["nan"]["value"], "NaN");
}

TEST_F(SaveStoreTest, KeysExistUntilDeletedAndMissingKeysReadTheDefaultSilently) {
    EXPECT_EQ(SaveStore::Load("Missing", 7), 7);
    EXPECT_FALSE(SaveStore::KeyExists("Missing"));
    EXPECT_FALSE(SaveStore::FileExists(""));
    EXPECT_TRUE(SaveStore::Save("B", 1));
    EXPECT_TRUE(SaveStore::Save("A", 2));
    EXPECT_TRUE(SaveStore::KeyExists("A"));
    EXPECT_EQ(SaveStore::GetKeys(), (std::vector<std::string>{"A", "B"}));
    SaveStore::DeleteKey("A");
    EXPECT_FALSE(SaveStore::KeyExists("A"));
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::GetKeys(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(log->CountErrors(), 0);
}

struct MismatchCase {
    const char* name;
    const char* storedEntry;  // raw JSON of the entry as a tool or an old build might have left it
};

class SaveStoreMismatchTest : public SaveStoreTest, public ::testing::WithParamInterface<MismatchCase> {};

// Asked as int: another type, an int that does not fit, or a broken envelope all give the default and one
// error that names the file and the key.
TEST_P(SaveStoreMismatchTest, GivesTheDefaultAndNamesFileAndKey) {
    WriteBytes(MainPath(), std::string("{\"Coins\": ") + GetParam().storedEntry + "}");
    EXPECT_EQ(SaveStore::Load("Coins", 42), 42);
    ASSERT_EQ(log->CountErrors(), 1);
    const std::string line = log->Lines(LogType::Error).front();
    EXPECT_THAT(line, ::testing::HasSubstr("file = SaveFile.sav, key = Coins"));
    EXPECT_TRUE(SaveStore::KeyExists("Coins"));  // the value is kept, not overwritten
}

// 4294967296 is 2 to the power 32, which a plain cut to 32 bits would turn into 0, so the range
// has to be checked before narrowing. The names become part of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveStoreMismatchTest,
    ::testing::Values(MismatchCase{"Float", R"({"type": "float", "value": 1.5})"},
                      MismatchCase{"String", R"({"type": "string", "value": "5"})"},
                      MismatchCase{"IntTooLarge", R"({"type": "int", "value": 4294967296})"},
                      MismatchCase{"IntHoldingText", R"({"type": "int", "value": "5"})"},
                      MismatchCase{"NoEnvelope", "5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveStoreTest, FilesPerPathLiveInFoldersAndAcceptTheirOwnListedNames) {
    EXPECT_TRUE(SaveStore::Save("guid-1", Vector3(1.f, 2.f, 3.f), "DynamicObjects/x-1_z3"));
    EXPECT_TRUE(SaveStore::Save("guid-2", Vector3(4.f, 5.f, 6.f), "DynamicObjects/x0_z0"));
    EXPECT_TRUE(fs::is_regular_file(Root() / "DynamicObjects" / "x-1_z3.sav"));
    EXPECT_TRUE(SaveStore::DirectoryExists("DynamicObjects"));
    EXPECT_FALSE(SaveStore::DirectoryExists("Nothing"));
    EXPECT_FALSE(SaveStore::FileExists(""));  // the main file is untouched

    const auto files = SaveStore::GetFiles("DynamicObjects");
    // The names come without the folder but with the extension, and '-' sorts before '0'. This is
    // an ASSERT because files[0] is used next.
    ASSERT_EQ(files, (std::vector<std::string>{"x-1_z3.sav", "x0_z0.sav"}));
    EXPECT_EQ(SaveStore::GetKeys("DynamicObjects/" + files[0]), (std::vector<std::string>{"guid-1"}));

    // A path may be given with or without the extension: the calls below leave it off and still
    // mean this file.
    SaveStore::DeleteFile("DynamicObjects/x-1_z3.sav");
    EXPECT_FALSE(SaveStore::FileExists("DynamicObjects/x-1_z3"));
    EXPECT_FALSE(SaveStore::KeyExists("guid-1", "DynamicObjects/x-1_z3"));
    EXPECT_EQ(SaveStore::GetFiles("DynamicObjects"), (std::vector<std::string>{"x0_z0.sav"}));
}

TEST_F(SaveStoreTest, KeysAreDataAndNeverBecomePaths) {
    const std::vector<std::string> keys{"../../escape", "a/b", "/abs", std::string("nul\0key", 7), "Море"};
    for (const auto& key : keys) {
        EXPECT_TRUE(SaveStore::Save(key, 1));
    }
    EXPECT_EQ(FilesUnderRoot(), (std::vector<std::string>{"SaveFile.sav"}));
    SaveStore::ReloadFromDisk();
    for (const auto& key : keys) EXPECT_EQ(SaveStore::Load(key, 0), 1) << key;

    // JSON cannot carry broken UTF-8: refused up front, the file keeps its other keys.
    EXPECT_FALSE(SaveStore::Save("\xff\xfe", 1));
    // 0xC3 opens a two-byte sequence and 0x28 can't continue it, so string values are checked just
    // as keys are.
    EXPECT_FALSE(SaveStore::Save("ok", std::string("\xc3\x28")));
    EXPECT_EQ(log->Lines(LogType::Error).size(), 2u);
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::GetKeys().size(), keys.size());
}

class SaveStorePathTest : public SaveStoreTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SaveStorePathTest, RefusesPathsThatCouldLeaveTheSaveFolder) {
    EXPECT_FALSE(SaveStore::Save("k", 1, GetParam()));
    EXPECT_EQ(SaveStore::Load("k", 5, GetParam()), 5);
    EXPECT_TRUE(FilesUnderRoot().empty());
    EXPECT_EQ(log->CountErrors(), 2);
    EXPECT_TRUE(log->ContainsSubstring("[SaveStore]: Refused a save path"));
}

// Some of these, such as "sp ace" and "a//b", lead nowhere outside the folder but are refused too,
// so the rule is on the form of the path and not on where it resolves.
INSTANTIATE_TEST_SUITE_P(Paths, SaveStorePathTest,
                         ::testing::Values("/tmp/abs", "../up", "a/../../b", "a//b", "a/./b", "a/", "a\\b",
                                           std::string("a\0b", 3), "sp ace"),
                         ValueCaseNames());

// A crash between the complete temporary file and the rename must leave the old file readable; the orphan is
// cleaned when the folder is next read.
TEST_F(SaveStoreTest, AWriteInterruptedBeforeTheRenameKeepsTheOldFile) {
    EXPECT_TRUE(SaveStore::Save("Level", 1));
    const std::string before = ReadBytes(MainPath());
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    EXPECT_FALSE(SaveStore::Save("Level", 2));

    EXPECT_EQ(ReadBytes(MainPath()), before);
    EXPECT_EQ(SaveStore::Load("Level", 0), 2);  // what the player saw stands until a write carries it
    EXPECT_TRUE(log->Contains("[SaveStore]: Write stopped before the rename | file = SaveFile.sav"));
    const auto files = FilesUnderRoot();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_THAT(files[1], ::testing::StartsWith("SaveFile.sav.tmp-"));

    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    SaveStore::ReloadFromDisk();  // as after a restart
    EXPECT_EQ(SaveStore::Load("Level", 0), 1);
    EXPECT_EQ(FilesUnderRoot(), (std::vector<std::string>{"SaveFile.sav"}));
    EXPECT_EQ(SaveStore::GetFiles(""), (std::vector<std::string>{"SaveFile.sav"}));
}

// A write the disk refuses for a moment (a full disk) used to drop the value from memory as well, so the next
// save of the file wrote the old amount: a doubled reward or a completed mission was lost although the game
// had shown it. Every way of saving keeps the value, the failure is logged once however many writes fail,
// and the first write that succeeds carries everything, announced once.
struct UnwrittenCase {
    const char* name;
    std::function<bool()> save;  // saves Coins = 7 (and, in a batch, Gems = 1); false: not on disk
    std::vector<std::string> kept;  // the keys memory keeps
};

class SaveStoreUnwrittenTest : public SaveStoreTest, public ::testing::WithParamInterface<UnwrittenCase> {};

TEST_P(SaveStoreUnwrittenTest, KeepsTheValuesAndTheNextWriteThatSucceedsCarriesThem) {
    ASSERT_TRUE(SaveStore::Save("Coins", 3));
    ASSERT_TRUE(SaveStore::Save("Old", 1));
    std::vector<std::string> notices;
    engine().Subsystem<SaveStoreSubsystem>().OnWrite.Add(
        [&notices](const std::string&, const std::string& key, const nlohmann::json& entry) {
            notices.push_back(key + "=" + entry["value"].dump());
        });
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    const std::string before = ReadBytes(MainPath());

    EXPECT_FALSE(GetParam().save());
    EXPECT_FALSE(SaveStore::Save("Other", 5));  // the disk still refuses
    EXPECT_FALSE(SaveStore::Save("Other", 6));
    EXPECT_EQ(ReadBytes(MainPath()), before);
    EXPECT_EQ(SaveStore::Load("Coins", 0), 7);
    for (const std::string& key : GetParam().kept) EXPECT_TRUE(SaveStore::KeyExists(key)) << key;
    EXPECT_TRUE(engine().Subsystem<SaveStoreSubsystem>().HasUnwritten(""));
    EXPECT_EQ(log->CountErrors(), 1) << "one error for the run of failures";
    EXPECT_TRUE(notices.empty());

    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    EXPECT_TRUE(SaveStore::Save("Later", 1));  // any later write of the file
    EXPECT_FALSE(engine().Subsystem<SaveStoreSubsystem>().HasUnwritten(""));
    EXPECT_TRUE(log->ContainsSubstring("Values kept after a failed write are written now | file = SaveFile.sav"));
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::Load("Coins", 0), 7);
    EXPECT_EQ(SaveStore::Load("Other", 0), 6);
    EXPECT_EQ(SaveStore::Load("Old", 0), 1);
    for (const std::string& key : GetParam().kept) EXPECT_TRUE(SaveStore::KeyExists(key)) << key;
    std::vector<std::string> expected;
    for (const std::string& key : GetParam().kept) expected.push_back(key + "=" + (key == "Coins" ? "7" : "1"));
    expected.insert(expected.end(), {"Other=6", "Later=1"});
    std::sort(notices.begin(), notices.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notices, expected) << "each value that reached the disk, once, and never the replaced Other=5";
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveStoreUnwrittenTest,
    ::testing::Values(UnwrittenCase{"OneSave", [] { return SaveStore::Save("Coins", 7); }, {"Coins"}},
                      UnwrittenCase{"ABatch",
                                    [] {
                                        auto batch = SaveStore::BeginBatch();
                                        EXPECT_TRUE(SaveStore::Save("Coins", 7));
                                        EXPECT_TRUE(SaveStore::Save("Gems", 1));
                                        return batch.Commit();
                                    },
                                    {"Coins", "Gems"}},
                      UnwrittenCase{"ABatchEndedByItsScope",
                                    [] {
                                        {
                                            auto batch = SaveStore::BeginBatch();
                                            EXPECT_TRUE(SaveStore::Save("Coins", 7));
                                            EXPECT_TRUE(SaveStore::Save("Gems", 1));
                                        }
                                        return false;
                                    },
                                    {"Coins", "Gems"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A purchase must reach the disk whole or not at all, memory included: a price kept only in memory would be
// taken by some later save while the shop said the purchase failed.
TEST_F(SaveStoreTest, ABatchCommittedOrDiscardedForgetsWhatCouldNotBeWritten) {
    ASSERT_TRUE(SaveStore::Save("Coins", 10));
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
    {
        auto batch = SaveStore::BeginBatch();
        EXPECT_TRUE(SaveStore::Save("Coins", 4));
        EXPECT_TRUE(SaveStore::Save("Sword", true));
        EXPECT_FALSE(batch.CommitOrDiscard());
    }
    EXPECT_EQ(SaveStore::Load("Coins", 0), 10);
    EXPECT_FALSE(SaveStore::KeyExists("Sword"));
    EXPECT_FALSE(engine().Subsystem<SaveStoreSubsystem>().HasUnwritten(""));
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    EXPECT_TRUE(SaveStore::Save("Later", 1));
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::Load("Coins", 0), 10);
    EXPECT_FALSE(SaveStore::KeyExists("Sword"));
}

// A tool that only looks (korvane save list) moved a damaged file aside and removed a running game's write
// in flight. Read-only, the store leaves every file where and as it is and says the file is damaged.
TEST_F(SaveStoreTest, ReadOnlyLeavesADamagedFileAndEveryTemporaryInPlace) {
    WriteBytes(MainPath(), "not json");
    WriteBytes(Root() / "SaveFile.sav.tmp-1", "a write in flight");
    WriteBytes(Root() / "Other.sav", R"({"k": {"type": "int", "value": 4}})");
    const std::vector<std::string> before = FilesUnderRoot();
    SaveStoreSubsystem& store = engine().Subsystem<SaveStoreSubsystem>();
    store.SetReadOnly(true);

    EXPECT_TRUE(SaveStore::GetKeys("").empty());
    EXPECT_TRUE(store.IsDamaged(""));
    EXPECT_FALSE(store.IsDamaged("Other"));
    EXPECT_EQ(SaveStore::Load("k", 0, "Other"), 4);
    EXPECT_FALSE(SaveStore::Save("k", 5, "Other"));
    EXPECT_THAT(log->Lines(LogType::Error),
                ::testing::Contains(::testing::HasSubstr(
                    "[SaveStore]: Corrupt save file left in place and read as empty | file = SaveFile.sav")));
    EXPECT_EQ(FilesUnderRoot(), before);
    EXPECT_EQ(ReadBytes(MainPath()), "not json");
}

// A starting game swept every temporary of its files, a second game's (or a tool's) write in flight among
// them, whose rename then failed. Only a temporary whose writer is gone (or this process, which writes
// nothing while it sweeps) is dead weight.
TEST_F(SaveStoreTest, TheSweepRemovesOnlyTemporariesOfProcessesThatAreGone) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);  // reaped: its id names no process now
    struct Temp {
        std::string name;
        bool kept;
    };
    const std::vector<Temp> temps{
        {"SaveFile.sav.tmp-" + std::to_string(::getppid()), true},             // a running process's write
        {"SaveFile.sav.tmp-" + std::to_string(::getppid()) + "-12345", true},  // its second try's name
        {"SaveFile.sav.tmp-" + std::to_string(gone), false},
        {"SaveFile.sav.tmp-" + std::to_string(gone) + "-777", false},
        {"SaveFile.sav.tmp-" + std::to_string(::getpid()), false},
        {"SaveFile.sav.tmp-99999999999", false},  // no process can have the id
    };
    for (const Temp& t : temps) WriteBytes(Root() / t.name, "half a write");
    EXPECT_TRUE(SaveStore::Save("Level", 1));
    for (const Temp& t : temps) EXPECT_EQ(fs::exists(Root() / t.name), t.kept) << t.name;
    EXPECT_EQ(SaveStore::GetFiles(""), (std::vector<std::string>{"SaveFile.sav"}));
}

class SaveStoreCorruptTest : public SaveStoreTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SaveStoreCorruptTest, IsMovedAsideLoggedAndReadAsEmpty) {
    // The bytes are planted before the first call to the store; after one, the cache could answer
    // instead of the file.
    WriteBytes(MainPath(), GetParam());
    EXPECT_EQ(SaveStore::Load("Level", 9), 9);
    ASSERT_EQ(log->CountErrors(), 1);
    EXPECT_THAT(log->Lines(LogType::Error)[0],
                ::testing::HasSubstr("[SaveStore]: Corrupt save file moved aside and read as empty | "
                                     "file = SaveFile.sav, moved to = SaveFile.sav.corrupt-"));

    EXPECT_TRUE(SaveStore::Save("Level", 3));  // a fresh file; the damaged bytes stay beside it for support
    const auto files = FilesUnderRoot();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "SaveFile.sav");
    EXPECT_THAT(files[1], ::testing::MatchesRegex("SaveFile\\.sav\\.corrupt-[0-9]{8}T[0-9]{6}"));
    EXPECT_EQ(ReadBytes(Root() / files[1]), GetParam());
    // The moved-aside copy is still in the folder, but GetFiles doesn't offer it as a save file.
    EXPECT_EQ(SaveStore::GetFiles(""), (std::vector<std::string>{"SaveFile.sav"}));
}

// The cases are a cut-off object, plain text, valid JSON whose top level is an array and not an
// object, a file of no bytes, and bytes that aren't text. The last needs its length given because
// it starts with a NUL.
INSTANTIATE_TEST_SUITE_P(Bytes, SaveStoreCorruptTest,
                         ::testing::Values(R"({"Level": {"type": "int", "val)", "not json at all", "[1, 2]", "",
                                           std::string("\x00\xff\xfe", 3)),
                         ValueCaseNames());

// Valid JSON one level past the nesting limit: copying or printing a much deeper one overflows the stack on
// every boot, so it counts as damaged, like any other file the store can't use.
TEST_F(SaveStoreTest, ASaveNestedPastTheLimitIsMovedAsideByteIdentical) {
    // The object is one level and the arrays add 256, which makes 257 against a limit of 256.
    const std::string deep = "{\"Level\": " + std::string(256, '[') + std::string(256, ']') + "}";
    WriteBytes(MainPath(), deep);
    EXPECT_EQ(SaveStore::Load("Level", 9), 9);
    EXPECT_TRUE(SaveStore::GetKeys("").empty());
    EXPECT_THAT(log->Lines(LogType::Error),
                ::testing::ElementsAre(::testing::HasSubstr("reason = nested deeper than 256 levels")));
    const auto files = FilesUnderRoot();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadBytes(Root() / files[0]), deep);
    EXPECT_TRUE(SaveStore::Save("Level", 3));
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::Load("Level", 0), 3);
}

// A link planted at the temporary's name (or at the file's) is never written through: the write goes to a
// fresh temporary, the target outside the folder keeps its bytes, and the save file becomes a plain file.
TEST_F(SaveStoreTest, ALinkInTheSaveFolderIsNotWrittenThrough) {
    // Lies beside the save folder and not in it, so the test removes the file itself at the end.
    const fs::path outside = Root().parent_path() / (Root().filename().string() + "-outside");
    WriteBytes(outside, "untouched");
    EXPECT_TRUE(SaveStore::Save("Level", 3));  // the folder's leftovers are swept once; the link comes after
    fs::create_symlink(outside, MainPath().string() + ".tmp-" + std::to_string(::getpid()));
    EXPECT_TRUE(SaveStore::Save("Level", 4));
    EXPECT_EQ(ReadBytes(outside), "untouched");
    // A rename moves a link itself and not its target, so if the planted link had served as the
    // temporary, the save file would now be a link.
    EXPECT_FALSE(fs::is_symlink(MainPath()));
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::Load("Level", 0), 4);
    fs::remove(outside);
}

TEST_F(SaveStoreTest, AStoredNumberBeyondTheAskedTypeLoadsTheDefault) {
    // 1e39 is above the largest float, about 3.4e38, and 4294967296 doesn't fit in 32 bits. The
    // stored type names match the types asked for, so the range alone is the reason to refuse.
    WriteBytes(MainPath(), R"({"f": {"type": "float", "value": 1e39}, "i": {"type": "int", "value": 4294967296}})");
    EXPECT_EQ(SaveStore::Load("f", 2.f), 2.f);
    EXPECT_EQ(SaveStore::Load("i", 5), 5);
    EXPECT_EQ(log->CountErrors(), 2);
}

TEST_F(SaveStoreTest, ABatchWritesEachFileOnceAtCommitAndReadsItsOwnWrites) {
    CountWrites();
    {
        auto batch = SaveStore::BeginBatch();
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(SaveStore::Save("k" + std::to_string(i), i));
        }
        EXPECT_TRUE(SaveStore::Save("x", 1, "Other"));
        SaveStore::DeleteKey("k0");
        EXPECT_EQ(SaveStore::Load("k3", -1), 3);
        EXPECT_FALSE(SaveStore::KeyExists("k0"));
        EXPECT_FALSE(fs::exists(MainPath()));
        EXPECT_TRUE(batch.Commit());
    }
    // 11 saves and one delete touch two files, hence two writes at Commit, and 10 - 1 = 9 keys are
    // left in the main file.
    EXPECT_EQ(Writes(), 2);
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::GetKeys().size(), 9u);
    EXPECT_EQ(SaveStore::Load("x", 0, "Other"), 1);
}

TEST_F(SaveStoreTest, ABatchLeftByAnExceptionWritesNothing) {
    EXPECT_TRUE(SaveStore::Save("Coins", 1));
    CountWrites();
    try {
        // The batch discards its staged changes when it is destroyed without Commit; here that
        // happens as the exception leaves the block, before the catch body runs. A true from Save
        // inside a batch means staged, not written.
        auto batch = SaveStore::BeginBatch();
        EXPECT_TRUE(SaveStore::Save("Coins", 2));
        EXPECT_TRUE(SaveStore::Save("Level", 2));
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(SaveStore::Load("Coins", 0), 1);
    EXPECT_FALSE(SaveStore::KeyExists("Level"));
    EXPECT_TRUE(log->Contains("[SaveStore]: Batch discarded, nothing written | files = 1"));
}

TEST_F(SaveStoreTest, ReadsComeFromTheCacheUntilReloaded) {
    EXPECT_TRUE(SaveStore::Save("Level", 1));
    WriteBytes(MainPath(), R"({"Level": {"type": "int", "value": 5}})");
    EXPECT_EQ(SaveStore::Load("Level", 0), 1);
    SaveStore::ReloadFromDisk();
    EXPECT_EQ(SaveStore::Load("Level", 0), 5);
}

TEST_F(SaveStoreTest, TheExtensionAndMainFileComeFromTheSettings) {
    EXPECT_EQ(SaveStore::FileExtension(), "sav");
    EXPECT_EQ(SaveStore::MainFile(), "SaveFile");
}

// ---- cipher ----

TEST_F(SaveStoreTest, EncryptedTextRoundTripsAndDiffersEachTime) {
    const std::string plain = R"([{"LevelNum": 1, "ExpToNextLevel": 100}])";
    const std::string a = SaveStore::EncryptString(plain);
    const std::string b = SaveStore::EncryptString(plain);
    EXPECT_THAT(a, ::testing::StartsWith("ENC1:"));
    EXPECT_NE(a, b);
    std::string out;
    ASSERT_TRUE(SaveStore::DecryptString(a, out));
    EXPECT_EQ(out, plain);
    // The optional keeps an empty text apart from a failure, which is nullopt.
    EXPECT_EQ(SaveStore::DecryptString(SaveStore::EncryptString("")), std::optional<std::string>(""));
    EXPECT_EQ(log->CountErrors(), 0);
}

struct BadCipherCase {
    const char* name;
    std::string text;
};

class SaveStoreBadCipherTest : public SaveStoreTest, public ::testing::WithParamInterface<BadCipherCase> {};

TEST_P(SaveStoreBadCipherTest, FailsCleanlyWithOneError) {
    // Filled beforehand to show that a failed call leaves the caller's string alone.
    std::string out = "untouched";
    EXPECT_FALSE(SaveStore::DecryptString(GetParam().text, out));
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(log->CountErrors(), 1);
    EXPECT_TRUE(log->ContainsSubstring("[SaveStore]: DecryptString failed | reason = "));
}

// Goes to TextCipher directly and not through the store, so a test can use a key other than the
// configured one, or get an envelope where no key is configured.
std::string EncipherUnder(const char* hex, std::string_view plain) {
    TextCipher::Key key{};
    if (!TextCipher::ParseKeyHex(hex, key)) return "bad test key";
    return TextCipher::Encrypt(plain, key);
}

std::string Tampered() {
    std::string text = EncipherUnder(kKeyHex, "some table text");
    // Index 10 is past the five characters of "ENC1:", inside the base64 text. A and B are both
    // valid there and the choice guarantees a change, so the text still decodes and has to be
    // refused by the cipher's own check.
    text[10] = text[10] == 'A' ? 'B' : 'A';
    return text;
}

// TooShort decodes to 3 bytes, fewer than the 12 + 16 that come with a text of any length.
// Truncated starts as 12 + 4 + 16 = 32 bytes, which is 44 base64 characters after the prefix; the
// cut at 30 leaves 25 of them, not a multiple of four.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveStoreBadCipherTest,
    ::testing::Values(
        BadCipherCase{"WrongKey",
                      EncipherUnder("ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "text")},
        BadCipherCase{"Tampered", Tampered()}, BadCipherCase{"NoPrefix", "[1, 2, 3]"},
        BadCipherCase{"NotBase64", "ENC1:@@@@"}, BadCipherCase{"TooShort", "ENC1:AAAA"},
        BadCipherCase{"Truncated", EncipherUnder(kKeyHex, "text").substr(0, 30)}, BadCipherCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Derives from EngineTest directly, so the Configure of SaveStoreTest doesn't apply and sets no
// keyHex.
class SaveStoreNoKeyTest : public Testing::EngineTest {};

TEST_F(SaveStoreNoKeyTest, WithoutAKeySettingNothingIsEncipheredOrDeciphered) {
    EXPECT_EQ(SaveStore::EncryptString("x"), "");
    EXPECT_EQ(SaveStore::DecryptString(EncipherUnder(kKeyHex, "x")), std::nullopt);
    EXPECT_EQ(log->CountErrors(), 2);
    EXPECT_TRUE(log->ContainsSubstring("No valid cipher key in the project settings"));
}

TEST(TextCipherTest, Base64MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(TextCipher::Base64Encode(plain), encoded);
        std::string decoded;
        EXPECT_TRUE(TextCipher::Base64Decode(encoded, decoded));
        EXPECT_EQ(decoded, plain);
    }
    std::string ignored;
    // Refused are a group one character short, a lone data character whose 6 bits can't fill a
    // byte, a trailing newline, and two groups with data after the padding.
    for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v\n", "Zm=v"}) EXPECT_FALSE(TextCipher::Base64Decode(bad, ignored)) << bad;
}

// Run reports and traces list save writes from this notice, so it must name only writes that reached the disk.
class SaveNoticeTest : public SaveStoreTest {
protected:
    void SetUp() override {
        // The base goes first, because the listener is added to a subsystem of the engine it sets
        // up.
        SaveStoreTest::SetUp();
        engine().Subsystem<SaveStoreSubsystem>().OnWrite.Add(
            [this](const std::string& file, const std::string& key, const nlohmann::json& entry) {
                notices.push_back(file + " " + key + " " + entry["value"].dump());
            });
    }
    std::vector<std::string> notices;
};

TEST_F(SaveNoticeTest, ComesOnlyAfterTheWriteSucceeded) {
    // The hook runs between the finished temporary and the rename, so a notice found here would
    // have come too early; returning false then makes this write fail.
    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([this] {
        EXPECT_TRUE(notices.empty()) << "announced before the file was written";
        return false;
    });
    EXPECT_FALSE(SaveStore::Save("Level", 2));
    EXPECT_FALSE(SaveStore::Save("\xff", 1));
    EXPECT_FALSE(SaveStore::Save("k", 1, "../up"));
    EXPECT_TRUE(notices.empty());

    engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook(nullptr);
    EXPECT_TRUE(SaveStore::Save("Level", 3));
    EXPECT_EQ(notices, (std::vector<std::string>{"SaveFile.sav Level 3"}));
}

TEST_F(SaveNoticeTest, OfABatchComesWhenTheBatchIsWrittenAndNeverForADiscardedOne) {
    {
        auto batch = SaveStore::BeginBatch();
        EXPECT_TRUE(SaveStore::Save("Coins", 2));
        EXPECT_TRUE(SaveStore::Save("x", 1, "Other"));
        EXPECT_TRUE(notices.empty());
        EXPECT_TRUE(batch.Commit());
    }
    // Coins was saved first but Other.sav is announced first: the notices come in file name order
    // here, not in the order of saving.
    EXPECT_EQ(notices, (std::vector<std::string>{"Other.sav x 1", "SaveFile.sav Coins 2"}));

    notices.clear();
    try {
        auto batch = SaveStore::BeginBatch();
        EXPECT_TRUE(SaveStore::Save("Coins", 5));
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    {
        // Two ways to lose a staged write in one batch: the one for Other goes with its file, and
        // the one for Coins is stopped by the hook, which makes Commit return false.
        auto batch = SaveStore::BeginBatch();
        EXPECT_TRUE(SaveStore::Save("gone", 1, "Other"));
        SaveStore::DeleteFile("Other");  // the staged write never lands
        engine().Subsystem<SaveStoreSubsystem>().SetBeforeRenameHook([] { return false; });
        EXPECT_TRUE(SaveStore::Save("Coins", 6));
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_TRUE(notices.empty());
}

// Non-zero bits under the padding made a second spelling of the same bytes ("QUJ=" read as "QUI="), so an
// edited envelope still deciphered.
TEST(TextCipherTest, OnlyCanonicalBase64Decodes) {
    std::string decoded;
    EXPECT_TRUE(TextCipher::Base64Decode("QUI=", decoded));
    for (const char* other : {"QUJ=", "QUL=", "Zh==", "Zv=="})
        EXPECT_FALSE(TextCipher::Base64Decode(other, decoded)) << other;

    TextCipher::Key key{};
    const std::string envelope = TextCipher::Encrypt("x", key);  // 12 + 1 + 16 bytes: one padding char
    ASSERT_EQ(envelope.back(), '=');
    std::string edited = envelope;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char& last = edited[edited.size() - 2];
    // The position in alphabet is the character's 6-bit value. Clearing the low two bits and
    // setting the lowest turns I (8) into J (9). Encrypt leaves both bits 0, so the new character
    // differs from the one it replaces.
    last = alphabet[(alphabet.find(last) & ~3u) | 1u];  // the same bytes, a padding bit set
    std::string plain;
    EXPECT_TRUE(TextCipher::Decrypt(envelope, key, plain));
    // Both spellings stand for the same bytes, which the call above has just shown to decipher, so
    // the refusal has to come from the base64 decoding.
    EXPECT_FALSE(TextCipher::Decrypt(edited, key, plain));
}

}  // namespace
}  // namespace Korvane::Platform
