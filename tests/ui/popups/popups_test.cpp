/*
 * Exercises the popup manager from request to removal: an event names a popup, the manager loads
 * its template, puts the instance under the canvas, reports it to analytics and removes it again
 * on close. SetUp writes small templates, each with one trait a test needs, such as a slow close
 * or a missing popup component. Loads and the queue advance with frames, so tests raise requests,
 * call Step and then look at the manager, the canvas children and the log. Analytics reports are
 * read back from log lines, so the log is cleared between phases. The last test covers the
 * argument reader on its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/assets/sprite.h"
#include "platform/core/errors.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_harness.h"
#include "services/analytics/analytics.h"
#include "tests/platform/content/content_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/popups/popup_args.h"
#include "ui/popups/popup_manager.h"
#include "ui/popups/popup_ui.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Scripts::UI {

// A popup that keeps what it was given, read through the checked accessors.
class RecordingPopup final : public PopupUI {
public:
    // Nothing is reflected, since inits and opens are filled by code and not from a template's
    // fields.
    static void Reflect(Platform::TypeBuilder<RecordingPopup>& /*type*/) {}
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override {
        // The base version runs first, so the popup behaves like a normal one and the recording is
        // only added on top.
        PopupUI::InitializePopup(popupName, args);
        PopupArgsReader reader(popupName, args);
        // A missing first argument is kept as "(none)", and the reader logs an error for it; tests
        // that expect no errors therefore give this popup a string.
        inits.push_back(reader.String(0).value_or("(none)"));
    }
    void OnPopupOpen() override {
        PopupUI::OnPopupOpen();
        // Counted apart from inits because showing an open popup again initialises it once more
        // without a second opening.
        ++opens;
    }
    std::vector<std::string> inits;
    int opens = 0;
};
// Registered with PopupUI as its base, which lets the close button's call, addressed to the
// component "PopupUI", find a RecordingPopup as well.
KORVANE_REGISTER_COMPONENT(RecordingPopup, PopupUI);

namespace {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::Ref;
using Platform::SceneObject;
using Platform::UiHarness;
using Platform::Value;
using Need = PopupArgsReader::Need;

// A full-screen popup root with a close button in its middle, wired to the popup's own close.
std::string PopupTemplate(const std::string& id, const std::string& rootName, const std::string& popupType,
                          const std::string& popupFields, const std::string& extraComponents = "") {
    // The root name becomes the instance's name, so a button is reached as
    // "Canvas/Pause/CloseButton". Text in extraComponents goes in front of the popup component and
    // must end with a comma; popupFields is inserted between braces that are already there.
    return R"({"$id": ")" + id + R"(", "$type": "Template", "name": ")" + rootName + R"(",
      "root": {"id": "root", "name": ")" + rootName + R"(",
        "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        "components": [ )" + extraComponents + R"( {"type": ")" + popupType + R"(", "id": "popup", "fields": {)" +
           popupFields + R"(}} ],
        "children": [ {"id": "close", "name": "CloseButton", "transform": {"rect": {"sizeDelta": [200, 100]}},
          "components": [ {"type": "Image"},
            {"type": "Button", "fields": {"onClick": [
              {"target": {"$obj": "root"}, "component": "PopupUI", "method": "ClosePopup"}]}} ]} ]}})";
}

std::string PopupAsset(const std::string& name, const std::string& templateId) {
    // An empty templateId writes a null reference, which gives a popup asset without a template.
    const std::string ref = templateId.empty() ? "null" : R"({"$ref": ")" + templateId + R"("})";
    return R"({"$id": "data/popups/)" + name + R"(", "$type": "Popup", "name": ")" + name +
           R"(", "fields": {"_popupAsset": )" + ref + "}}";
}

