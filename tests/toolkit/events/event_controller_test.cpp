/*
 * Checks how EventController subscribes, raises and removes handlers that are kept in one chain
 * for each message. Handlers append a short text to the shared g_calls, and the tests compare that
 * list, which proves both who was called and in what order. The log from the base fixture gives
 * the second kind of evidence: refused subscriptions and mismatched raises are counted there as
 * errors. The later tests change the chain or destroy targets while a raise is running, where the
 * order of subscription decides what the raise still meets.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/sprite.h"
#include "platform/core/object.h"
#include "tests/support/engine_test.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {
namespace {

using Platform::Object;

// Kept at namespace scope so that probe methods and lambdas without captures can write to it.
// SetUp empties it before a test, and tests clear it again between raises when they want to see
// the latest raise alone.
std::vector<std::string> g_calls;

// The text a method writes carries the probe's name and a mark of its own, so a call that lands on
// the wrong object or the wrong method shows in the list.
struct Probe final : Object {
    explicit Probe(std::string tag) { SetName(std::move(tag)); }
    void OnNone() { g_calls.push_back(name()); }
    void OnInt(int v) { g_calls.push_back(name() + ":" + std::to_string(v)); }
    void OnIntBool(int v, bool b) { g_calls.push_back(name() + ":" + std::to_string(v) + (b ? "t" : "f")); }
    void OnFloatFloat(float, float) { g_calls.push_back(name() + ":ff"); }
    void OnText(const std::string& s) { g_calls.push_back(name() + ":" + s); }
    void OnObject(Object* o) { g_calls.push_back(name() + ":" + (o != nullptr ? o->name() : "null")); }
    void OnSprite(Platform::Sprite* s) { g_calls.push_back(name() + ":" + (s != nullptr ? s->name() : "null")); }
    // Scaling by ten and cutting to int keeps decimals out of the text: 0.5 is written as "5" and
    // 1 as "10".
    void OnFloat(float v) { g_calls.push_back(name() + ":" + std::to_string(static_cast<int>(v * 10))); }
    // Takes the same argument as OnInt but writes "~" for ":", so two methods of equal signature
    // on one class can be told apart.
    void OnIntOther(int v) { g_calls.push_back(name() + "~" + std::to_string(v)); }
};

// Handlers of one class and method next to each other are called by one loop; these break such runs in
// every way a chain can.
struct Voice : Object {
    explicit Voice(std::string tag) { SetName(std::move(tag)); }
    virtual void OnInt(int v) { g_calls.push_back(name() + ":" + std::to_string(v)); }
    // Being const, this method has another pointer type than OnInt although the parameters are the
    // same, which gives the chain one more kind of neighbour to keep apart.
    void OnIntConst(int v) const { g_calls.push_back(name() + "c" + std::to_string(v)); }
};
struct LoudVoice final : Voice {
    using Voice::Voice;
    // The "!" proves that a subscription made with &Voice::OnInt still ends in the override when
    // the object is a LoudVoice.
    void OnInt(int v) override { g_calls.push_back(name() + "!" + std::to_string(v)); }
};

// Most tests share this message. Invoke and AddListener do not tie it to one argument list: the
// tests hang int, float pair and int with bool handlers on it, and the handlers already in the
// chain decide what fits.
constexpr EventMessage kMsg = EventMessage::AddSoftCurrency;

class EventControllerTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
        _owned.push_back(std::make_unique<Probe>("A"));
        _owned.push_back(std::make_unique<Probe>("B"));
        _owned.push_back(std::make_unique<Probe>("C"));
        // The probes live on the heap, so these pointers would stay good even if the vector moved
        // its elements.
        a = _owned[0].get();
        b = _owned[1].get();
        c = _owned[2].get();
    }
    void TearDown() override {
        // The probes are destroyed before the base fixture is torn down, the reverse of the order
        // in SetUp. From here on a, b and c dangle and must not be used.
        _owned.clear();
        EngineTest::TearDown();
    }
    Probe* a = nullptr;
    Probe* b = nullptr;
    Probe* c = nullptr;

private:
    std::vector<std::unique_ptr<Probe>> _owned;
};

TEST_F(EventControllerTest, RaiseWithoutSubscribersDoesNothingAndLogsNothing) {
    EventController::Invoke(kMsg, 5);
    // One raise has an argument and one has none. Without a chain there is no signature to compare
    // with, so neither may count as a mismatch.
    EventController::Invoke(EventMessage::LevelCompleted);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(log->Entries().size(), 0u);
}

TEST_F(EventControllerTest, SubscribeRaiseUnsubscribeSequence) {
    EventController::AddListener(kMsg, a, &Probe::OnInt);
    EventController::AddListener(kMsg, b, &Probe::OnInt);
    EventController::AddListener(kMsg, c, &Probe::OnInt);
    EventController::Invoke(kMsg, 1);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:1", "B:1", "C:1"));

    // The same object and method made again is the same handler: refused once, called once.
    EventController::AddListener(kMsg, a, &Probe::OnInt, "OnInt");
    // The expected entry is built from the object's name, its class and the label passed as the
    // last argument of AddListener. A method pointer carries no name of its own, hence the label.
    EXPECT_EQ(log->CountOf("A (Probe) - OnInt"), 1);

    EventController::RemoveListener(kMsg, b, &Probe::OnInt);
    // This probe is never subscribed. It is removed once from a chain that holds others and once
    // from a message that has no chain, and both removals must pass silently.
    Probe never{"N"};
    EventController::RemoveListener(kMsg, &never, &Probe::OnInt);
    EventController::RemoveListener(EventMessage::MapLoaded, &never, &Probe::OnNone);
    g_calls.clear();
    EventController::Invoke(kMsg, 2);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:2", "C:2"));
    // The single error is still the refused duplicate from above, so the two removals without a
    // match logged none.
    EXPECT_EQ(log->CountErrors(), 1);

    // The last handler out takes the entry with it, so another argument list may come in.
    EventController::RemoveListener(kMsg, a, &Probe::OnInt);
    EventController::RemoveListener(kMsg, c, &Probe::OnInt);
    // A null chain, rather than an empty one, is what matters here. If the emptied chain kept its
    // int signature, the float pair subscribed next would be refused.
    EXPECT_EQ(EventController::ChainOf(kMsg), nullptr);
    EventController::AddListener(kMsg, a, &Probe::OnFloatFloat);
    g_calls.clear();
    EventController::Invoke(kMsg, 1.f, 2.f);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:ff"));
    EXPECT_EQ(log->CountErrors(), 1);
}

TEST_F(EventControllerTest, SameMethodOnTwoObjectsAndTwoClosuresAreDistinctHandlers) {
    EventController::AddListener(kMsg, a, &Probe::OnInt);
    EventController::AddListener(kMsg, b, &Probe::OnInt);
    auto closure = [](int v) { g_calls.push_back("L:" + std::to_string(v)); };
    // A closure has no object and method to name it by, so the returned key is kept for its
    // removal. Adding the same closure again makes a second handler instead of a refused
    // duplicate, which is why "L:3" appears twice and one "L:4" is left after the removal.
    const auto k1 = EventController::AddListener(kMsg, closure);
    EventController::AddListener(kMsg, closure);
    EventController::Invoke(kMsg, 3);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:3", "B:3", "L:3", "L:3"));
    EventController::RemoveListener(kMsg, k1);
    g_calls.clear();
    EventController::Invoke(kMsg, 4);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:4", "B:4", "L:4"));
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(EventControllerTest, SubscriptionWithAnotherSignatureIsRefusedAndTheChainKeepsWorking) {
    EventController::AddListener(kMsg, a, &Probe::OnInt, "OnInt");
    // The chain already holds an int handler, which fixes its signature, so this one is refused
    // and b never joins.
    EventController::AddListener(kMsg, b, &Probe::OnFloatFloat, "OnFloatFloat");
    EXPECT_TRUE(log->Contains(
        "Subscribe! Signatures do not match: new - OnFloatFloat(float, float) <> old - OnInt(int)"));
    // Removal checks the signature as well and logs its own message. The raise below then proves
    // that neither refusal disturbed the handler of a.
    EventController::RemoveListener(kMsg, b, &Probe::OnFloatFloat, "OnFloatFloat");
    EXPECT_TRUE(log->Contains(
        "Remove! Signatures do not match: new - OnFloatFloat(float, float) <> old - OnInt(int)"));
    EventController::Invoke(kMsg, 7);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:7"));
}

struct MismatchCase {
    const char* name;
    // A plain function pointer accepts just lambdas without captures. The cases can still use
    // kMsg, since a constexpr at namespace scope needs no capture.
    void (*raise)();
    const char* line;
};

TEST_F(EventControllerTest, RaiseWithAnotherSignatureLogsTwoErrorsAndCallsNoHandler) {
    // The cases run from no argument to five. Without arguments the message has no "new" part;
    // otherwise it lists the argument types separated by spaces, and the literal "x" is listed as
    // string. The swapped case has the right number and kinds of arguments but the wrong order,
    // which is a mismatch too.
    const MismatchCase cases[] = {
        {"none", [] { EventController::Invoke(kMsg); }, "Invoke! Signatures do not match: OnIntBool(int, bool)"},
        {"one", [] { EventController::Invoke(kMsg, true); },
         "Invoke! Signatures do not match: new - bool <> old - OnIntBool(int, bool)"},
        {"two swapped", [] { EventController::Invoke(kMsg, true, 1); },
         "Invoke! Signatures do not match: new - bool int <> old - OnIntBool(int, bool)"},
        {"three", [] { EventController::Invoke(kMsg, 1, true, 2.f); },
         "Invoke! Signatures do not match: new - int bool float <> old - OnIntBool(int, bool)"},
        {"four", [] { EventController::Invoke(kMsg, 1, true, 2.f, 3); },
         "Invoke! Signatures do not match: new - int bool float int <> old - OnIntBool(int, bool)"},
        {"five", [] { EventController::Invoke(kMsg, 1, true, 2.f, 3, "x"); },
         "Invoke! Signatures do not match: new - int bool float int string <> old - OnIntBool(int, bool)"},
    };
    EventController::AddListener(kMsg, a, &Probe::OnIntBool, "OnIntBool");
    for (const MismatchCase& mismatch : cases) {
        SCOPED_TRACE(mismatch.name);
        // Clearing the log for each case is what lets the count below be exactly two instead of
        // growing from case to case.
        log->Clear();
        g_calls.clear();
        mismatch.raise();
        const auto lines = log->Lines(Platform::LogType::Error);
        // ASSERT stops the test here, because the next line indexes the vector and would read past
        // its end if nothing had been logged.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], mismatch.line);
        EXPECT_TRUE(g_calls.empty());
    }
    // After six refused raises a matching one still gets through, so a mismatch leaves the chain
    // as it was.
    EventController::Invoke(kMsg, 1, true);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:1t"));
}

TEST_F(EventControllerTest, ObjectChainsAcceptDerivedRaisesOnly) {
    Platform::Sprite sprite;
    sprite.SetName("Icon");
    Object plain;
    plain.SetName("Plain");

    EventController::AddListener(EventMessage::ShowNotifyText, a, &Probe::OnObject);
    EventController::Invoke(EventMessage::ShowNotifyText, &sprite);  // sprite is an object
    EXPECT_THAT(g_calls, testing::ElementsAre("A:Icon"));
    // Text is no engine object: a mismatch, logged, never a null handed to the handler.
    EventController::Invoke(EventMessage::ShowNotifyText, std::string("text"));
    EXPECT_THAT(g_calls, testing::ElementsAre("A:Icon"));
    // The handler was added without a label, so the log shows "object.handler" where the method
    // name would stand. The second error names the message whose chain refused the raise.
    EXPECT_THAT(log->Lines(Platform::LogType::Error),
                testing::ElementsAre("Invoke! Signatures do not match: new - string <> old - object.handler(Object)",
                                     testing::HasSubstr("[EventController]: The handler chain of ShowNotifyText")));

    EventController::AddListener(EventMessage::SetEquipmentSprite, a, &Probe::OnSprite);
    EventController::Invoke(EventMessage::SetEquipmentSprite, &plain);  // an object is not a sprite
    // A refused raise logs two errors: two from the text above and two from this one make 4, and
    // the raise to the text handler below brings the count to 6.
    EXPECT_EQ(log->CountErrors(), 4);

    EventController::AddListener(EventMessage::TalkingHeadShow, a, &Probe::OnText);
    EventController::Invoke(EventMessage::TalkingHeadShow, &plain);  // an object is not text
    EXPECT_EQ(log->CountErrors(), 6);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(EventControllerTest, LiteralsAndTypedRaisesReachTheirChains) {
    EventController::AddListener(EventMessage::TalkingHeadShow, a, &Probe::OnText);
    EventController::AddListener(EventMessage::SetMusicVolume, a, &Probe::OnFloat);
    EventController::Invoke(EventMessage::TalkingHeadShow, "Reze");
    // The double 0.5 must reach a handler that takes float, just as the literal above must reach
    // one that takes a string reference. OnFloat turns it into "A:5".
    EventController::Invoke(EventMessage::SetMusicVolume, 0.5);
    // With the message as a template argument the int 1 arrives as a float, which OnFloat writes
    // as "A:10".
    EventController::Raise<EventMessage::SetMusicVolume>(1);
    EventController::Raise<EventMessage::TalkingHeadShow>("Duduv");
    EXPECT_THAT(g_calls, testing::ElementsAre("A:Reze", "A:5", "A:10", "A:Duduv"));
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(EventControllerTest, HandlerExceptionStopsTheRaiseAndReachesTheRaiser) {
    struct Thrower final : Object {
        void Throw(int) { throw std::out_of_range("boom"); }
    } thrower;
    EventController::AddListener(kMsg, a, &Probe::OnInt);
    // The thrower stands between a and c, so "A:1" alone in the list shows that the handlers
    // before it ran and that the exception ended the walk before c.
    EventController::AddListener(kMsg, &thrower, &Thrower::Throw);
    EventController::AddListener(kMsg, c, &Probe::OnInt);
    EXPECT_THROW(EventController::Invoke(kMsg, 1), std::out_of_range);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:1"));
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(EventControllerTest, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    // Limits the changes to the first call. Without it the second raise would add c again, which
    // is a refused duplicate.
    bool first = true;
    EventController::AddListener(kMsg, [&](int) {
        g_calls.push_back("X");
        if (!first) return;
        first = false;
        EventController::RemoveListener(kMsg, b, &Probe::OnInt);
        EventController::AddListener(kMsg, c, &Probe::OnInt);
    });
    EventController::AddListener(kMsg, b, &Probe::OnInt);
    EventController::Invoke(kMsg, 1);
    // B was removed before its turn and is still called, while C was added and is not: the running
    // raise keeps the handlers it began with. The second raise then sees X and C.
    EXPECT_THAT(g_calls, testing::ElementsAre("X", "B:1"));
    g_calls.clear();
    EventController::Invoke(kMsg, 2);
    EXPECT_THAT(g_calls, testing::ElementsAre("X", "C:2"));
}

TEST_F(EventControllerTest, NestedRaiseCompletesBeforeTheOuterGoesOn) {
    int depth = 0;
    EventController::AddListener(kMsg, [&](int v) {
        g_calls.push_back("in" + std::to_string(v));
        // The counter lets the outermost call alone raise again; without it the handler would
        // recurse without end. The inner raise with 2 runs its whole chain, including "A:2",
        // before "out1" is written and the outer raise reaches a.
        if (depth++ == 0) EventController::Invoke(kMsg, v + 1);
        g_calls.push_back("out" + std::to_string(v));
    });
    EventController::AddListener(kMsg, a, &Probe::OnInt);
    EventController::Invoke(kMsg, 1);
    EXPECT_THAT(g_calls, testing::ElementsAre("in1", "in2", "out2", "A:2", "out1", "A:1"));
}

TEST_F(EventControllerTest, DestroyedTargetIsSkippedEvenWithinTheRaiseThatRemovedIt) {
    auto doomed = std::make_unique<Probe>("D");
    Probe* raw = doomed.get();
    EventController::AddListener(kMsg, [&](int) { doomed.reset(); });  // dies without unsubscribing
    // D is subscribed after the closure, so it is already gone when its turn comes. Unlike a
    // removed handler, which the running raise would still call, a dead target must be passed over
    // at once.
    EventController::AddListener(kMsg, raw, &Probe::OnInt);
    EventController::AddListener(kMsg, a, &Probe::OnInt);
    EventController::Invoke(kMsg, 1);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:1"));
}

TEST_F(EventControllerTest, NeighbouringHandlersOfOneClassEachCallTheirOwnMethodInOrder) {
    Voice quiet{"Q"};
    LoudVoice loud{"L"};
    EventController::AddListener(kMsg, a, &Probe::OnInt);
    EventController::AddListener(kMsg, b, &Probe::OnIntOther);  // same class and type, another method
    EventController::AddListener(kMsg, c, &Probe::OnInt);
    EventController::AddListener(kMsg, &quiet, &Voice::OnInt);
    EventController::AddListener(kMsg, &loud, &Voice::OnInt);  // virtual: the override answers
    EventController::AddListener(kMsg, [](int v) { g_calls.push_back("X" + std::to_string(v)); });
    // The same object is already in the chain with OnInt. Another method makes it another handler,
    // so this is not refused as a duplicate.
    EventController::AddListener(kMsg, &loud, &Voice::OnIntConst);
    EventController::AddListener(kMsg, [](int v) { g_calls.push_back("Y" + std::to_string(v)); });
    EventController::Invoke(kMsg, 1);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:1", "B~1", "C:1", "Q:1", "L!1", "X1", "Lc1", "Y1"));

    // Taking one out of the middle joins its neighbours; the order stays the order of subscription.
    EventController::RemoveListener(kMsg, b, &Probe::OnIntOther);
    // Coming back puts b at the end of the chain, not in its old place, and with OnInt this time,
    // so the list ends in "B:2" instead of "B~2".
    EventController::AddListener(kMsg, b, &Probe::OnInt);
    g_calls.clear();
    EventController::Invoke(kMsg, 2);
    EXPECT_THAT(g_calls, testing::ElementsAre("A:2", "C:2", "Q:2", "L!2", "X2", "Lc2", "Y2", "B:2"));
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(EventControllerTest, TargetDestroyedByAnEarlierHandlerOfItsOwnKindIsSkipped) {
    struct Mourner final : Object {
        explicit Mourner(std::string tag) { SetName(std::move(tag)); }
        void OnInt(int v) {
            g_calls.push_back(name() + ":" + std::to_string(v));
            if (doomed != nullptr) doomed->reset();
        }
        // Points at the owning unique_ptr rather than at the object, so a handler can destroy
        // another target while the raise is running.
        std::unique_ptr<Mourner>* doomed = nullptr;
    };
    Mourner first{"M1"};
    auto second = std::make_unique<Mourner>("M2");
    auto third = std::make_unique<Mourner>("M3");
    Mourner fourth{"M4"};
    first.doomed = &third;  // dies during the raise, without unsubscribing
    Mourner* thirdRaw = third.get();
    EventController::AddListener(kMsg, &first, &Mourner::OnInt);
    EventController::AddListener(kMsg, second.get(), &Mourner::OnInt);
    // M2 stands between the handler that destroys M3 and M3 itself. Liveness therefore has to be
    // tested at each turn; one test made before the run of equal handlers began would be out of
    // date by then.
    EventController::AddListener(kMsg, thirdRaw, &Mourner::OnInt);
    EventController::AddListener(kMsg, &fourth, &Mourner::OnInt);
    EventController::Invoke(kMsg, 1);
    EXPECT_THAT(g_calls, testing::ElementsAre("M1:1", "M2:1", "M4:1"));
    // M2 now dies between two raises. M1 still resets the pointer that held M3, which is empty by
    // now, so that reset does nothing.
    second.reset();
    g_calls.clear();
    EventController::Invoke(kMsg, 2);
    EXPECT_THAT(g_calls, testing::ElementsAre("M1:2", "M4:2"));
}

TEST_F(EventControllerTest, ClosureWithADeadOwnerIsSkippedAndOneWithoutOwnerAlwaysCalled) {
    auto owner = std::make_unique<Probe>("O");
    // The third argument ties the closure to the life of O, although the closure never uses that
    // object. Once O is gone the closure falls silent, while the one added without an owner is
    // called in both raises.
    EventController::AddListener(kMsg, [](int) { g_calls.push_back("owned"); }, Platform::Ref<Object>{owner.get()});
    EventController::AddListener(kMsg, [](int) { g_calls.push_back("free"); });
    EventController::Invoke(kMsg, 1);
    owner.reset();
    EventController::Invoke(kMsg, 2);
    EXPECT_THAT(g_calls, testing::ElementsAre("owned", "free", "free"));
}

TEST_F(EventControllerTest, MessagesOutsideTheVocabularyRangeWorkLikeAnyOther) {
    // Zero belongs to a named message, while the negative numbers could not serve directly as an
    // index into an array. The calls must be the same for each of them, for example "A:500",
    // "B:500", "B:1".
    for (int number : {0, 127, 128, 500, -1, -400}) {
        SCOPED_TRACE(number);
        const auto message = static_cast<EventMessage>(number);
        g_calls.clear();
        EventController::AddListener(message, a, &Probe::OnInt);
        EventController::AddListener(message, b, &Probe::OnInt);
        EventController::Invoke(message, number);
        EventController::RemoveListener(message, a, &Probe::OnInt);
        EventController::Invoke(message, 1);
        EventController::RemoveListener(message, b, &Probe::OnInt);
        EventController::Invoke(message, 2);
        // The raise with 2 found no handler, and the chain must be gone after its last removal for
        // these numbers too, or the next subscriber would meet a leftover signature.
        EXPECT_EQ(EventController::ChainOf(message), nullptr);
        const std::string n = std::to_string(number);
        EXPECT_THAT(g_calls, testing::ElementsAre("A:" + n, "B:" + n, "B:1"));
    }
}

TEST_F(EventControllerTest, RemoveAllDuringARaiseFinishesThatRaiseAndSilencesTheNext) {
    EventController::AddListener(kMsg, [](int) {
        g_calls.push_back("X");
        // The raise that is running must hold on to its handlers by itself, since the controller
        // drops them here. That is why a is still called once and the second raise finds nothing.
        EventController::RemoveAll();
    });
    EventController::AddListener(kMsg, a, &Probe::OnInt);
    EventController::Invoke(kMsg, 1);
    EventController::Invoke(kMsg, 2);
    EXPECT_THAT(g_calls, testing::ElementsAre("X", "A:1"));
    EXPECT_EQ(EventController::ChainOf(kMsg), nullptr);
}

TEST_F(EventControllerTest, AHandlerCalledOnItsOwnIsCheckedForLivenessLikeARaise) {
    auto doomed = std::make_unique<Probe>("D");
    EventController::AddListener(kMsg, doomed.get(), &Probe::OnInt);
    const int value = 4;
    const BusArg args[] = {MakeBusArg<int>(value)};
    const auto chain = EventController::ChainOf(kMsg);
    ASSERT_NE(chain, nullptr);
    // Calling the handler directly goes round Invoke, so the check for a dead target has to sit in
    // the handler itself. The call after the reset adds nothing, which leaves a single "D:4".
    chain->handlers.front().Call(args);
    doomed.reset();
    chain->handlers.front().Call(args);
    EXPECT_THAT(g_calls, testing::ElementsAre("D:4"));
}

TEST_F(EventControllerTest, MessageNumbersAreTheStoredOnes) {
    struct NumberCase {
        EventMessage message;
        int number;
    };
    // These pairs are spread from 0 to 76, so inserting, dropping or reordering a member without
    // an explicit number shifts some of them and fails here.
    const NumberCase cases[] = {{EventMessage::SetEquipmentUsageCount, 0}, {EventMessage::ShowInteractionName, 6},
                                {EventMessage::OnQuestComplete, 11},       {EventMessage::StopCameraFollow, 20},
                                {EventMessage::LevelCompleted, 32},        {EventMessage::ShowAdInterstitial, 50},
                                {EventMessage::PlaySoundEffect, 53},       {EventMessage::OnSoftCurrencyChange, 73},
                                {EventMessage::StartPlayerMeshFlickering, 76}};
    for (const NumberCase& n : cases) EXPECT_EQ(static_cast<int>(n.message), n.number) << Platform::ToString(n.message);
    // The count agrees with the gaps below: 0 to 76 makes 77 numbers, less nine unused ones leaves
    // 68.
    EXPECT_EQ(Platform::EnumMembers<EventMessage>().size(), 68u);
    for (int gap : {3, 4, 5, 10, 19, 31, 49, 52, 72}) EXPECT_FALSE(Platform::IsDefined(static_cast<EventMessage>(gap)));
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
