/*
 * Tests looking up scene objects by tag, where a tag is an asset with a name and an object carries
 * a list of them in a Tags component. Two sources of truth are kept apart: the registry, filled
 * from the list an object has at creation and used by the Find functions, and the live list, read
 * by the Has functions. Many tests destroy or retag objects to show that neither the registry nor
 * the component cache keeps a stale entry. Tags must therefore be in place before the creation
 * step, which the Tagged helper ensures.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::HelpfulScripts::Tags {
namespace {

using Platform::Ref;
using Platform::SceneObject;

class TagRegistryTest : public Testing::EngineTest {
protected:
    // The engine takes ownership, so the raw pointer needs no delete. Each call makes a new asset,
    // even for a name already in use.
    Tag* NewTag(const std::string& name) {
        auto owned = std::make_unique<Tag>();
        owned->SetName(name);
        return &engine().Own(std::move(owned));
    }
    // Built like a scene object: the tag list is in place before the creation step runs.
    SceneObject* Tagged(const std::string& name, std::vector<Tag*> tags) {
        engine().BeginBuild(nullptr);
        SceneObject* object = SceneObject::Create(name);
        Tags* component = object->AddComponent<Tags>();
        // Null pointers are passed on as empty slots, which one test below relies on.
        for (Tag* t : tags) component->tags.emplace_back(t);
        engine().EndBuild();
        return object;
    }
    // Destroy takes effect later in the frame, so a step is needed before the registry can be
    // expected to have let go of the object.
    void Destroy(SceneObject* object) {
        Platform::Object::Destroy(object);
        Step();
    }
    // Catches only the null reference error; an exception of another type escapes and fails the
    // test. The text "no error" makes a missing throw visible in the comparison.
    static std::string FindError(const std::function<void()>& find) {
        try {
            find();
        } catch (const Platform::NullReferenceError& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(TagRegistryTest, FindFormsThrowTheirTwoErrorsAndTryFormsAnswerFalse) {
    Tag* enemies = NewTag("EnemiesTag");
    SceneObject* only = Tagged("Enemy", {enemies});
    EXPECT_EQ(&TagExtensions::FindWithTag(enemies), only);
    EXPECT_EQ(&TagExtensions::FindWithTag("EnemiesTag"), only);

    Destroy(only);
    EXPECT_EQ(FindError([&] { TagExtensions::FindWithTag(enemies); }), "No Game Objects found with tag EnemiesTag.");
    EXPECT_EQ(FindError([&] { TagExtensions::FindAllWithTag("EnemiesTag"); }),
              "No Game Objects found with tag EnemiesTag.");
    EXPECT_EQ(FindError([&] { TagExtensions::FindWithTag("Nope"); }), "No Game Objects found with tag Nope.");
    // The cast picks the overload for tag assets, since a bare nullptr would also fit a string
    // parameter.
    EXPECT_EQ(FindError([&] { TagExtensions::FindWithTag(static_cast<const Tag*>(nullptr)); }),
              "Trying to find with none tag.");
    // The Try form answers false for a tag that finds nothing, but an empty name still throws, as
    // in the throwing form.
    EXPECT_EQ(FindError([&] {
                  SceneObject* out = nullptr;
                  TagExtensions::TryFindWithTag("", out);
              }),
              "Trying to find with none tag.");

    SceneObject* found = nullptr;
    EXPECT_FALSE(TagExtensions::TryFindWithTag(enemies, found));
    EXPECT_EQ(found, nullptr);
    const TaggedObjectSet* set = nullptr;
    // The result is false both for a tag whose objects are all gone and for a name never
    // registered, but the set differs: empty in the first case, null in the second. Callers must
    // not read the set after a false answer without checking it.
    EXPECT_FALSE(TagExtensions::TryFindAllWithTag(enemies, set));
    ASSERT_NE(set, nullptr);  // the set exists, empty
    EXPECT_TRUE(set->Empty());
    EXPECT_FALSE(TagExtensions::TryFindAllWithTag("Nope", set));
    EXPECT_EQ(set, nullptr);
}

TEST_F(TagRegistryTest, SetsKeepRegistrationOrderAndANewcomerTakesAFreedPlace) {
    Tag* t = NewTag("T");
    SceneObject* o1 = Tagged("o1", {t});
    SceneObject* o2 = Tagged("o2", {t});
    SceneObject* o3 = Tagged("o3", {t});
    EXPECT_EQ(&TagExtensions::FindWithTag(t), o1);
    // Removing o1 leaves a gap at the front, so the search moves on to o2. The next registration,
    // o4, fills that gap and becomes the first match ahead of the older o2 and o3.
    Destroy(o1);
    EXPECT_EQ(&TagExtensions::FindWithTag(t), o2);
    SceneObject* o4 = Tagged("o4", {t});
    std::vector<std::string> order;
    for (SceneObject* o : TagExtensions::FindAllWithTag("T")) order.push_back(o->name());
    EXPECT_EQ(order, (std::vector<std::string>{"o4", "o2", "o3"}));
    (void)o3;
    (void)o4;
}

TEST_F(TagRegistryTest, AlikeNamedTagsAreDistinctByAssetAndMergedByName) {
    Tag* first = NewTag("Same");
    Tag* second = NewTag("Same");
    SceneObject* a = Tagged("a", {first});
    SceneObject* b = Tagged("b", {second});
    // A search by asset compares identity and finds one object, while a search by name joins the
    // objects of both assets called "Same" and finds two.
    EXPECT_EQ(TagExtensions::FindAllWithTag(first).Count(), 1u);
    EXPECT_EQ(TagExtensions::FindAllWithTag("Same").Count(), 2u);
    EXPECT_TRUE(TagExtensions::HasTag(a, "Same"));
    EXPECT_FALSE(TagExtensions::HasTag(a, second));
    EXPECT_TRUE(TagExtensions::HasTag(b, second));
}

TEST_F(TagRegistryTest, PredicatesOverTagListsAndMissingComponents) {
    Tag* A = NewTag("A");
    Tag* B = NewTag("B");
    Tag* C = NewTag("C");
    SceneObject* onlyA = Tagged("onlyA", {A});
    SceneObject* ab = Tagged("ab", {A, B});
    SceneObject* none = Tagged("none", {});
    SceneObject* bare = SceneObject::Create("bare");
    // The empty lists are typed variables so that each call below resolves to the overload for tag
    // assets or for names.
    const std::vector<const Tag*> noTags;
    const std::vector<std::string> noNames;
    const std::vector<std::string> namesA{"A"}, namesAB{"A", "B"}, namesAC{"A", "C"};
    const std::vector<const Tag*> tagsAC{A, C};

    struct Case {
        const char* what;
        bool actual;
        bool expected;
    };
    // An empty list asks nothing, so HasAllTags accepts it and HasAnyTag refuses it. HasAllTags
    // still needs a Tags component, which is why "bare" fails where "ab" passes. All answers are
    // computed while this array is built, before the first one is compared.
    const Case cases[] = {
        {"HasTag [A] A", TagExtensions::HasTag(onlyA, A), true},
        {"HasTag [A] by name", TagExtensions::HasTag(onlyA, "A"), true},
        {"HasTag [A] B", TagExtensions::HasTag(onlyA, B), false},
        {"HasOnlyTag [A] A", TagExtensions::HasOnlyTag(onlyA, A), true},
        {"HasOnlyTag [A,B] A", TagExtensions::HasOnlyTag(ab, A), false},
        {"HasOnlyTag [] A", TagExtensions::HasOnlyTag(none, "A"), false},
        {"HasAnyTag empty", TagExtensions::HasAnyTag(ab, noTags), false},
        {"HasAllTags empty", TagExtensions::HasAllTags(ab, noNames), true},
        {"HasAllTags empty, no component", TagExtensions::HasAllTags(bare, noNames), false},
        {"HasAnyTag empty, no component", TagExtensions::HasAnyTag(bare, noTags), false},
        {"HasAllTags names (A)", TagExtensions::HasAllTags(ab, namesA), true},
        {"HasAllTags names (A,B)", TagExtensions::HasAllTags(ab, namesAB), true},
        {"HasAllTags names (A,C)", TagExtensions::HasAllTags(ab, namesAC), false},
        {"HasAnyTag tags (A,C)", TagExtensions::HasAnyTag(ab, tagsAC), true},
        {"HasTag null object", TagExtensions::HasTag(static_cast<const SceneObject*>(nullptr), A), false},
        {"HasTag by component", TagExtensions::HasTag(&ab->transform(), B), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST_F(TagRegistryTest, AMissIsNotCachedAndADestroyedObjectsEntryIsGone) {
    SceneObject* later = SceneObject::Create("later");
    Tags* component = nullptr;
    // The failed lookup comes first on purpose: if the miss were remembered, the component added
    // next would stay invisible.
    EXPECT_FALSE(TagExtensions::TryGetTagComponent(later, component));
    Tags* added = later->AddComponent<Tags>();
    EXPECT_TRUE(TagExtensions::TryGetTagComponent(later, component));
    EXPECT_EQ(component, added);
}

TEST_F(TagRegistryTest, ReplacedTagsDoNotKeepADestroyedObjectRegistered) {
    Tag* a = NewTag("A");
    Tag* b = NewTag("B");
    SceneObject* object = Tagged("o", {a});
    object->GetComponent<Tags>()->SetTags({Ref<Tag>(b)});
    EXPECT_TRUE(TagExtensions::HasTag(object, b));  // predicates see the live list
    EXPECT_EQ(&TagExtensions::FindWithTag(a), object);  // the registry keeps the creation-time tags
    // By now the live list holds only B while the registry has the object under A. Removal has to
    // go by the tags registered at creation; going by the live list would leave a dead entry under
    // A.
    Destroy(object);
    SceneObject* found = nullptr;
    EXPECT_FALSE(TagExtensions::TryFindWithTag(a, found));
    EXPECT_FALSE(TagExtensions::TryFindWithTag("A", found));
}

TEST_F(TagRegistryTest, ARetaggedObjectOnceDestroyedDoesNotHideALiveOneUnderItsFirstTag) {
    Tag* a = NewTag("A");
    Tag* b = NewTag("B");
    // The retagged object registers first and would be the first match for A, so a dead entry left
    // in its place would block the way to the live one.
    SceneObject* retagged = Tagged("retagged", {a});
    SceneObject* live = Tagged("live", {a});
    retagged->GetComponent<Tags>()->SetTags({Ref<Tag>(b)});
    Destroy(retagged);
    EXPECT_EQ(&TagExtensions::FindWithTag(a), live);
    EXPECT_EQ(&TagExtensions::FindWithTag("A"), live);
    EXPECT_EQ(TagExtensions::FindAllWithTag(a).Count(), 1u);
}

TEST_F(TagRegistryTest, TheCacheNeverServesADestroyedObjectsEntryToTheNextObjectInItsSlot) {
    SceneObject* first = Tagged("first", {NewTag("A")});
    Tags* component = nullptr;
    ASSERT_TRUE(TagExtensions::TryGetTagComponent(first, component));  // cached
    const std::uint32_t slot = first->Slot();
    Destroy(first);
    SceneObject* next = nullptr;
    // An object uses more than one slot, so the first new object may not land on the wanted one.
    // Each wrong candidate is destroyed at once to return its slots, and eight attempts bound the
    // search; the assertion after the loop reports a failure to hit the slot.
    for (int i = 0; i < 8 && next == nullptr; ++i) {  // freed slots are handed out again, last freed first
        SceneObject* made = SceneObject::Create("next");
        if (made->Slot() == slot)
            next = made;
        else
            Platform::Object::DestroyImmediate(made);  // its own slots go back to the top of the free list
    }
    ASSERT_NE(next, nullptr);
    // The new object has the slot of the cached one but no Tags component, so a cache keyed on the
    // slot alone would answer true here.
    EXPECT_FALSE(TagExtensions::TryGetTagComponent(next, component));
    EXPECT_EQ(component, nullptr);
    EXPECT_FALSE(TagExtensions::HasTag(next, "A"));
}

TEST_F(TagRegistryTest, AWalkOverATagSurvivesRegistrationsMadeDuringIt) {
    Tag* t = NewTag("T");
    Tagged("o1", {t});
    Tagged("o2", {t});
    std::vector<std::string> walked;
    for (SceneObject* o : TagExtensions::FindAllWithTag(t)) {
        walked.push_back(o->name());
        // The size is 1 only during the first pass, so the 64 spawns happen once, while the loop
        // is still holding its position in the set.
        if (walked.size() == 1)  // enough newcomers to make the set grow its storage
            for (int i = 0; i < 64; ++i) Tagged("spawned", {t});
    }
    // Only a minimum is asked for, since whether the walk also visits the newcomers is left open.
    // The two original objects must still come first and in order.
    ASSERT_GE(walked.size(), 2u);
    EXPECT_EQ(walked[0], "o1");
    EXPECT_EQ(walked[1], "o2");
    // The two originals plus 64 spawned objects make 66.
    EXPECT_EQ(TagExtensions::FindAllWithTag(t).Count(), 66u);
}

TEST_F(TagRegistryTest, EmptySlotsAreSkipped) {
    Tag* a = NewTag("A");
    // The empty slot comes first, so the search shows that a null entry neither stops registration
    // nor hides the tag behind it.
    SceneObject* object = Tagged("o", {nullptr, a});
    EXPECT_EQ(&TagExtensions::FindWithTag(a), object);
    EXPECT_TRUE(TagExtensions::HasTag(object, "A"));
}

TEST_F(TagRegistryTest, RootChildSearchLooksAtDirectChildrenOnly) {
    Tag* hand = NewTag("PlayerLeftHand");
    SceneObject* root = SceneObject::Create("root");
    SceneObject* plain = SceneObject::Create("plain", &root->transform());
    SceneObject* grand = Tagged("grand", {hand});
    grand->transform().SetParent(&plain->transform());
    Platform::Transform* child = nullptr;
    // The only tagged object is a grandchild of the root at this point, so the search has to fail
    // until a tagged direct child is attached.
    EXPECT_FALSE(TagExtensions::TryGetRootChildWithTag(&root->transform(), hand, child));
    SceneObject* direct = Tagged("direct", {hand});
    direct->transform().SetParent(&root->transform());
    EXPECT_TRUE(TagExtensions::TryGetRootChildWithTag(&root->transform(), hand, child));
    EXPECT_EQ(child, &direct->transform());
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Tags
