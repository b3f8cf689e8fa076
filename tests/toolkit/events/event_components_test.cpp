/*
 * Checks that invoker and listener components set to the same message reach each other through the
 * event controller, with and without arguments. A listener subscribes when enabled and leaves when
 * disabled, and a raise calls the current subscribers in subscription order. The controller
 * compares signatures both on subscribing and on raising, and refuses a mismatch with a log entry
 * instead of calling the listener.
 */
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "toolkit/events/event_invokers.h"
#include "toolkit/events/event_listeners.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {
namespace {

using Platform::SceneObject;

class EventComponentsTest : public Testing::EngineTest {
protected:
    // The message is chosen inside the build, before the component enables, because a listener
    // subscribes to whatever message it holds at that moment.
    template <class C>
    C* Place(EventMessage message) {
        engine().BeginBuild(nullptr);
        C* component = SceneObject::Create("holder")->AddComponent<C>();
        component->SetEventMessage(message);
        engine().EndBuild();
        return component;
    }
};

TEST_F(EventComponentsTest, TwoListenersOnOneObjectFireOnceEachAndReEnablingMovesToTheEnd) {
    std::vector<std::string> order;
    engine().BeginBuild(nullptr);
    SceneObject* holder = SceneObject::Create("holder");
    auto* first = holder->AddComponent<EventListener>();
    auto* second = holder->AddComponent<EventListener>();
    first->SetEventMessage(EventMessage::ShowMinimap);
    second->SetEventMessage(EventMessage::ShowMinimap);
    engine().EndBuild();
    first->EngineEvent().AddListener([&] { order.push_back("first"); });
    second->EngineEvent().AddListener([&] { order.push_back("second"); });
    auto* invoker = Place<EventInvokerBase>(EventMessage::ShowMinimap);

    invoker->Raise();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    first->SetEnabled(false);
    // Switching off and on unsubscribes and subscribes again, so the first listener goes to the
    // end of the chain and the order turns round.
    first->SetEnabled(true);
    order.clear();
    invoker->Raise();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));

    first->SetEnabled(false);
    second->SetEnabled(false);
    // The chain itself is gone once its last listener leaves, not merely empty, so code that reads
    // it must expect null.
    EXPECT_EQ(EventController::ChainOf(EventMessage::ShowMinimap), nullptr);  // disabled listeners leave nothing
    invoker->Raise();                                                        // nobody subscribed: nothing
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(EventComponentsTest, TypedInvokersReachTypedListenersAndAPlainRaiseOfATypedMessageIsRefused) {
    auto* listener = Place<EventListenerFloatFloat>(EventMessage::SetPlayerHealthAttribute);
    std::vector<float> got;
    listener->EngineEvent().AddListener([&](float a, float b) { got = {a, b}; });
    auto* invoker = Place<EventInvokerFloatFloat>(EventMessage::SetPlayerHealthAttribute);
    invoker->Raise(1.f, 2.f);
    EXPECT_EQ(got, (std::vector<float>{1.f, 2.f}));

    got.clear();
    // The message is already bound to two floats, so a raise without arguments does not match: the
    // listener is not called and two errors are logged.
    invoker->Raise();  // the untyped Raise of a typed invoker
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(log->CountErrors(), 2);
}

TEST_F(EventComponentsTest, AMistypedListenerIsRefusedAndNeverFires) {
    auto* right = Place<EventListenerFloat>(EventMessage::SetMusicVolume);
    // Placement order decides who is refused. The float listener subscribed first and set the
    // message's signature, so the boolean one is the mismatch and never joins the chain.
    auto* wrong = Place<EventListenerBoolean>(EventMessage::SetMusicVolume);
    int rightCalls = 0, wrongCalls = 0;
    right->EngineEvent().AddListener([&](float) { ++rightCalls; });
    wrong->EngineEvent().AddListener([&](bool) { ++wrongCalls; });
    EXPECT_TRUE(log->Contains(
        "Subscribe! Signatures do not match: new - InvokeEngineListener(bool) <> old - InvokeEngineListener(float)"));
    // Must still reach the float listener, showing that the refused subscription did not disturb
    // the one already there.
    EventController::Raise<EventMessage::SetMusicVolume>(0.5);
    EXPECT_EQ(rightCalls, 1);
    EXPECT_EQ(wrongCalls, 0);
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
