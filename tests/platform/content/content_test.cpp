/*
 * Tests how JSON content becomes live objects: scenes, templates with overrides, data assets,
 * scene events and project settings. Most tests write files into the fixture's folder, mount it,
 * load a scene by name and then inspect the Probe components that were built. The tests of bad
 * input look at the reported issues instead, where each message gives the file, the JSON path and
 * the reason. Project settings are read straight from the folder, without a mount.
 */
#include <unistd.h>

#include "platform/core/scene.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;

// The references cross in both directions: the root's Probe points to the child and to the child's
// Probe q, while q's event calls back to the root. A copy that failed to remap any of them would
// still point into the prototype.
constexpr const char* kTemplate = R"({ "$id": "templates/Pair", "$type": "Template", "name": "Pair",
  "root": { "id": "root", "name": "Pair", "components": [
      { "type": "Probe", "id": "p", "fields": { "_target": { "$obj": "child" }, "_peer": { "$comp": "q" } } } ],
    "children": [ { "id": "child", "name": "Child", "components": [ { "type": "Probe", "id": "q",
      "fields": { "_onFire": [ { "target": { "$obj": "root" }, "component": "Probe", "method": "Hit" } ] } } ] } ] } })";

// Object a refers to b, which comes later in the file, so references can be resolved only once all
// objects exist. The argument "dynamic" passes on the value given to Invoke, while the other calls
// carry fixed ones. An override key names an object id, optionally a component id after a slash,
// and then the field: "root/p._speed" is a field of component p, "child.name" the name of an
// object.
constexpr const char* kScene = R"({ "$id": "scenes/Main", "$type": "Scene", "name": "Main", "objects": [
  { "id": "a", "name": "A", "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0] },
    "components": [ { "type": "Probe", "id": "pa", "fields": {
        "_target": { "$obj": "b" }, "_speed": 2.5, "_data": { "$asset": "data/One" },
        "_onFire": [ { "target": { "$obj": "b" }, "component": "Probe", "method": "Hit" },
                     { "target": { "$obj": "b" }, "component": "Probe", "method": "Add", "arg": { "int": 4 } },
                     { "target": { "$obj": "b" }, "component": "SceneObject", "method": "SetActive",
                       "arg": { "bool": false } } ],
        "_onValue": [ { "target": { "$comp": "pb" }, "method": "Add", "arg": "dynamic" } ] } } ] },
  { "id": "b", "name": "B", "components": [ { "type": "Probe", "id": "pb" } ] },
  { "id": "inst", "instanceOf": "templates/Pair", "name": "Placed",
    "overrides": { "root/p._speed": 9, "child.name": "Renamed" } } ] })";

// The two data assets point to each other, so loading one must not recurse without end.
constexpr const char* kData = R"({ "$id": "data/One", "$type": "SampleData", "name": "One",
  "fields": { "_value": 7, "_next": { "$asset": "data/Two" } } })";
constexpr const char* kData2 = R"({ "$id": "data/Two", "$type": "SampleData", "name": "Two",
  "fields": { "_value": 8, "_next": { "$asset": "data/One" } } })";

class SceneContentTest : public ContentTest {
protected:
    // Writes the whole sample project, mounts it and loads its scene. It uses EXPECT because the
    // ASSERT macros need a function that returns void, so a test that goes on to use the scene has
    // to check for null itself.
    Scene* MountAndLoad() {
        Write("templates/Pair.template.json", kTemplate);
        Write("scenes/Main.scene.json", kScene);
        Write("data/One.asset.json", kData);
        Write("data/Two.asset.json", kData2);
        EXPECT_TRUE(Content::Mount(root));
        Scene* scene = SceneManager::LoadSceneNow("Main");
        EXPECT_EQ(Content::ErrorCount(), 0) << OnlyError();
        return scene;
    }
    // Returns null both when there is no such object and when it has no Probe.
    static Probe* ProbeOn(const char* name) {
        SceneObject* o = SceneObject::Find(name);
        return o != nullptr ? o->GetComponent<Probe>() : nullptr;
    }
};

