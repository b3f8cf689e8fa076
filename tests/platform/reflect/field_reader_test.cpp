/*
 * Tests how ReadValue turns JSON into typed values: which inputs are accepted, what value results
 * and the exact error text when a read fails. Reads go through a test context that supplies
 * objects and one known asset id and collects the errors. A table of cases, each naming a kind,
 * covers the plain and container types. Object references are read against real scene objects, and
 * the last test covers the enum helpers on their own.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>
#include <optional>

#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "tests/support/engine_test.h"

namespace Korvane::Platform {
namespace {

// The values jump from 1 to 5 so that a value can't be mistaken for a position in the list: Run is
// the third member but has the value 5, and 2, 3 and 7 have no name.
#define SAMPLE_MODE(X) X(Idle, 0) X(Walk, 1) X(Run, 5)
KORVANE_ENUM(SampleMode, int, SAMPLE_MODE)

struct SampleRecord {
    int count = 0;
    std::string label;
    static void Reflect(TypeBuilder<SampleRecord>& type) {
        type.Field("count", &SampleRecord::count).Field("label", &SampleRecord::label);
    }
};

// A context with a fixed set of objects; errors are collected instead of logged.
class TableContext final : public LoadContext {
public:
    // std::less<> lets find take a string_view without building a std::string first. The map only
    // borrows the objects it points to.
    std::map<std::string, SceneObject*, std::less<>> objects;
    std::vector<std::string> errors;
    SceneObject* FindObject(std::string_view id) override {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    }
    Component* FindComponent(std::string_view) override { return nullptr; }
    Object* LoadAsset(std::string_view) override { return nullptr; }
    bool AssetExists(std::string_view id) override { return id == "data/Known"; }
    // A line reported with error set to false is dropped, so these tests can't observe it.
    void Report(bool error, const std::string& line) override {
        if (error) errors.push_back(line);
    }
};

class FieldReaderTest : public Testing::EngineTest {
protected:
    template <class T>
    bool Read(const char* json, T& out) {
        // Reads the value as if it were field f of test.json, which gives the "test.json: /f" at
        // the start of the expected errors. The scope is a named local so that it lasts until
        // ReadValue has returned; an unnamed temporary would end at its own line. Errors stay in
        // the context between calls.
        context.SetFile("test.json");
        PointerScope at(context, "f");
        return ReadValue(Json::parse(json), out, context);
    }
    TableContext context;
};

// One row per JSON input: whether it reads, and the text of the value read (or of the error).
struct ScalarCase {
    const char* kind;
    const char* json;
    bool ok;
    std::string expected;
};

// The g format prints up to six significant digits and drops trailing zeros, so 2.0 becomes "2"
// and the sine of 45 degrees becomes "0.707107".
std::string Text(float v) { return fmt::format("{:g}", v); }

TEST_F(FieldReaderTest, ScalarsReadOrNameTheirError) {
    // What counts is the value, not how it is spelled: 5.0 is accepted as an int because it has no
    // fraction, while 3000000000 is refused for being above 2147483647. Errors inside a container
    // point at the element, as in /f/1 for the second entry of an array.
    const ScalarCase cases[] = {
        {"int", "5", true, "5"},
        {"int", "5.0", true, "5"},
        {"int", "5.5", false, "test.json: /f: expected an integer, got 5.5"},
        {"int", "\"5\"", false, "test.json: /f: expected an integer, got \"5\""},
        {"int", "3000000000", false, "test.json: /f: integer out of range, got 3000000000"},
        {"float", "2", true, "2"},
        {"float", "0.25", true, "0.25"},
        {"float", "true", false, "test.json: /f: expected a number, got true"},
        {"bool", "true", true, "1"},
        {"bool", "1", false, "test.json: /f: expected true or false, got 1"},
        {"string", "\"hi\"", true, "hi"},
        {"string", "null", false, "test.json: /f: expected a string, got null"},
        {"enum", "5", true, "Run"},
        {"enum", "\"Walk\"", true, "Walk"},
        {"enum", "7", true, "7"},
        {"enum", "\"Fly\"", false, "test.json: /f: no member named \"Fly\""},
        {"vec3", "[1, 2, 3]", true, "1,2,3"},
        {"vec3", "[1, 2]", false, "test.json: /f: expected an array of 3 numbers, got [1,2]"},
        {"color", "[1, 0.5, 0]", true, "1,0.5,0,1"},
        {"color", "[1, 0.5, 0, 0.25]", true, "1,0.5,0,0.25"},
        {"quat", "[0, 90, 0]", true, "0,0.707107,0,0.707107"},
        {"quat", "{\"q\": [0, 0, 0, 2]}", true, "0,0,0,1"},
        {"quat", "{\"q\": [0, 0, 0, 0]}", false,
         "test.json: /f/q: a rotation needs a non-zero quaternion, got [0,0,0,0]"},
        {"mask", "[\"Default\", \"UI\"]", true, "33"},
        {"mask", "6", true, "6"},
        {"mask", "[\"Nope\"]", false, "test.json: /f/0: no layer named \"Nope\""},
        {"loc", "{\"table\": \"UI\", \"entry\": \"Hi\"}", true, "UI/Hi"},
        {"loc", "{\"entry\": \"Hi\"}", true, "/Hi"},
        {"ref", "{\"$ref\": \"data/Known\"}", true, "data/Known"},
        {"ref", "null", true, "invalid"},
        {"ref", "{\"$ref\": \"data/Missing\"}", false, "test.json: /f: no asset with id \"data/Missing\""},
        {"record", "{\"count\": 2, \"label\": \"x\"}", true, "2:x"},
        {"record", "{\"count\": \"two\"}", true, "0:"},  // the field's error is reported; the record reads on
        {"array", "[1, 2, 3]", true, "1,2,3"},
        {"array", "[1, \"b\", 3]", false, "test.json: /f/1: expected an integer, got \"b\""},
        {"array", "null", true, "empty"},
        {"optional", "null", true, "absent"},
        {"optional", "[]", true, "empty"},
        {"optional", "[4]", true, "4"},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.json);
        // All rows share one context, so errors left by an earlier row would spoil the count
        // checked below.
        context.errors.clear();
        std::string kind = c.kind;
        std::string got;
        // A row whose kind matches no branch fails either way: ok stays false, and no error is
        // collected for a row that expects one.
        bool ok = false;
        if (kind == "int") {
            int v = 0;
            ok = Read(c.json, v);
            got = std::to_string(v);
        } else if (kind == "float") {
            float v = 0;
            ok = Read(c.json, v);
            got = Text(v);
        } else if (kind == "bool") {
            bool v = false;
            ok = Read(c.json, v);
            got = v ? "1" : "0";
        } else if (kind == "string") {
            std::string v;
            ok = Read(c.json, v);
            got = v;
        } else if (kind == "enum") {
            SampleMode v = SampleMode::Idle;
            ok = Read(c.json, v);
            // An unnamed number such as 7 is accepted and prints as the number; only an unknown
            // name is an error.
            got = ToString(v);
        } else if (kind == "vec3") {
            Vector3 v{0.f};
            ok = Read(c.json, v);
            got = Text(v.x) + "," + Text(v.y) + "," + Text(v.z);
        } else if (kind == "color") {
            // Three numbers give an alpha of 1, and a fourth number sets it.
            Color v;
            ok = Read(c.json, v);
            got = Text(v.r) + "," + Text(v.g) + "," + Text(v.b) + "," + Text(v.a);
        } else if (kind == "quat") {
            // Three plain numbers are angles in degrees: 90 about y gives the sine and cosine of
            // 45, both 0.707107. Four numbers under "q" are the quaternion itself, scaled to
            // length 1, so a w of 2 becomes 1. A zero quaternion has no direction to scale and is
            // refused.
            Quaternion v = QuaternionIdentity();
            ok = Read(c.json, v);
            got = Text(v.x) + "," + Text(v.y) + "," + Text(v.z) + "," + Text(v.w);
        } else if (kind == "mask") {
            // Names are combined into bits, so Default and UI give 1 + 32 = 33. A bare number is
            // taken as the mask itself.
            LayerMask v;
            ok = Read(c.json, v);
            got = std::to_string(v.value);
        } else if (kind == "loc") {
            LocalizedString v;
            ok = Read(c.json, v);
            got = v.table + "/" + v.entry;
        } else if (kind == "ref") {
            AssetReference v;
            ok = Read(c.json, v);
            got = v.RuntimeKeyIsValid() ? v.RuntimeKey() : "invalid";
        } else if (kind == "record") {
            SampleRecord v;
            ok = Read(c.json, v);
            got = std::to_string(v.count) + ":" + v.label;
        } else if (kind == "array") {
            // The starting 9 would show up if a read appended to the old content, or if null left
            // it in place.
            std::vector<int> v{9};
            ok = Read(c.json, v);
            got = v.empty() ? "empty" : fmt::format("{}", fmt::join(v, ","));
        } else if (kind == "optional") {
            std::optional<std::vector<int>> v;
            ok = Read(c.json, v);
            // null leaves the optional without a value, while [] gives it an empty vector, so the
            // two get different texts.
            got = !v ? "absent" : v->empty() ? "empty" : fmt::format("{}", fmt::join(*v, ","));
        }
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(got, c.expected);
            // The record row with the count "two" succeeds although its field reports an error, so
            // records can't be held to an empty error list.
            if (kind != "record") {
                EXPECT_TRUE(context.errors.empty());
            }
        } else {
            // ASSERT keeps the next line from indexing an empty list. It also leaves the whole
            // test, so later rows do not run after this failure.
            ASSERT_EQ(context.errors.size(), 1u);
            EXPECT_EQ(context.errors[0], c.expected);
        }
    }
}

TEST_F(FieldReaderTest, ObjectReferencesNarrowToTheFieldsType) {
    SceneObject* hero = SceneObject::Create("Hero");
    context.objects["hero"] = hero;

    Ref<SceneObject> object;
    ASSERT_TRUE(Read(R"({"$obj": "hero"})", object));
    EXPECT_EQ(object.Get(), hero);

    // The same id now fills a Transform field: the reference is narrowed from the object to a
    // component on it.
    Ref<Transform> transform;
    ASSERT_TRUE(Read(R"({"$obj": "hero"})", transform));
    EXPECT_EQ(transform.Get(), &hero->transform());

    // Nothing has added a Behaviour to hero, so the id is found but nothing on the object fits the
    // field.
    Ref<Behaviour> behaviour;
    EXPECT_FALSE(Read(R"({"$obj": "hero"})", behaviour));
    // Errors are not cleared between the reads in this test, so the newest one is taken from the
    // back.
    EXPECT_EQ(context.errors.back(), "test.json: /f: {\"$obj\":\"hero\"} is not a Behaviour");

    EXPECT_FALSE(Read(R"({"$obj": "ghost"})", object));
    EXPECT_EQ(context.errors.back(), "test.json: /f: no object with id \"ghost\" in this file");

    // The first read pointed this reference at hero; null has to leave it empty, not holding an
    // old target.
    ASSERT_TRUE(Read("null", object));
    EXPECT_TRUE(object.IsEmpty());
}

TEST(EnumTable, ToStringGivesTheNumberWhenUnnamedAndTryParseTakesNamesOrNumbers) {
    EXPECT_EQ(ToString(SampleMode::Walk), "Walk");
    EXPECT_EQ(ToString(static_cast<SampleMode>(3)), "3");
    SampleMode mode = SampleMode::Idle;
    EXPECT_TRUE(TryParse("Run", mode));
    EXPECT_EQ(mode, SampleMode::Run);
    EXPECT_TRUE(TryParse("1", mode));
    EXPECT_EQ(mode, SampleMode::Walk);
    // Names must match in case, so "run" is not Run.
    EXPECT_FALSE(TryParse("run", mode));
    EXPECT_FALSE(TryParse("", mode));
    EXPECT_TRUE(IsDefined(SampleMode::Run));
    EXPECT_FALSE(IsDefined(static_cast<SampleMode>(2)));
    // Counts the declared members, not the span of values, which would be 6 for 0 to 5.
    EXPECT_EQ(EnumMembers<SampleMode>().size(), 3u);
}

}  // namespace
}  // namespace Korvane::Platform
