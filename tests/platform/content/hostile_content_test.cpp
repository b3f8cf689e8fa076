// Content files as a fuzzer or a careless tool writes them: each is an error naming the file and the place,
// and the rest of the content still mounts.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/scene.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;
namespace fs = std::filesystem;

// Gives a run of opening brackets and then the matching closing ones: Nested(2) is "[[]]". As a
// member's value it sits inside the braces of the file's object, so Nested(256) makes 257 levels,
// one past the limit.
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// The name becomes the suffix of the test's name, so it must keep to letters, digits and
// underscores, as gtest demands. The error is compared as a prefix, which lets a case stop where
// the parser's own wording begins.
struct HostileCase {
    const char* name;
    std::string text;
    std::string error;
};

class HostileFileTest : public ContentTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFileTest, IsAnErrorNamingTheFileAndTheRestMounts) {
    // A valid file lies next to the bad one, so the last check can tell one skipped file from an
    // abandoned mount.
    Write("data/Good.asset.json", R"({"$id": "data/Good", "$type": "SampleData"})");
    Write("data/Bad.asset.json", GetParam().text);
    // One failed file is enough for false, yet what did load stays registered: false doesn't mean
    // that nothing is mounted.
    EXPECT_FALSE(Content::Mount(root));
    EXPECT_THAT(OnlyError(), ::testing::StartsWith(GetParam().error));
    EXPECT_NE(Content::Find("data/Good"), nullptr);
}

// Columns count from 1 and point at the number's first character: 53 characters come before 1e400,
// hence column 54. The place is a JSON Pointer, in which a slash inside a key is written ~1: key
// "b/c" in element 1 of "a" is /a/1/b~1c, and the last 1 is the index of -2e308, after the 0.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    ::testing::Values(HostileCase{"NestedPastTheLimit",
                                  R"({"$id": "data/Bad", "$type": "SampleData", "x": )" + Nested(256) + "}",
                                  "data/Bad.asset.json: /: nested deeper than 256 levels"},
                      HostileCase{"NameNotAString",
                                  R"({"$id": "data/Bad", "$type": "SampleData", "name": 5})",
                                  "data/Bad.asset.json: /name: expected a string, got 5"},
                      // The parser names neither the place nor the line of a number past a double: both found.
                      HostileCase{"NumberTooLargeForADouble",
                                  R"({"$id": "data/Bad", "$type": "SampleData", "_value": 1e400})",
                                  "data/Bad.asset.json: /_value: number overflow at line 1, column 54: 1e400 is too "
                                  "large for a number"},
                      HostileCase{"NumberTooLargeInsideArraysOnALaterLine",
                                  "{\"$id\": \"data/Bad\", \"$type\": \"SampleData\",\n  \"a\": [ [1, 2], { \"b/c\": "
                                  "[ 0, -2e308 ] } ] }",
                                  "data/Bad.asset.json: /a/1/b~1c/1: number overflow at line 2, column 32: -2e308 is "
                                  "too large for a number"},
                      HostileCase{"MalformedJsonKeepsTheParsersLineAndColumn",
                                  R"({"$id": "data/Bad", "$type": "SampleData", "_value": })",
                                  "data/Bad.asset.json: /: malformed JSON: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, ALinkLoopIsAnErrorByPathAndTheScanGoesOn) {
    Write("data/Good.asset.json", R"({"$id": "data/Good", "$type": "SampleData"})");
    fs::create_directories(root / "a");
    // Each link points at the other, so following either one never reaches a file. The folder has
    // to exist first because create_symlink makes no parents; the target needn't exist, which is
    // why the first link can be made before the second.
    fs::create_symlink(root / "a" / "second.json", root / "a" / "first.json");
    fs::create_symlink(root / "a" / "first.json", root / "a" / "second.json");
    Write("z/Late.asset.json", R"({"$id": "z/Late", "$type": "SampleData"})");
    EXPECT_FALSE(Content::Mount(root));
    // One error for each link of the loop: neither is passed over because the other was already
    // reported.
    EXPECT_EQ(Content::ErrorCount(), 2);
    EXPECT_THAT(log->Lines(), ::testing::Contains(::testing::StartsWith("a/first.json: can't be read: ")));
    EXPECT_NE(Content::Find("data/Good"), nullptr);
    EXPECT_NE(Content::Find("z/Late"), nullptr);
}

