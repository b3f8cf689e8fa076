/*
 * Exercises a delayed destroy queue, a cached asset reference and a queued asset loader against
 * small content files written for each test. The fixture mounts three text tables and one template
 * and loads an empty scene. Its helpers then attach the component under test to a new scene
 * object. Time moves only when a test calls Step, so a test queues its requests first, steps far
 * enough for them to finish, and then reads callbacks, share counts and log lines. Share counts
 * show whether loads were merged or released, and callback order shows how the queue ran.
 */
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/assets/text_asset.h"
#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "tests/platform/content/content_fixture.h"
#include "toolkit/utils/asset_loader.h"
#include "toolkit/utils/destroy_queue.h"
#include "toolkit/utils/fast_asset_reference.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::AssetHandle;
using Platform::AssetReference;
using Platform::Assets;
using Platform::Ref;
using Platform::SceneObject;
using Platform::TextAsset;

class LoaderTest : public Testing::ContentTest {
protected:
    // The content files must exist before Mount is called on root, and both scene builders must be
    // registered before a scene is loaded by name. The builders are empty, so objects in a scene
    // come from the tests themselves. "Level" is the scene each test starts in; "Other" gives the
    // scene change cases somewhere different to go.
    void SetUp() override {
        ContentTest::SetUp();
        Write("tables/A.table.txt", R"({"$id": "tables/A", "$type": "TextAsset", "text": "a"})");
        Write("tables/B.table.txt", R"({"$id": "tables/B", "$type": "TextAsset", "text": "b"})");
        Write("tables/C.table.txt", R"({"$id": "tables/C", "$type": "TextAsset", "text": "c"})");
        Write("templates/Box.template.json", R"({"$id": "templates/Box", "$type": "Template", "name": "Box",
            "root": {"name": "Box", "components": []}})");
        ASSERT_TRUE(Platform::Content::Mount(root));
        engine().RegisterSceneBuilder("Level", [](Platform::Scene&) {});
        engine().RegisterSceneBuilder("Other", [](Platform::Scene&) {});
        engine().LoadSceneNow("Level", Platform::LoadSceneMode::Single);
    }
    // The step is part of the contract: requests made through the returned reference come after
    // the loader's first frame. The reference has to stay usable across a Single scene load,
    // because the scene change tests go on queueing on it afterwards.
    AssetLoader& Loader() {
        auto* loader = SceneObject::Create("AssetLoader")->AddComponent<AssetLoader>();
        Step(1);  // takes Instance in its first frame
        return *loader;
    }
    // The delay is written after AddComponent and before any step, so the first frame already runs
    // with the test's value. Unlike Loader, this does not step, and a test that needs Instance to
    // be settled has to step for itself.
    DestroyQueue& Queue(float delay) {
        auto* queue = SceneObject::Create("DestroyQueue")->AddComponent<DestroyQueue>();
        queue->_delayBetweenDestroy = delay;
        return *queue;
    }
};

// ---- destroy queue ----

TEST_F(LoaderTest, ABatchIsDestroyedOneIntervalApartAfterTheLastAddition) {
    // All three objects are added with no step between them, so the wait counts from one moment.
    // Each round below is 4 steps of 0.125 s, exactly one 0.5 s delay, and should remove one
    // object: 2 left, then 1, then 0. The fourth round shows that an empty queue stays quiet.
    DestroyQueue& queue = Queue(0.5f);
    Platform::Time::SetTimeScale(0);  // real time drives it
    std::vector<Ref<SceneObject>> objects;
    for (int i = 0; i < 3; ++i) {
        objects.emplace_back(SceneObject::Create("Body"));
        queue.AddInDestroyQueue(objects.back().Get());
    }
    std::vector<int> aliveAfterEachHalfSecond;
    for (int half = 0; half < 4; ++half) {
        Step(4, 0.125f);
        // A Ref converts to false once its object is destroyed, so counting the true ones gives
        // the survivors without touching dead objects.
        aliveAfterEachHalfSecond.push_back(static_cast<int>(std::count_if(
            objects.begin(), objects.end(), [](const Ref<SceneObject>& o) { return static_cast<bool>(o); })));
    }
    EXPECT_EQ(aliveAfterEachHalfSecond, (std::vector<int>{2, 1, 0, 0}));
}