class PopupsTest : public Testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        Write("templates/popups/Pause.template.json", PopupTemplate("templates/popups/Pause", "Pause", "PopupUI", ""));
        // NewItemPopup and MessagePopup share this template, so their instances are both called
        // "Record" and are told apart by popup name through Recorder().
        Write("templates/popups/Record.template.json",
              PopupTemplate("templates/popups/Record", "Record", "RecordingPopup", ""));
        // Closes by shrinking over half a second of real time.
        Write("templates/popups/Shrink.template.json",
              PopupTemplate("templates/popups/Shrink", "Shrink", "PopupUI",
                            R"("_tweenAnimator": {"$comp": "animator"}, "_tweenIndexesOnClose": [0])",
                            R"({"type": "TweenAnimator", "id": "animator", "fields": {"_tweenInfos": [
                                 {"_tweenType": 2, "_targetTransform": {"$obj": "root"}, "_targetVector": [0, 0, 0],
                                  "_time": 0.5}]}},)"));
        // The close index 3 points into an empty tween list.
        Write("templates/popups/BadIndex.template.json",
              PopupTemplate("templates/popups/BadIndex", "BadIndex", "PopupUI",
                            R"("_tweenAnimator": {"$comp": "animator"}, "_tweenIndexesOnClose": [3])",
                            R"({"type": "TweenAnimator", "id": "animator", "fields": {"_tweenInfos": []}},)"));
        // This one loads without trouble but has no popup component, so it fails at a later point
        // than a missing template does.
        Write("templates/popups/Bare.template.json", R"({"$id": "templates/popups/Bare", "$type": "Template",
            "name": "Bare", "root": {"name": "Bare", "components": []}})");
        // The asset names match the enum names used in the requests. DialoguePopup gets no asset,
        // and tests use it as the name the manager cannot find.
        Write("data/popups/PausePopup.asset.json", PopupAsset("PausePopup", "templates/popups/Pause"));
        Write("data/popups/NewItemPopup.asset.json", PopupAsset("NewItemPopup", "templates/popups/Record"));
        Write("data/popups/MessagePopup.asset.json", PopupAsset("MessagePopup", "templates/popups/Record"));
        Write("data/popups/SettingsPopup.asset.json", PopupAsset("SettingsPopup", "templates/popups/Shrink"));
        // The shop reuses the Pause template, so Instances("Pause") would count its instance too.
        Write("data/popups/ShopPopup.asset.json", PopupAsset("ShopPopup", "templates/popups/Pause"));
        Write("data/popups/CounterPopup.asset.json", PopupAsset("CounterPopup", "templates/popups/BadIndex"));
        Write("data/popups/ComingSoonPopup.asset.json", PopupAsset("ComingSoonPopup", "templates/popups/Bare"));
        // A template that does not exist: its load fails.
        Write("data/popups/LevelFailedPopup.asset.json", PopupAsset("LevelFailedPopup", "templates/popups/Gone"));
        Write("data/popups/PopupManager.asset.json", R"({"$id": "data/popups/PopupManager", "$type": "PopupManager",
            "name": "PopupManager", "fields": {"_popups": [
              {"$asset": "data/popups/PausePopup"}, {"$asset": "data/popups/NewItemPopup"},
              {"$asset": "data/popups/MessagePopup"}, {"$asset": "data/popups/SettingsPopup"},
              {"$asset": "data/popups/ShopPopup"}, {"$asset": "data/popups/CounterPopup"},
              {"$asset": "data/popups/ComingSoonPopup"}, {"$asset": "data/popups/LevelFailedPopup"}]}})");
        Write("media/Icon.sprite.json", R"({"$id": "media/Icon", "$type": "Sprite", "size": [8, 8]})");
        // The value 2 stands for PausePopup, which the test that uses this asset asserts before
        // relying on it.
        Write("data/popups/Variable.asset.json", R"({"$id": "data/popups/Variable", "$type": "VariablePopupNames",
            "name": "Variable", "fields": {"_value": 2}})");
        // Content is mounted after all the files are written, so every asset above is there to be
        // loaded.
        ASSERT_TRUE(Platform::Content::Mount(root));
        engine().RegisterSceneBuilder("Level", [](Platform::Scene&) {});
        // The scene is loaded before the canvas is made, because a load in Single mode replaces
        // what was there.
        engine().LoadSceneNow("Level", Platform::LoadSceneMode::Single);

        // The canvas is created with a RectTransform so that the templates' full-screen anchors
        // have a rectangle to stretch over.
        SceneObject* canvas = SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
        manager = canvas->AddComponent<PopupUIManager>();
        manager->_popupManager = Platform::Assets::LoadAssetBlocking<PopupManager>(
            Platform::AssetReference("data/popups/PopupManager"));
        manager->_popupsParent = Ref<Platform::Transform>(&canvas->transform());
        ASSERT_TRUE(manager->_popupManager);
        // DynamicData is shared static state, so values from an earlier test would show up here;
        // clearing the log likewise drops the lines that the setup wrote.
        Utils::Analytics::DynamicData.Clear();
        log->Clear();
    }

    static void Show(PopupNames name, std::string arg = {}) {
        PopupArgs args;
        // An empty string means no argument at all, not an argument that is empty.
        if (!arg.empty()) args.emplace_back(std::move(arg));
        EventController::Raise<EventMessage::ShowPopupByEnum>(name, args);
    }
    static void Queue(PopupNames name, std::string arg = {}) {
        PopupArgs args;
        if (!arg.empty()) args.emplace_back(std::move(arg));
        EventController::Raise<EventMessage::SetPopupInQueueByEnum>(name, args);
    }
    static void Close(PopupNames name) { EventController::Raise<EventMessage::ClosePopupByEnum>(name); }

    // The popup events analytics was given, as "Opened X" / "Closed X", since the last Clear.
    std::vector<std::string> PopupEvents() const {
        // regex_match needs the whole line to fit, so a report with further custom fields is not
        // counted. A PopupOpened event for PausePopup becomes "Opened PausePopup".
        static const std::regex pattern(
            R"re(\[Analytics\]: SendDesignEvent \| eventName = Popup(Opened|Closed) \| customFields = \{"PopupName":"(\w+)"\})re");
        std::vector<std::string> events;
        std::smatch match;
        for (const std::string& line : log->Lines())
            if (std::regex_match(line, match, pattern)) events.push_back(match[1].str() + " " + match[2].str());
        return events;
    }
    int Instances(const std::string& rootName) const {
        int count = 0;
        // Looks only at direct children of the manager's object, which is also the parent given to
        // the popups.
        const Platform::Transform& parent = manager->transform();
        for (int i = 0; i < parent.childCount(); ++i)
            if (parent.GetChild(i)->sceneObject().name() == rootName) ++count;
        return count;
    }
    // Gives null both when the popup has no instance yet and when its instance is of another
    // class.
    RecordingPopup* Recorder(PopupNames name) const { return dynamic_cast<RecordingPopup*>(manager->OpenedPopup(name)); }

    PopupUIManager* manager = nullptr;
};

