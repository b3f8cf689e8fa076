#include <cstdlib>

#include "platform/core/scene.h"
#include "tests/e2e/content/bundled_fixture.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;

TEST_F(BundledContentTest, SampleSceneWiresReferencesTemplatesAndStartEvents) {
    ASSERT_TRUE(Content::Mount(BundledContent()));
    ASSERT_NE(SceneManager::LoadSceneNow("Sample"), nullptr);
    ASSERT_EQ(Content::ErrorCount(), 0);
    SceneObject* hint = SceneObject::Find("SampleRoot")->transform().Find("Hint") != nullptr
                            ? &SceneObject::Find("SampleRoot")->transform().Find("Hint")->sceneObject()
                            : nullptr;
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->activeSelf());
    Step();  // Start fires the relays' scene events
    EXPECT_TRUE(hint->activeSelf());
    SceneObject* lampA = SceneObject::Find("LampA");
    ASSERT_NE(lampA, nullptr);
    EXPECT_FALSE(lampA->transform().GetChild(0)->sceneObject().activeSelf());  // its own instance's bulb
    EXPECT_EQ(engine().Settings().raw["services"]["timeServer"]["port"], 13);
}

}  // namespace
}  // namespace Korvane::Testing