// Additions come 0.25 s apart, under the 0.5 s delay, and each one restarts the wait. A full
// second therefore passes in the loop with nothing destroyed.
TEST_F(LoaderTest, SteadyAdditionsHoldTheQueueUntilTheyStopAndDestroyedItemsAreSkipped) {
    DestroyQueue& queue = Queue(0.5f);
    std::vector<Ref<SceneObject>> objects;
    for (int i = 0; i < 4; ++i) {
        objects.emplace_back(SceneObject::Create("Body"));
        queue.AddInDestroyQueue(objects.back().Get());
        Step(2, 0.125f);
    }
    EXPECT_TRUE(std::all_of(objects.begin(), objects.end(), [](auto& o) { return static_cast<bool>(o); }));
    Platform::Object::Destroy(objects[1].Get());  // gone before its turn: skipped without a message
    // The loop already left 0.25 s after the last addition, so these two steps complete the 0.5 s
    // and the first object goes. Index 1 then uses up the next 0.5 s although it is already gone,
    // and index 2 goes 0.5 s after that, leaving index 3 alive.
    Step(2, 0.125f);
    EXPECT_FALSE(objects[0]);
    EXPECT_TRUE(objects[2]);
    Step(4, 0.125f);  // the skipped one still takes its interval
    EXPECT_TRUE(objects[2]);
    Step(4, 0.125f);
    EXPECT_FALSE(objects[2]);
    EXPECT_TRUE(objects[3]);
    EXPECT_EQ(log->CountErrors(), 0);
}

// The component that took Instance first keeps it, and the later one removes itself while leaving
// its scene object in place, since that object may carry other components. The Ref to the object
// is taken before the step because `second` must not be used once its component is gone.
TEST_F(LoaderTest, ASecondDestroyQueueRemovesOnlyItsOwnComponent) {
    DestroyQueue& first = Queue(0.5f);
    DestroyQueue& second = Queue(0.5f);
    Ref<SceneObject> secondObject(&second.sceneObject());
    Step(1);
    EXPECT_EQ(DestroyQueue::Instance(), &first);
    EXPECT_TRUE(secondObject);
    EXPECT_EQ(secondObject->GetComponent<DestroyQueue>(), nullptr);
}

// Two loads of one asset give two shares, and only the one behind `handle` may be given back. The
// 12 steps cover 1.5 s, enough for both queued entries at 0.25 s each. If the second entry
// released again, it would take the share belonging to `kept` and the count would be 0 instead of
// 1.
TEST_F(LoaderTest, AHandleReleasedElsewhereIsNotReleasedAgain) {
    DestroyQueue& queue = Queue(0.25f);
    auto kept = Assets::LoadAssetAsync<TextAsset>(AssetReference("tables/A"));
    auto handle = Assets::LoadAssetAsync<TextAsset>(AssetReference("tables/A"));
    handle.WaitForCompletion();
    queue.AddInDestroyQueue(handle);
    queue.AddInDestroyQueue(handle);  // queued twice
    Step(12, 0.125f);
    EXPECT_EQ(Assets::ShareCount("tables/A", typeid(TextAsset)), 1);
    EXPECT_TRUE(kept.IsValid());
}

// ---- cached asset references ----

