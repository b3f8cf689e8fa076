/*
 * Tests loading, sharing, releasing and instantiating assets against a small content folder that
 * is written to disk for each test. The fixture writes one text asset and one template before it
 * mounts the folder, so a test can reach them by address or by id. A load finishes either at the
 * hand-over inside Step() or early through WaitForCompletion(), and the tests check status,
 * callbacks and share counts around these points. Refused releases are read back from the log, and
 * a failed load from its handle.
 */
#include <unistd.h>

#include "platform/assets/assets.h"
#include "platform/assets/text_asset.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;

class AssetsTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The asset has both an id and an address: a plain string such as "GameLevels" loads it by
        // address, an AssetReference by id.
        Write("tables/Levels.table.txt",
              R"({"$id": "tables/Levels", "$type": "TextAsset", "address": "GameLevels", "text": "[1]"})");
        // The Probe on the root lets the instance test see that Awake ran on the copy.
        Write("templates/Box.template.json", R"({"$id": "templates/Box", "$type": "Template", "name": "Box",
            "root": {"name": "Box", "components": [{"type": "Probe"}]}})");
        ASSERT_TRUE(Content::Mount(root));
    }
};

TEST_F(AssetsTest, AsyncLoadCompletesAtHandOverAndCallsBack) {
    AssetHandle<TextAsset> handle = Assets::LoadAssetAsync<TextAsset>("GameLevels");
    int calls = 0;
    handle.Completed([&](AssetHandle<TextAsset>& h) {
        ++calls;
        EXPECT_EQ(h.Result()->text(), "[1]");
    });
    // The load must not finish inside the call, or a caller would have no chance to add its
    // callback first.
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Loading);
    Step();
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(handle.PercentComplete(), 1.f);

    // A callback added when already done runs at the next hand-over, not inside the call.
    handle.Completed([&](AssetHandle<TextAsset>&) { ++calls; });
    EXPECT_EQ(calls, 1);
    Step();
    EXPECT_EQ(calls, 2);
}

TEST_F(AssetsTest, SharesAreCountedPerAssetAndTypeAndADoubleReleaseIsIgnored) {
    auto a = Assets::LoadAssetAsync<TextAsset>(AssetReference("tables/Levels"));
    auto b = Assets::LoadAssetAsync<TextAsset>(AssetReference("tables/Levels"));
    // The same asset asked for as Object has a count of its own, as shares are kept by id and type
    // together.
    auto c = Assets::LoadAssetAsync<Object>(AssetReference("tables/Levels"));
    a.WaitForCompletion();
    b.WaitForCompletion();
    EXPECT_EQ(a.Result().Get(), b.Result().Get());  // one asset, two shares
    EXPECT_EQ(Assets::ShareCount("tables/Levels", typeid(TextAsset)), 2);
    EXPECT_EQ(Assets::ShareCount("tables/Levels", typeid(Object)), 1);

    // Copying a handle adds no share. Releasing both a and copy therefore takes the count from 2
    // to 1, and b still holds the last one.
    AssetHandle<TextAsset> copy = a;
    Assets::Release(a);
    Assets::Release(copy);  // the same share: logged, not counted again
    EXPECT_EQ(Assets::ShareCount("tables/Levels", typeid(TextAsset)), 1);
    EXPECT_TRUE(log->Contains("[Assets]: Release of an already released handle is ignored | AssetGUID = tables/Levels"));
    AssetHandle<TextAsset> invalid;
    Assets::Release(invalid);
    EXPECT_TRUE(log->Contains("[Assets]: Release of an invalid handle is ignored"));
    EXPECT_FALSE(a.IsValid());
    Assets::Release(b);
    Assets::Release(c);
    EXPECT_EQ(Assets::ShareCount("tables/Levels", typeid(TextAsset)), 0);
}

TEST_F(AssetsTest, FailedLoadsReportAndWrongTypesFail) {
    auto missing = Assets::LoadAssetAsync<TextAsset>(AssetReference("data/Nope"));
    missing.WaitForCompletion();
    EXPECT_EQ(missing.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(missing.OperationException(), "[Assets]: no asset with this id | AssetGUID = data/Nope");
    // The id exists, but its asset is a TextAsset and not a SceneObject, so this load fails on the
    // type alone.
    auto wrong = Assets::LoadAssetAsync<SceneObject>(AssetReference("tables/Levels"));
    wrong.WaitForCompletion();
    EXPECT_EQ(wrong.Status(), AsyncOperationStatus::Failed);
}

TEST_F(AssetsTest, ADestroyedAssetLoadsAgainFromItsFile) {
    const Ref<TextAsset> destroyed = Assets::LoadAssetBlocking<TextAsset>(AssetReference("tables/Levels"));
    ASSERT_TRUE(destroyed);
    // From here the loader must not hand out the dead object. The next load has to build a new one
    // from the file.
    Object::DestroyImmediate(destroyed.Get());
    auto again = Assets::LoadAssetAsync<TextAsset>(AssetReference("tables/Levels"));
    again.WaitForCompletion();
    ASSERT_EQ(again.Status(), AsyncOperationStatus::Succeeded);
    ASSERT_TRUE(again.Result());
    EXPECT_NE(again.Result(), destroyed);
    EXPECT_EQ(again.Result()->text(), "[1]");
    // Loading again after a destroy is an ordinary case, so it may not log an error.
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(AssetsTest, InstancesAreLoaderMadeAndOnlyThoseRelease) {
    SceneObject* parent = SceneObject::Create("Parent");
    auto handle = Assets::InstantiateAsync(AssetReference("templates/Box"), Ref<Transform>(&parent->transform()));
    EXPECT_FALSE(handle.Result());
    Step();
    Ref<SceneObject> box = handle.Result();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->IsLoaderInstance());
    EXPECT_EQ(box->transform().parent(), &parent->transform());
    EXPECT_TRUE(box->GetComponent<Probe>()->awoken);

    Ref<SceneObject> posed = Assets::Instantiate(AssetReference("templates/Box"), Vector3{1, 2, 3}, QuaternionIdentity());
    ASSERT_TRUE(posed);
    EXPECT_FLOAT_EQ(posed->transform().position().z, 3.f);

    // The parent came from SceneObject::Create, so the call is refused and the object must still
    // be alive at the end.
    EXPECT_FALSE(Assets::ReleaseInstance(Ref<SceneObject>(parent)));
    EXPECT_TRUE(log->Contains(
        "[Assets]: ReleaseInstance of an object the loader did not make does nothing | name = Parent"));
    EXPECT_TRUE(Assets::ReleaseInstance(posed));
    // An instance can be released through the object itself, as above, or through the handle that
    // made it.
    EXPECT_TRUE(Assets::ReleaseInstance(handle));
    Step();
    EXPECT_FALSE(box);
    EXPECT_FALSE(posed);
    EXPECT_TRUE(Ref<SceneObject>(parent));
}

}  // namespace
}  // namespace Korvane::Testing