TEST_F(PopupsTest, AShowLoadsTheTemplateUnderTheParentAndItsButtonClosesItThroughTheHitTest) {
    Show(PopupNames::PausePopup);
    // The load is registered during the raise itself, before a frame has passed.
    EXPECT_TRUE(manager->IsPopupLoading(PopupNames::PausePopup));
    EXPECT_TRUE(PopupEvents().empty());  // not before the instance exists
    Step(2);
    ASSERT_NE(manager->OpenedPopup(PopupNames::PausePopup), nullptr);
    EXPECT_EQ(Instances("Pause"), 1);
    EXPECT_EQ(PopupEvents(), (std::vector<std::string>{"Opened PausePopup"}));
    EXPECT_EQ(Utils::Analytics::DynamicData.GetString("PopupName"), "PausePopup");

    ASSERT_TRUE(UiHarness::Click("Canvas/Pause/CloseButton"));
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::PausePopup));  // no close tweens: gone in this frame
    // The manager forgets the popup at once, but its object needs a frame to leave the canvas.
    Step(1);
    EXPECT_EQ(Instances("Pause"), 0);
    EXPECT_EQ(PopupEvents(), (std::vector<std::string>{"Opened PausePopup", "Closed PausePopup"}));
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(PopupsTest, ShowRequestsWhileLoadingAndWhileOpenKeepOneInstanceAndReportEachShow) {
    Show(PopupNames::NewItemPopup, "first");
    // The second request replaces the arguments of the first, so the popup is initialised once,
    // with "second".
    Show(PopupNames::NewItemPopup, "second");  // still loading
    Step(2);
    RecordingPopup* popup = Recorder(PopupNames::NewItemPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->inits, (std::vector<std::string>{"second"}));
    Show(PopupNames::NewItemPopup, "third");  // open: the same instance again, no second start
    Step(2);
    EXPECT_EQ(Recorder(PopupNames::NewItemPopup), popup);
    EXPECT_EQ(popup->inits, (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(popup->opens, 1);
    EXPECT_EQ(Instances("Record"), 1);
    // There are three requests and three reports, although one instance served them all.
    EXPECT_EQ(PopupEvents(), std::vector<std::string>(3, "Opened NewItemPopup"));
    EXPECT_EQ(log->CountErrors(), 0);
}

TEST_F(PopupsTest, AnInstantShowDuringALoadFinishesThatLoadInsteadOfMakingASecondInstance) {
    Show(PopupNames::NewItemPopup, "async");
    // The pending load completes inside this call. The instance is first initialised with the
    // arguments of the waiting request and then with these, hence "async" before "now".
    EventController::Raise<EventMessage::ShowPopupByEnumInstantly>(PopupNames::NewItemPopup,
                                                                   PopupArgs{Value{std::string("now")}});
    RecordingPopup* popup = Recorder(PopupNames::NewItemPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->inits, (std::vector<std::string>{"async", "now"}));
    EXPECT_EQ(popup->opens, 0);  // its first frame is still to come
    Step(3);
    EXPECT_EQ(Instances("Record"), 1);
    EXPECT_EQ(popup->opens, 1);
    EXPECT_EQ(PopupEvents(), std::vector<std::string>(2, "Opened NewItemPopup"));
}

TEST_F(PopupsTest, AnInstantShowOfANameWithoutAnAssetThrowsToTheRaiserAndAnAsyncOneIsLogged) {
    // The handler runs inside Raise, so its exception reaches the code that raised the event. The
    // asynchronous show has no caller left to throw to by the time it fails, and writes to the log
    // instead.
    EXPECT_THROW(EventController::Raise<EventMessage::ShowPopupByEnumInstantly>(PopupNames::DialoguePopup, PopupArgs{}),
                 Platform::NullReferenceError);
    Show(PopupNames::DialoguePopup);
    Step(2);
    EXPECT_TRUE(log->Contains("[PopupManager]: There is no popup with such name | name = DialoguePopup"));
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::DialoguePopup));
    EXPECT_TRUE(PopupEvents().empty());
}