TEST_F(LoaderTest, AFastReferenceLoadsOnceAndAgainOnlyAfterARelease) {
    // Share counts trace the life of the cached load: two reads keep it at 1, a release brings it
    // to 0, and the next read loads again and brings it back to 1. Reading Asset is therefore what
    // takes a share, and ReleaseAsset is what ends it.
    FastAssetReference<TextAsset> reference(AssetReference("tables/A"));
    reference.ReleaseAsset();  // never loaded: nothing
    EXPECT_EQ(reference.Asset()->text(), "a");
    EXPECT_EQ(reference.Asset()->text(), "a");
    EXPECT_EQ(Assets::ShareCount("tables/A", typeid(TextAsset)), 1);
    reference.ReleaseAsset();
    EXPECT_EQ(Assets::ShareCount("tables/A", typeid(TextAsset)), 0);
    EXPECT_FALSE(reference.IsLoaded());
    EXPECT_TRUE(reference.Asset());
    EXPECT_EQ(Assets::ShareCount("tables/A", typeid(TextAsset)), 1);

    FastAssetReference<TextAsset> copy = reference;  // names the asset, holds no share
    EXPECT_FALSE(copy.IsLoaded());
    EXPECT_TRUE(copy.RuntimeKeyIsValid());
}

// A failed load is cached like a successful one. The error count is taken after the first read, so
// the second read must add nothing to it. IsLoaded is true here although there is no asset, so it
// tells that a load was made and is still held, not that it succeeded; test the asset itself for
// that.
TEST_F(LoaderTest, AFailedFastReferenceReadsNothingAndIsNotRetriedUntilReleased) {
    FastAssetReference<TextAsset> reference(AssetReference("tables/Missing"));
    EXPECT_FALSE(reference.Asset());
    const int errors = log->CountErrors();
    EXPECT_FALSE(reference.Asset());
    EXPECT_EQ(log->CountErrors(), errors);
    EXPECT_TRUE(reference.IsLoaded());
}

// ---- the queued loader ----

TEST_F(LoaderTest, TwoLoadsOfOneReferenceShareOneOperation) {
    AssetLoader& loader = Loader();
    std::vector<std::string> calls;
    // Filled by the first callback and compared in the second, which works because callbacks for
    // one reference run in the order they were requested. Equal pointers prove that both callers
    // were served by the same operation, and the single start and stop lines and single share
    // agree.
    std::shared_ptr<Platform::AssetOperation> first;
    loader.LoadAsset<TextAsset>(AssetReference("tables/A"), [&](AssetHandle<TextAsset>& h) {
        calls.push_back("1:" + h.Result()->text());
        first = h.Operation();
    });
    loader.LoadAsset<TextAsset>(AssetReference("tables/A"), [&](AssetHandle<TextAsset>& h) {
        calls.push_back("2:" + h.Result()->text());
        EXPECT_EQ(h.Operation(), first);
    });
    Step(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"1:a", "2:a"}));
    EXPECT_EQ(log->CountOf("[AssetLoader]: Start LoadAsset | assetReference AssetGUID = tables/A"), 1);
    EXPECT_EQ(log->CountOf("[AssetLoader]: Stop LoadAsset | assetReference AssetGUID = tables/A"), 1);
    EXPECT_EQ(Assets::ShareCount("tables/A", typeid(TextAsset)), 1);
}

TEST_F(LoaderTest, RequestsRunOneAtATimeInOrderAndAFailureDoesNotStopTheQueue) {
    AssetLoader& loader = Loader();
    // With a latency of two frames, loads running side by side would finish in the same frame.
    // Strictly rising frame numbers for A, the missing asset and B therefore prove that each
    // request waits for the one before it.
    Assets::asyncLatencyFrames() = 2;
    std::vector<std::pair<std::string, std::int64_t>> done;
    // Builds one callback per request. The name is copied because the callback runs long after
    // this call has returned, while `done` can be captured by reference since it lives until the
    // test ends. A failed load still reaches its callback, with an empty result.
    auto record = [&](std::string name) {
        return [&done, name](AssetHandle<TextAsset>& h) {
            done.emplace_back(name + (h.Result() ? ":ok" : ":failed"), Platform::Time::frameCount());
        };
    };
    loader.LoadAsset<TextAsset>(AssetReference("tables/A"), record("A"));
    loader.LoadAsset<TextAsset>(AssetReference("tables/Missing"), record("M"));
    loader.LoadAsset<TextAsset>(AssetReference("tables/B"), record("B"));
    Step(20);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].first, "A:ok");
    EXPECT_EQ(done[1].first, "M:failed");
    EXPECT_EQ(done[2].first, "B:ok");
    EXPECT_LT(done[0].second, done[1].second);
    EXPECT_LT(done[1].second, done[2].second);
    EXPECT_TRUE(log->ContainsSubstring("[AssetLoader]: Failed To Load Asset | message = "));
}