// Tests run as root, who reads a mode-000 folder anyway, so the walk takes a folder opener that fails for
// one.
TEST_F(ContentTest, AnUnreadableFolderIsAnErrorByNameAndTheFilesAfterItAreFound) {
    // The bodies can be empty objects since this test calls the walk alone and compares paths; no
    // file is mounted.
    Write("a/A.asset.json", "{}");
    Write("b/B.asset.json", "{}");
    Write("c/C.asset.json", "{}");
    std::vector<std::string> problems;
    const auto files = ListContentFiles(
        root,
        [&](const fs::path& path, const std::string& reason) {
            problems.push_back(path.filename().string() + ": " + reason);
        },
        [this](const fs::path& folder, std::error_code& ec) {
            // A default-constructed directory_iterator is the end iterator, so the error code
            // alone tells the failed "b" from an empty folder. The other folders use the overload
            // that reports through the same code instead of throwing.
            if (folder == root / "b") {
                ec = std::make_error_code(std::errc::permission_denied);
                return fs::directory_iterator();
            }
            return fs::directory_iterator(folder, ec);
        });
    EXPECT_EQ(files, (std::vector<fs::path>{root / "a" / "A.asset.json", root / "c" / "C.asset.json"}));
    EXPECT_THAT(problems, ::testing::ElementsAre(::testing::StartsWith("b: the folder can't be read: ")));
}

TEST_F(ContentTest, AModeZeroFolderFailsTheMountByName) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a mode-000 folder; the folder-opener test covers the walk";
    Write("b/B.asset.json", R"({"$id": "b/B", "$type": "SampleData"})");
    Write("c/C.asset.json", R"({"$id": "c/C", "$type": "SampleData"})");
    ::chmod((root / "b").c_str(), 0);
    // The mode goes back right after the mount and before the checks, because a process that isn't
    // root can't list or empty a mode-000 folder when the files are cleaned up.
    EXPECT_FALSE(Content::Mount(root));
    ::chmod((root / "b").c_str(), 0755);
    EXPECT_THAT(OnlyError(), ::testing::StartsWith("b: the folder can't be read: "));
    EXPECT_NE(Content::Find("c/C"), nullptr);
}

TEST_F(ContentTest, ObjectsNestedPastTheObjectLimitAreAnErrorAndTheSceneStillBuilds) {
    std::string object = "{}";
    // Each turn wraps the chain in one more parent, so it ends with kMaxObjectDepth + 1 objects,
    // one too many. A parent costs two JSON levels, its braces and its children array: with the
    // limit of 100 that is 2 + 200 + 1 = 203 levels, still under the 256 at which the file itself
    // would be refused.
    for (int i = 0; i < kMaxObjectDepth; ++i) object = R"({"children": [)" + object + "]}";
    Write("scenes/S.scene.json",
          R"({"$id": "scenes/S", "$type": "Scene", "name": "S", "objects": [)" + object + "]}");
    // The mount succeeds, as the depth of objects is checked when the scene is built from the
    // content.
    ASSERT_TRUE(Content::Mount(root));
    SceneManager::LoadSceneNow("S");
    EXPECT_THAT(OnlyError(), ::testing::HasSubstr("objects nested deeper than 100 levels"));
    EXPECT_THAT(OnlyError(), ::testing::StartsWith("scenes/S.scene.json: /objects/0/children/0/children/0/"));
}

TEST_F(ContentTest, AFloatFieldBeyondFloatIsAnErrorNamingTheField) {
    Write("scenes/S.scene.json", R"({"$id": "scenes/S", "$type": "Scene", "name": "S", "objects": [
        {"components": [{"type": "Probe", "fields": {"_speed": 1e39}}]}]})");
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38. So the file parses
    // and mounts, and the error comes up when the scene build stores the value in the field.
    ASSERT_TRUE(Content::Mount(root));
    SceneManager::LoadSceneNow("S");
    EXPECT_EQ(OnlyError(),
              "scenes/S.scene.json: /objects/0/components/0/fields/_speed: number out of range, got 1e+39");
}

}  // namespace
}  // namespace Korvane::Testing