TEST_F(PopupsTest, TheQueueShowsOneAtATimeInRequestOrder) {
    // Both requests wait in the queue, and the first is taken from it in the next frame.
    Queue(PopupNames::NewItemPopup, "a");
    Queue(PopupNames::MessagePopup, "b");
    Step(1);
    // Taken from the queue: counts as opened while it still loads.
    EXPECT_TRUE(manager->IsPopupOpened(PopupNames::NewItemPopup));
    EXPECT_EQ(manager->OpenedPopup(PopupNames::NewItemPopup), nullptr);
    EXPECT_TRUE(manager->IsPopupInQueue(PopupNames::MessagePopup));
    // However many frames pass, MessagePopup keeps waiting while the popup before it is open.
    Step(10);
    EXPECT_NE(Recorder(PopupNames::NewItemPopup), nullptr);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::MessagePopup));
    Queue(PopupNames::PausePopup);  // restarts the routine; nothing waiting is lost
    Step(10);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::MessagePopup));
    ASSERT_TRUE(UiHarness::Click("Canvas/Record/CloseButton"));
    Step(10);
    ASSERT_NE(Recorder(PopupNames::MessagePopup), nullptr);
    EXPECT_EQ(Recorder(PopupNames::MessagePopup)->inits, (std::vector<std::string>{"b"}));
    // PausePopup was queued last and must wait for MessagePopup to close too, not just for the
    // first one.
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::PausePopup));
    // Closing through the event frees the queue just as the popup's own button does.
    Close(PopupNames::MessagePopup);
    Step(10);
    EXPECT_NE(manager->OpenedPopup(PopupNames::PausePopup), nullptr);
    EXPECT_FALSE(manager->IsPopupInQueue(PopupNames::PausePopup));
}