TEST_F(SceneContentTest, BuildsObjectsWithFieldsReferencesAndExecutionOrder) {
    Scene* scene = MountAndLoad();
    ASSERT_NE(scene, nullptr);
    Probe* a = ProbeOn("A");
    Probe* b = ProbeOn("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->_target.Get(), &b->sceneObject());
    EXPECT_FLOAT_EQ(a->_speed, 2.5f);
    // The order comes from Probe::Reflect and not from the scene file.
    EXPECT_EQ(a->ExecutionOrder(), -100);
    EXPECT_EQ(a->Type(), &TypeRegistry::Of<Probe>());
    EXPECT_TRUE(a->awoken);
    EXPECT_FLOAT_EQ(a->transform().localPosition().y, 2.f);

    // Data assets load once, may reference each other, and run their hooks once.
    auto* one = dynamic_cast<SampleData*>(a->_data.Get());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->_value, 7);
    ASSERT_TRUE(one->_next);
    // Going from One to Two and back must end at the same object, not at a second copy of One.
    EXPECT_EQ(one->_next->_next.Get(), one);
    EXPECT_EQ(one->resets, 1);
    EXPECT_EQ(one->enables, 1);
    // Loading the scene a second time must reuse the data asset, which is why its enable count may
    // not rise.
    SceneManager::LoadSceneNow("Main");
    EXPECT_EQ(one->enables, 1);
}

TEST_F(SceneContentTest, AnInstanceOfAVariantOverridesWhatTheVariantInheritedFromItsBase) {
    Write("templates/Pair.template.json", kTemplate);
    // The variant is itself an instance of Pair and sets only the speed of p. The scene below then
    // places an instance of the variant, which makes three layers in all.
    Write("templates/FastPair.template.json", R"({ "$id": "templates/FastPair", "$type": "Template",
      "name": "FastPair", "root": { "id": "root", "instanceOf": "templates/Pair", "name": "FastPair",
      "overrides": { "root/p._speed": 5 } } })");
    // The path root/q reaches q although that component sits on the child object. The scene sets q
    // to 3 and says nothing of p, which must keep the 5 from the variant and not fall back to the
    // default of 1.
    Write("scenes/Main.scene.json", R"({ "$id": "scenes/Main", "$type": "Scene", "name": "Main", "objects": [
      { "id": "v", "instanceOf": "templates/FastPair", "name": "Tuned",
        "overrides": { "root/q._speed": 3, "child.name": "Inner" } } ] })");
    ASSERT_TRUE(Content::Mount(root));
    ASSERT_NE(SceneManager::LoadSceneNow("Main"), nullptr);
    EXPECT_EQ(Content::ErrorCount(), 0) << OnlyError();
    SceneObject* tuned = SceneObject::Find("Tuned");
    ASSERT_NE(tuned, nullptr);
    EXPECT_FLOAT_EQ(tuned->GetComponent<Probe>()->_speed, 5.f) << "the variant's own override stays";
    ASSERT_EQ(tuned->transform().childCount(), 1);
    SceneObject& child = tuned->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(child.name(), "Inner");
    EXPECT_FLOAT_EQ(child.GetComponent<Probe>()->_speed, 3.f);
}

TEST_F(SceneContentTest, TemplateInstancesRemapInnerReferencesAndTakeOverrides) {
    MountAndLoad();
    SceneObject* placed = SceneObject::Find("Placed");
    ASSERT_NE(placed, nullptr);
    auto* p = placed->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(placed->transform().childCount(), 1);
    // The child is fetched through the placed object and not by name, so the comparisons below are
    // made against this instance's own child.
    SceneObject& child = placed->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(child.name(), "Renamed");
    EXPECT_EQ(p->_target.Get(), &child);                     // not the prototype's child
    EXPECT_EQ(p->_peer.Get(), child.GetComponent<Probe>());  // component reference remapped too
    EXPECT_FLOAT_EQ(p->_speed, 9.f);
    EXPECT_TRUE(p->awoken);

    // The inner scene event now calls the clone's root, not the prototype's.
    child.GetComponent<Probe>()->_onFire.Invoke();
    EXPECT_EQ(p->log, "hit;");
    // The prototype must be untouched by its instance: inactive, never awoken, and with an empty
    // log although the event above called Hit on the instance.
    SceneObject* prototype = Content::Prototype("templates/Pair");
    ASSERT_NE(prototype, nullptr);
    EXPECT_FALSE(prototype->activeInHierarchy());
    EXPECT_EQ(prototype->GetComponent<Probe>()->log, "");
    EXPECT_FALSE(prototype->GetComponent<Probe>()->awoken);
}

