/*
 * Mounts the bundled content, loads its sample scene and follows messages across the event bus: a
 * button's invoker must bring up the minimap, and a music volume raised in code must come back out
 * as another message. The scene has to be loaded before the invokers are searched.
 */
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/content/content.h"
#include "platform/core/find.h"
#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "toolkit/events/event_invokers.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {
namespace {

using Platform::SceneObject;

// The bundled content names game types of every layer, so it mounts only in a program that links them all.
class BundledBusSampleTest : public Testing::EngineTest {};

TEST_F(BundledBusSampleTest, BundledSampleWiresAnInvokerToAListenerThroughTheBus) {
    // The variable gives the source root; without it the content folder is looked for under the
    // working directory.
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    const std::filesystem::path content = std::filesystem::path(root != nullptr ? root : ".") / "content";
    ASSERT_TRUE(Platform::Content::Mount(content));
    ASSERT_NE(engine().LoadSceneNow("BusSample", Platform::LoadSceneMode::Single), nullptr);
    std::vector<EventInvokerBase*> invokers;
    Platform::FindObjectsOfType(invokers);
    EventInvokerBase* button = nullptr;
    for (EventInvokerBase* i : invokers)
        if (i->sceneObject().name() == "MinimapButton") button = i;
    ASSERT_NE(button, nullptr);

    // Starts at -1, which the relayed 0.25 cannot be mistaken for, so the final comparison also
    // shows that the listener ran.
    float relayed = -1;
    EventController::AddListener(EventMessage::ReloadWeapon, [&](float v) { relayed = v; });
    button->Raise();
    EXPECT_NE(SceneObject::Find("Minimap"), nullptr);  // Find sees active objects only
    // The listener waits for ReloadWeapon, yet this raises SetMusicVolume, so the value arrives
    // only if the loaded scene passes one message on as the other.
    EventController::Raise<EventMessage::SetMusicVolume>(0.25f);
    EXPECT_FLOAT_EQ(relayed, 0.25f);
    EXPECT_EQ(log->CountErrors(), 0);
}
}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