TEST_F(PopupsTest, AQueuedPopupKeepsTheIconItWasGivenUntilItShows) {
    // A shop grant queues a new-item popup with the catalogue's icon, then the shop closes and releases it.
    auto catalogue = Platform::Assets::LoadAssetAsync<Platform::Sprite>(Platform::AssetReference("media/Icon"));
    catalogue.WaitForCompletion();
    // This Ref watches the sprite without keeping it loaded: it turns false once the last holder
    // lets go, which is how the test sees who still holds it.
    const Ref<Platform::Sprite> icon = catalogue.Result();
    Queue(PopupNames::NewItemPopup, "first");
    EventController::Raise<EventMessage::SetPopupInQueueByEnum>(
        PopupNames::MessagePopup, PopupArgs{Value(std::string("icon")), Value(Ref<Platform::Object>(icon.Get()))});
    // From here on, the arguments waiting in the queue are what keeps the sprite loaded.
    Platform::Assets::Release(catalogue);
    Step(10);
    ASSERT_TRUE(icon) << "still waiting its turn";
    // Closing the first popup lets the queue show the second; once that is done, the hold on the
    // icon ends.
    ASSERT_TRUE(UiHarness::Click("Canvas/Record/CloseButton"));
    Step(10);
    ASSERT_NE(Recorder(PopupNames::MessagePopup), nullptr);
    EXPECT_FALSE(icon) << "shown by no image of the popup, so it goes once the popup has shown";
}

TEST_F(PopupsTest, APopupWhoseTemplateStillLoadsKeepsTheIconItWasGiven) {
    // Loads now take three frames, which leaves a window in which the popup is requested but not
    // yet there. The sprite is not affected, since WaitForCompletion finishes its load on the
    // spot.
    Platform::Assets::asyncLatencyFrames() = 3;
    auto catalogue = Platform::Assets::LoadAssetAsync<Platform::Sprite>(Platform::AssetReference("media/Icon"));
    catalogue.WaitForCompletion();
    const Ref<Platform::Sprite> icon = catalogue.Result();
    EventController::Raise<EventMessage::ShowPopupByEnum>(
        PopupNames::MessagePopup, PopupArgs{Value(std::string("icon")), Value(Ref<Platform::Object>(icon.Get()))});
    Platform::Assets::Release(catalogue);
    // One frame is less than the latency of three, and the five that follow go well past it.
    Step(1);
    ASSERT_TRUE(icon) << "its template is still loading";
    Step(5);
    ASSERT_NE(Recorder(PopupNames::MessagePopup), nullptr);
    EXPECT_FALSE(icon) << "shown by no image of the popup, so it goes once the popup has shown";
}

TEST_F(PopupsTest, AQueuedPopupWhoseTemplateFailsGivesWayToTheNextWithoutAnOpenedReport) {
    struct Case {
        const char* what;
        PopupNames failing;
        const char* error;
    };
    // The three cases fail at different points: while loading the template, on looking up the
    // name, and after loading, when the instance turns out to have no popup.
    const Case cases[] = {
        {"template missing", PopupNames::LevelFailedPopup, "[PopupManager]: Failed to load popup | name = LevelFailedPopup"},
        {"no asset", PopupNames::DialoguePopup, "[PopupManager]: There is no popup with such name | name = DialoguePopup"},
        {"no popup component", PopupNames::ComingSoonPopup,
         "[PopupUIManager]: The popup template has no PopupUI | name = ComingSoonPopup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log ties the expected error and the reports to this case alone.
        log->Clear();
        Queue(c.failing);
        Queue(PopupNames::PausePopup);
        // Twelve frames cover both the failed attempt and the load of the popup behind it. A queue
        // that waited for the failed one to close would never get to PausePopup.
        Step(12);
        EXPECT_TRUE(log->Contains(c.error));
        EXPECT_FALSE(manager->IsPopupOpened(c.failing));
        ASSERT_NE(manager->OpenedPopup(PopupNames::PausePopup), nullptr);
        EXPECT_EQ(PopupEvents(), (std::vector<std::string>{"Opened PausePopup"}));
        // Closed so that the next case starts with nothing open, which would otherwise block its
        // queue.
        Close(PopupNames::PausePopup);
        Step(2);
    }
    // The template without a popup component was loaded, yet nothing of it may stay under the
    // canvas.
    EXPECT_EQ(Instances("Bare"), 0);
}

TEST_F(PopupsTest, CloseTable) {
    // Close tweens: still registered until the first one ends; a second close meanwhile does nothing.
    Show(PopupNames::SettingsPopup);
    Step(2);
    ASSERT_TRUE(UiHarness::Click("Canvas/Shrink/CloseButton"));
    // This is the second close, made while the shrink from the click still runs.
    manager->OpenedPopup(PopupNames::SettingsPopup)->ClosePopup();
    Step(8, 1.f / 32);  // a quarter second
    EXPECT_TRUE(manager->IsPopupOpened(PopupNames::SettingsPopup));
    // A full second has now passed, twice the length of the shrink. Two closes still give a single
    // "Closed" report.
    Step(24, 1.f / 32);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::SettingsPopup));
    EXPECT_EQ(PopupEvents(), (std::vector<std::string>{"Opened SettingsPopup", "Closed SettingsPopup"}));

    // A first close tween that does not exist closes at once instead of never.
    log->Clear();
    Show(PopupNames::CounterPopup);
    Step(2);
    ASSERT_TRUE(UiHarness::Click("Canvas/BadIndex/CloseButton"));
    // Checked without a Step: the bad index is noticed in the click itself, and the popup closes
    // in the same call.
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::CounterPopup));
    EXPECT_TRUE(log->Contains("[PopupUI]: Invalid close tween index | name = CounterPopup | index = 3"));

    // A close of a name that is not open: nothing, and no report.
    log->Clear();
    Close(PopupNames::PausePopup);
    EXPECT_TRUE(PopupEvents().empty());
    EXPECT_EQ(log->CountErrors(), 0);

    // A close while the template loads: it never appears.
    Show(PopupNames::PausePopup);
    // No frame lies between the two requests, so the close arrives while the load is pending and
    // has to cancel it.
    Close(PopupNames::PausePopup);
    Step(3);
    EXPECT_FALSE(manager->IsPopupOpened(PopupNames::PausePopup));
    EXPECT_EQ(Instances("Pause"), 0);
    // A popup that never appeared is reported neither as opened nor as closed.
    EXPECT_TRUE(PopupEvents().empty());
}

