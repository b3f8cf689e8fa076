/*
 * Exercises a data asset type that has one shared instance, through a Director that records each
 * step it receives. The first call to Instance() takes an asset from mounted content or makes one
 * at run time, and a proxy component on a scene object then passes the frame steps on to it. The
 * instance, its flag and the proxy are reached through statics of the type, so the first two tests
 * count on starting without an instance from an earlier test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/content/content_fixture.h"
#include "toolkit/utils/singleton_data_asset.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Counts the steps the proxy hands it.
class Director final : public SingletonDataAsset<Director> {
public:
    // Both creation steps and the start append to one string, so a test sees their order and any
    // repeat.
    void DataAssetAwake() override { steps += "awake;"; }
    void BehaviourAwake() override { steps += "proxy-awake;"; }
    void BehaviourStart() override { steps += "start;"; }
    void BehaviourUpdate() override { ++updates; }
    void BehaviourFixedUpdate() override { ++fixedUpdates; }

    static void Reflect(Platform::TypeBuilder<Director>& type) { type.Field("label", &Director::label); }

    std::string label;
    std::string steps;
    int updates = 0;
    int fixedUpdates = 0;
};
KORVANE_REGISTER_DATA_ASSET(Director, Platform::DataAsset);

namespace {

using Testing::ContentTest;

class SingletonDataAssetTest : public ContentTest {};

TEST_F(SingletonDataAssetTest, AMissingAssetIsMadeAtRunTimeAndGetsTheStepsOfAComponentAcrossSceneLoads) {
    Director* director = Director::Instance();
    ASSERT_NE(director, nullptr);
    EXPECT_TRUE(log->ContainsSubstring("[SingletonDataAsset]: No asset of a singleton type; one was made at run time"));
    EXPECT_EQ(Director::Instance(), director);
    ASSERT_TRUE(Director::Behaviour);
    EXPECT_EQ(Director::Behaviour->sceneObject().name(), "Director");
    EXPECT_EQ(Director::Behaviour->Parent.Get(), director);

    // Three frames give three updates but a single start, which comes after both creation steps.
    Step(3, 0.02f);
    EXPECT_EQ(director->steps, "awake;proxy-awake;start;");
    EXPECT_EQ(director->updates, 3);
    EXPECT_GT(director->fixedUpdates, 0);

    engine().RegisterSceneBuilder("Other", [](Platform::Scene&) {});
    // Single mode replaces the loaded scene, so the fourth update below arrives only if the proxy
    // is carried across.
    engine().LoadSceneNow("Other", Platform::LoadSceneMode::Single);
    Step();
    EXPECT_EQ(director->updates, 4);  // the proxy object survived the load
}

TEST_F(SingletonDataAssetTest, TheFirstContentAssetIsTheInstanceAndSeveralAreAnError) {
    // Asset "a" is both written first and first by name, so "first" is expected under either
    // order.
    Write("data/a.asset.json", R"({"$id": "data/a", "$type": "Director", "name": "a", "fields": {"label": "first"}})");
    Write("data/b.asset.json", R"({"$id": "data/b", "$type": "Director", "name": "b", "fields": {"label": "second"}})");
    ASSERT_TRUE(Platform::Content::Mount(root));
    Director* director = Director::Instance();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->label, "first");
    EXPECT_TRUE(log->ContainsSubstring("[SingletonDataAsset]: Several assets of one singleton type; the first is "
                                       "used | type = Director, count = 2"));
    // Its own creation step ran when content made it, the proxy's when the proxy object was activated.
    EXPECT_EQ(director->steps, "awake;proxy-awake;");
}

TEST_F(SingletonDataAssetTest, DestroyingTheAssetClearsTheInstance) {
    Director* first = Director::Instance();
    Platform::Object::DestroyImmediate(first);
    Step();
    EXPECT_FALSE(Director::_instantiated);
    EXPECT_FALSE(Director::_instance);
    Director* second = Director::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Director::_instantiated);
    EXPECT_NE(second->GetInstanceID(), 0);
}

TEST_F(SingletonDataAssetTest, AProxyWithoutParentDoesNothing) {
    auto* proxy = Platform::SceneObject::Create("Lonely")->AddComponent<BehaviourProxy>();
    // Two frames take a proxy with no asset behind it through its steps; none of them may follow
    // the empty Parent.
    Step(2);
    EXPECT_FALSE(proxy->Parent);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