// Two requests for the same template with no parent must each give an object of their own, unlike
// plain loads, where a shared result is enough. The container check at the end shows that finished
// requests are removed from the loader's bookkeeping.
TEST_F(LoaderTest, InstantiationsAreNeverMerged) {
    AssetLoader& loader = Loader();
    std::vector<Ref<SceneObject>> instances;
    for (int i = 0; i < 2; ++i)
        loader.InstantiateAsset(AssetReference("templates/Box"), {},
                                [&](AssetHandle<SceneObject>& h) { instances.push_back(h.Result()); });
    Step(8);
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_TRUE(instances[0]);
    EXPECT_TRUE(instances[1]);
    EXPECT_NE(instances[0], instances[1]);
    EXPECT_TRUE(loader.SceneObjectAssetLoaders.empty());
}

// Merging depends on the requested type as well as the reference. Both requests name the same
// table and log the same start text, hence the count of 2. Share counts are kept per type too, so
// each type shows 1 and not a common total of 2.
TEST_F(LoaderTest, LoadsOfOneReferenceWithTwoTypesAreNotMerged) {
    AssetLoader& loader = Loader();
    std::shared_ptr<Platform::AssetOperation> asText;
    std::shared_ptr<Platform::AssetOperation> asObject;
    loader.LoadAsset<TextAsset>(AssetReference("tables/A"), [&](AssetHandle<TextAsset>& h) { asText = h.Operation(); });
    loader.LoadAsset<Platform::Object>(AssetReference("tables/A"),
                                       [&](AssetHandle<Platform::Object>& h) { asObject = h.Operation(); });
    Step(5);
    ASSERT_NE(asText, nullptr);
    ASSERT_NE(asObject, nullptr);
    EXPECT_NE(asText.get(), asObject.get());
    EXPECT_EQ(log->CountOf("[AssetLoader]: Start LoadAsset | assetReference AssetGUID = tables/A"), 2);
    EXPECT_EQ(Assets::ShareCount("tables/A", typeid(TextAsset)), 1);
    EXPECT_EQ(Assets::ShareCount("tables/A", typeid(Platform::Object)), 1);
}

// One way for a callback to throw, with the text expected in the log. `raise` is a plain function
// pointer, so the lambdas given for it must not capture anything.
struct ThrowCase {
    const char* name;
    void (*raise)();
    const char* logged;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct. It has to stay in the namespace of the type.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class LoaderThrowTest : public LoaderTest, public testing::WithParamInterface<ThrowCase> {};

// The first two requests are merged, so the throwing callback and the counting one belong to the
// same operation, and the second must still run. The third request comes after that operation is
// over and checks that its entry was cleared: a leftover entry would swallow the request and
// `calls` would stay at 1.
TEST_P(LoaderThrowTest, AThrowingCallbackNeitherStopsTheOthersNorWedgesItsReference) {
    AssetLoader& loader = Loader();
    int calls = 0;
    loader.LoadAsset<TextAsset>(AssetReference("tables/A"), [&](AssetHandle<TextAsset>&) { GetParam().raise(); });
    loader.LoadAsset<TextAsset>(AssetReference("tables/A"), [&](AssetHandle<TextAsset>&) { ++calls; });
    Step(5);
    loader.LoadAsset<TextAsset>(AssetReference("tables/A"), [&](AssetHandle<TextAsset>&) { ++calls; });
    Step(5);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log->ContainsSubstring(GetParam().logged));
}