TEST_F(PopupsTest, AClosedInstanceLateCloseTweenDoesNotCloseTheNextInstance) {
    Show(PopupNames::SettingsPopup);
    Step(2);
    PopupUI* first = manager->OpenedPopup(PopupNames::SettingsPopup);
    first->ClosePopup();   // its shrink runs
    // The manager drops the first instance while its shrink is unfinished, so the name is free and
    // the next Show starts a new one.
    Close(PopupNames::SettingsPopup);  // closed from outside at once
    Show(PopupNames::SettingsPopup);
    // 40 frames at 32 a second are 1.25 s, well beyond the 0.5 s shrink. If the old tween's end
    // were matched by name alone, it would close the second instance here.
    Step(40, 1.f / 32);
    EXPECT_NE(manager->OpenedPopup(PopupNames::SettingsPopup), nullptr);
    EXPECT_EQ(Instances("Shrink"), 1);
}

TEST_F(PopupsTest, ClosingAQueuedPopupByVariableReleasesTheQueueAsByName) {
    auto* variable = Platform::Assets::LoadAssetBlocking<VariablePopupNames>(
                         Platform::AssetReference("data/popups/Variable")).Get();
    ASSERT_NE(variable, nullptr);
    ASSERT_EQ(variable->Value(), PopupNames::PausePopup);
    // The variable is turned into its popup name, so this request takes its place in the same
    // queue as those made by name.
    EventController::Raise<EventMessage::SetPopupInQueueByVariable>(variable);
    Queue(PopupNames::MessagePopup, "next");
    Step(6);
    ASSERT_NE(manager->OpenedPopup(PopupNames::PausePopup), nullptr);
    // The queue must notice this close as well, or "next" would wait for good.
    EventController::Raise<EventMessage::ClosePopupByVariable>(variable);
    Step(6);
    EXPECT_NE(Recorder(PopupNames::MessagePopup), nullptr);
}

TEST_F(PopupsTest, TheShopKeepsTheRecordedPopupNameAndOthersOverwriteIt) {
    // With some other value already recorded, opening the shop adds no popup name.
    Utils::Analytics::DynamicData.Set("EnemiesKilled", Value{3});
    Show(PopupNames::ShopPopup);
    Step(2);
    EXPECT_FALSE(Utils::Analytics::DynamicData.Contains("PopupName"));
    Utils::Analytics::DynamicData.Clear();
    // With the data empty again, the same popup does record its name; only the state of the data
    // differs between the two shows.
    Show(PopupNames::ShopPopup);
    EXPECT_EQ(Utils::Analytics::DynamicData.GetString("PopupName"), "ShopPopup");  // open: re-shown at once
    // Another popup writes its name whatever is recorded, here replacing "ShopPopup".
    Show(PopupNames::PausePopup);
    Step(2);
    EXPECT_EQ(Utils::Analytics::DynamicData.GetString("PopupName"), "PausePopup");
}