TEST_F(SceneContentTest, SceneEventsCallInOrderBeforeListenersAndSkipDeadTargets) {
    MountAndLoad();
    Probe* a = ProbeOn("A");
    Probe* b = ProbeOn("B");
    ASSERT_EQ(a->_onFire.PersistentCallCount(), 3);
    // The three calls from the scene file are counted as persistent, and a listener added in code
    // runs after them.
    a->_onFire.AddListener([b] { b->log += "listener;"; });
    a->_onFire.Invoke();
    // Hit and Add(4) write the first two entries, SetActive(false) switches B off without writing
    // anything, and the listener comes last.
    EXPECT_EQ(b->log, "hit;add4;listener;");
    EXPECT_FALSE(b->sceneObject().activeSelf());

    // The call still reaches B while it is inactive. Its argument is the invoked value, hence
    // "add6;".
    a->_onValue.Invoke(6);
    EXPECT_EQ(b->log, "hit;add4;listener;add6;");

    Object::DestroyImmediate(&b->sceneObject());
    a->_onValue.Invoke(1);  // the target is gone: skipped, nothing crashes
    a->_onFire.Invoke();
    SUCCEED();
}

// Each bad input gives one error naming the file, the pointer and the value.
struct BadCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits or underscores.
    const char* name;
    // The path also decides how far the test goes: only a file under scenes/ is loaded after the
    // mount.
    const char* file;
    const char* text;
    const char* expected;  // the start of the one error line
};

class BadContentTest : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadContentTest, ReportsOneErrorWithFilePointerAndReason) {
    const BadCase& c = GetParam();
    Write(c.file, c.text);
    // Both templates are written for every case, though only the duplicate and the cycle cases are
    // about them. The loop between them must stay unreported until a scene makes an instance,
    // because the other cases allow exactly one error in total.
    Write("templates/Loop.template.json",
          R"({"$id": "templates/Loop", "$type": "Template", "root": {"instanceOf": "templates/Loop2"}})");
    Write("templates/Loop2.template.json",
          R"({"$id": "templates/Loop2", "$type": "Template", "root": {"instanceOf": "templates/Loop"}})");
    // The result is not checked, as some of the inputs are already at fault here. The count of
    // errors below decides.
    Content::Mount(root);
    // Errors inside a scene come up when its objects are built, so these cases also need the load.
    // Each of their scenes is named "Bad" for this call.
    if (std::string(c.file).starts_with("scenes/")) SceneManager::LoadSceneNow("Bad");
    const std::string error = OnlyError();
    // Only the start is compared, so that detail after it, such as the parser's own words on
    // malformed JSON, is free to differ.
    EXPECT_TRUE(error.starts_with(c.expected)) << error;
}