// The two cases take different catch paths: one exception derives from std::exception and is
// logged with its own text, while a thrown int has no text and gets the fixed wording. Case names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Throws, LoaderThrowTest,
    testing::Values(ThrowCase{"StdException", [] { throw std::runtime_error("bad callback"); }, "bad callback"},
                    ThrowCase{"AnythingElse", [] { throw 7; },
                              "[Engine]: Exception in AssetLoader.Callback | error = unknown exception"}),
    [](const testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

struct SceneChangeCase {
    const char* name;
    const char* scene;  // "Level" reloads the scene that asked; none: the parent asked for is destroyed instead
    // True makes the instantiation the first request, already started when the change comes. False
    // puts a load of table A in front, so the instantiation is still waiting then.
    bool inFlight;
};

void PrintTo(const SceneChangeCase& c, std::ostream* os) { *os << c.name; }

class LoaderSceneChangeTest : public LoaderTest, public testing::WithParamInterface<SceneChangeCase> {};

TEST_P(LoaderSceneChangeTest, AnInstantiationOutlivedByItsSceneOrParentIsDroppedAndTheQueueGoesOn) {
    const SceneChangeCase& c = GetParam();
    AssetLoader& loader = Loader();
    // Keeps the first request unfinished after the single step below, so the scene change or
    // parent destruction lands in the middle of it.
    Assets::asyncLatencyFrames() = 2;
    int dropped = 0;
    std::vector<std::string> served;
    SceneObject* parent = c.scene == nullptr ? SceneObject::Create("Parent") : nullptr;
    if (!c.inFlight)  // something in flight keeps the instantiation waiting in the queue
        loader.LoadAsset<TextAsset>(AssetReference("tables/A"), [&](AssetHandle<TextAsset>&) { served.push_back("A"); });
    loader.InstantiateAsset(AssetReference("templates/Box"), parent != nullptr ? &parent->transform() : nullptr,
                            [&](AssetHandle<SceneObject>&) { ++dropped; });
    // Queued behind the instantiation to show that dropping a request lets the next one start.
    loader.LoadAsset<TextAsset>(AssetReference("tables/B"), [&](AssetHandle<TextAsset>&) { served.push_back("B"); });
    Step(1);  // the first request starts
    if (parent != nullptr)
        Platform::Object::Destroy(parent);
    else
        engine().LoadSceneNow(c.scene, Platform::LoadSceneMode::Single);
    Step(12);
    // `dropped` counts callbacks of the abandoned instantiation, so zero means its callback was
    // not called at all, not even with an empty result. No "Box" may remain in the scene either.
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(served.back(), "B");
    EXPECT_EQ(SceneObject::Find("Box"), nullptr);
    EXPECT_TRUE(loader.SceneObjectAssetLoaders.empty());

    // A new request for the same template must work afterwards, which shows that the dropped one
    // left nothing behind that blocks its reference.
    Ref<SceneObject> later;
    loader.InstantiateAsset(AssetReference("templates/Box"), {}, [&](AssetHandle<SceneObject>& h) { later = h.Result(); });
    Step(8);
    EXPECT_TRUE(later);
}

// Three kinds of change, each before and after the instantiation has started. Reloading "Level"
// matters because the new scene has the same name as the old one, so comparing names would not
// notice the change.
INSTANTIATE_TEST_SUITE_P(Scenes, LoaderSceneChangeTest,
                         testing::Values(SceneChangeCase{"OtherBeforeStart", "Other", false},
                                         SceneChangeCase{"ReloadBeforeStart", "Level", false},
                                         SceneChangeCase{"OtherInFlight", "Other", true},
                                         SceneChangeCase{"ReloadInFlight", "Level", true},
                                         SceneChangeCase{"ParentGoneBeforeStart", nullptr, false},
                                         SceneChangeCase{"ParentGoneInFlight", nullptr, true}),
                         [](const testing::TestParamInfo<SceneChangeCase>& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, ThePoolMakesANewEmptyContainer) {
    EXPECT_TRUE(GenericObjectPool::Get<std::vector<int>>().empty());
    EXPECT_EQ(GenericObjectPool::Get<std::string>(), "");
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