TEST_F(PopupsTest, TheManagerIsForgottenOnceDestroyedAndItsQueueStops) {
    Queue(PopupNames::PausePopup);
    EXPECT_EQ(PopupUIManager::Instance(), manager);
    // The request is still waiting when the manager goes, since no frame has run. The steps after
    // this would expose a queue routine that outlived it.
    Platform::Object::DestroyImmediate(&manager->sceneObject());
    Step(6);
    EXPECT_EQ(PopupUIManager::Instance(), nullptr);
    EXPECT_EQ(log->CountErrors(), 0);
}

using PopupArgsTest = Testing::EngineTest;

TEST_F(PopupArgsTest, ReadersCheckPositionsAndKindsAndTreatAMismatchAsAbsent) {
    Ref<SceneObject> item(SceneObject::Create("Item"));
    Ref<SceneObject> gone(SceneObject::Create("Gone"));
    // Destroyed at once, so the Ref put into the arguments below already points to an object that
    // is gone.
    Platform::Object::DestroyImmediate(gone.Get());
    int called = 0;
    // Positions 0 to 7 hold an int, a string, a float, a live object, a callback, a wide number, a
    // destroyed object and an empty value. The wide one, 1 shifted by 40, is about 1.1 trillion
    // and does not fit in 32 bits.
    const PopupArgs args{Value{std::int32_t{7}}, Value{std::string("Title")}, Value{2.5f},
                         Value{Ref<Platform::Object>(item.Get())}, Value{Platform::Callback([&called] { ++called; })},
                         Value{std::int64_t{1} << 40}, Value{Ref<Platform::Object>(gone.Get())}, Value{}};
    const PopupArgsReader reader(PopupNames::NewLevelPopup, args);
    struct Case {
        const char* what;
        bool present;
        const char* error;  // "" when nothing is logged
    };
    // The readers run while this table is built, so every error is logged before the loop starts;
    // the loop only compares results and looks up the messages.
    const std::vector<std::pair<Case, bool>> table = {
        {{"int", true, ""}, reader.Int(0) == 7},
        {{"string", true, ""}, reader.String(1) == "Title"},
        {{"float", true, ""}, reader.Float(2) == 2.5f},
        {{"int read as float", true, ""}, reader.Float(0) == 7.f},
        {{"object of its class", true, ""}, reader.Object<SceneObject>(3) == item.Get()},
        {{"callback", true, ""}, static_cast<bool>(reader.Callback(4))},
        {{"string read as int", false, "[PopupUI]: Wrong argument kind | name = NewLevelPopup | index = 1 | expected = int | got = string"},
         !reader.Int(1).has_value()},
        {{"wide number that does not fit", false, "[PopupUI]: Wrong argument kind | name = NewLevelPopup | index = 5 | expected = int | got = long"},
         !reader.Int(5).has_value()},
        {{"object of another class", false, "[PopupUI]: Wrong argument object | name = NewLevelPopup | index = 3 | object = Item"},
         reader.Object<Platform::Transform>(3) == nullptr},
        {{"destroyed object", false, "[PopupUI]: Missing argument | name = NewLevelPopup | index = 6 | expected = object"},
         reader.Object<SceneObject>(6) == nullptr},
        {{"empty slot", false, "[PopupUI]: Missing argument | name = NewLevelPopup | index = 7 | expected = string"},
         !reader.String(7).has_value()},
        {{"past the end, required", false, "[PopupUI]: Missing argument | name = NewLevelPopup | index = 9 | expected = callback"},
         !reader.Callback(9)},
    };
    for (const auto& [c, ok] : table) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ok);
        if (*c.error != 0) {
            EXPECT_TRUE(log->Contains(c.error)) << c.error;
        }
    }
    // Reading the callback does not run it, so the count reaches 1 only with this call.
    reader.Callback(4)();
    EXPECT_EQ(called, 1);
    const int errors = log->CountErrors();
    EXPECT_FALSE(reader.Int(12, Need::Optional).has_value());  // an optional position may be left out
    EXPECT_EQ(log->CountErrors(), errors);
    // Six rows expect a message, so a total of six also shows that the successful reads logged
    // nothing.
    EXPECT_EQ(errors, 6);
}

}  // namespace
}  // namespace Korvane::Scripts::UI