// The path in each message leads from the top of the file to the value at fault, with array
// positions counted from 0. Methods are matched by name and argument type: Probe has Add, but with
// an int, so a string argument gives "no method Add(string)". For a duplicate id the message is
// filed under one file and names the other in brackets. The cycle is reported against the template
// where it closes, not against the scene that started it.
INSTANTIATE_TEST_SUITE_P(
    Content, BadContentTest,
    ::testing::Values(
        BadCase{"Malformed", "data/X.asset.json", R"({"$id": "data/X", )", "data/X.asset.json: /: malformed JSON: "},
        BadCase{"UnknownAssetType", "data/X.asset.json", R"({"$id": "data/X", "$type": "Nope"})",
                "data/X.asset.json: /$type: unknown asset type \"Nope\""},
        BadCase{"UnknownComponent", "scenes/Bad.scene.json",
                R"({"$id": "scenes/Bad", "$type": "Scene", "name": "Bad", "objects": [{"components": [{"type": "Nope"}]}]})",
                "scenes/Bad.scene.json: /objects/0/components/0/type: unknown type \"Nope\""},
        BadCase{"MissingObject", "scenes/Bad.scene.json",
                R"({"$id": "scenes/Bad", "$type": "Scene", "name": "Bad", "objects": [{"components": [
                    {"type": "Probe", "fields": {"_target": {"$obj": "ghost"}}}]}]})",
                "scenes/Bad.scene.json: /objects/0/components/0/fields/_target: no object with id \"ghost\""},
        BadCase{"MissingAsset", "scenes/Bad.scene.json",
                R"({"$id": "scenes/Bad", "$type": "Scene", "name": "Bad", "objects": [{"components": [
                    {"type": "Probe", "fields": {"_data": {"$asset": "data/None"}}}]}]})",
                "scenes/Bad.scene.json: /objects/0/components/0/fields/_data: no asset with id \"data/None\""},
        BadCase{"WrongFieldType", "scenes/Bad.scene.json",
                R"({"$id": "scenes/Bad", "$type": "Scene", "name": "Bad", "objects": [{"components": [
                    {"type": "Probe", "fields": {"_speed": "fast"}}]}]})",
                "scenes/Bad.scene.json: /objects/0/components/0/fields/_speed: expected a number, got \"fast\""},
        BadCase{"UnknownMethod", "scenes/Bad.scene.json",
                R"({"$id": "scenes/Bad", "$type": "Scene", "name": "Bad", "objects": [{"id": "o", "components": [
                    {"type": "Probe", "fields": {"_onFire": [{"target": {"$obj": "o"}, "component": "Probe",
                     "method": "Add", "arg": {"string": "x"}}]}}]}]})",
                "scenes/Bad.scene.json: /objects/0/components/0/fields/_onFire/0/method: no method Add(string) on Probe"},
        BadCase{"DuplicateId", "data/Y.asset.json", R"({"$id": "templates/Loop", "$type": "SampleData"})",
                "templates/Loop.template.json: /$id: duplicate asset id \"templates/Loop\" (also in data/Y.asset.json)"},
        BadCase{"InstanceCycle", "scenes/Bad.scene.json",
                R"({"$id": "scenes/Bad", "$type": "Scene", "name": "Bad", "objects": [{"instanceOf": "templates/Loop"}]})",
                "templates/Loop.template.json: /root: instanceOf cycle: templates/Loop -> templates/Loop2 -> templates/Loop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, UnknownFieldWarnsAndFailsInStrictMode) {
    // The key "_sped" is close to the real field "_speed" but matches none, so the value is not
    // applied and a warning is logged.
    Write("scenes/S.scene.json", R"({"$id": "scenes/S", "$type": "Scene", "name": "S", "objects": [
        {"components": [{"type": "Probe", "fields": {"_sped": 1}}]}]})");
    ASSERT_TRUE(Content::Mount(root));
    SceneManager::LoadSceneNow("S");
    EXPECT_EQ(Content::ErrorCount(), 0);
    EXPECT_THAT(log->Lines(), ::testing::Contains(::testing::HasSubstr(
                                     "scenes/S.scene.json: /objects/0/components/0/fields/_sped: unknown field")));

    // Clears what the first load reported, so the count below comes from the second load alone.
    Content::ClearIssues();
    // The option is changed after the mount and takes effect at the next load, which turns the
    // same unknown field from a warning into an error.
    engine().Subsystem<ContentDatabase>().options.strict = true;
    SceneManager::LoadSceneNow("S");
    EXPECT_EQ(Content::ErrorCount(), 1);
}

TEST_F(ContentTest, ProjectSettingsReadTheCatalogueKeysAndKeepTheRawFile) {
    // Nested keys end up in flat fields: time.fixedDeltaTime becomes fixedDeltaTime, and
    // physics.maxStepsPerFrame becomes maxPhysicsStepsPerFrame. The services block is read back
    // through raw.
    Write("project.json", R"({"version": "2.0", "startScene": "Map", "scenes": ["Map", "Game"],
        "time": {"fixedDeltaTime": 0.01}, "physics": {"maxStepsPerFrame": 4}, "services": {"x": 1}})");
    ProjectSettings settings;
    ASSERT_TRUE(Content::LoadProjectSettings(root, settings));
    EXPECT_EQ(settings.startScene, "Map");
    EXPECT_EQ(settings.scenes, (std::vector<std::string>{"Map", "Game"}));
    EXPECT_FLOAT_EQ(settings.fixedDeltaTime, 0.01f);
    EXPECT_EQ(settings.maxPhysicsStepsPerFrame, 4);
    EXPECT_EQ(settings.raw["services"]["x"], 1);

    // Replaces the first file with one where a string stands in place of the array of scenes.
    Write("project.json", R"({"scenes": "Map"})");
    std::vector<ContentIssue> issues;
    // A wrong type makes the call return false and adds the reason to the caller's list. That list
    // is optional, as the first call shows.
    EXPECT_FALSE(Content::LoadProjectSettings(root, settings, &issues));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].text, "project.json: /scenes: expected an array, got \"Map\"");
}

}  // namespace
}  // namespace Korvane::Testing
