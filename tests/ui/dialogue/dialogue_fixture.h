// A dialogue popup and overlay built in code over a content folder of dialogue assets, a string table and
// talking-head templates; the bus messages they raise are recorded as "Name arg".
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_data/dialogue.h"
#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/loc/string_tables.h"
#include "platform/text/typewriter.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/platform/content/content_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/dialogue/dialogue_popup.h"

namespace Korvane::Testing {

// A test calls WriteDialogue() for each dialogue, then Build(), then Open(), and moves time with
// Seconds(). Dialogues have to be written before Build(), which mounts the content and hands the
// texts to the string table.
class DialogueTest : public ContentTest {
protected:
    using EventController = Scripts::HelpfulScripts::EventSystem::EventController;
    using EventMessage = Scripts::HelpfulScripts::EventSystem::EventMessage;
    using Dialogue = Scripts::DataAssets::Dialogue;

    // A power of two, so a float holds it exactly and adding frames up brings no rounding error.
    static constexpr float kFrame = 1.f / 64;
    // One character takes 0.025 s, so "Hello there" with its trailing space types in 0.3 s.
    static constexpr float kCharactersPerSecond = 40;

    // One line: actor entry, text entry, pause after it, events as (marker, message number, args).
    struct Line {
        std::string text;
        float timeOnTextEnd = 0;
        // Objects with EventName, EventMessage and Args; EventName is matched with a <?name>
        // marker in the same line's text.
        nlohmann::json events = nlohmann::json::array();
    };

    void SetUp() override {
        // The base goes first, because the writes below need the content folder it prepares.
        ContentTest::SetUp();
        for (const char* head : {"Guide", "Smith"}) {
            Write(std::string("templates/heads/") + head + ".template.json",
                  nlohmann::json{{"$id", std::string("templates/heads/") + head},
                                 {"$type", "Template"},
                                 {"name", head},
                                 {"root", {{"id", "root"}, {"name", head}, {"components", {{{"type", "TalkingHead"}}}}}}}
                      .dump());
        }
        // The two lists run in parallel: a name's position picks the reference at the same
        // position. Guide is first, which makes it the head shown for an unknown name.
        Write("data/heads/TalkingHeads.asset.json", R"({"$id": "data/heads/TalkingHeads", "$type": "AssetReferenceList",
            "fields": {"_assetReferences": [{"$ref": "templates/heads/Guide"}, {"$ref": "templates/heads/Smith"}],
                       "_assetReferenceNames": ["Guide", "Smith"]}})");
    }

    // Writes the asset and files each text under the dialogue's name and the line's index, so the
    // second line of "Talk" is "Talk_1". All lines share the one "Actor" entry, which Build()
    // fills in.
    void WriteDialogue(const std::string& name, bool skipable, bool waitForInput, const std::vector<Line>& lines) {
        nlohmann::json entities = nlohmann::json::array();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            entities.push_back({{"LocalizedActorName", {{"table", "Dialogues"}, {"entry", "Actor"}}},
                                {"LocalizedText", {{"table", "Dialogues"}, {"entry", name + "_" + std::to_string(i)}}},
                                {"TimeOnTextEnd", lines[i].timeOnTextEnd},
                                {"DialogueEvents", lines[i].events}});
            // Only collected here; the string table gets the texts in Build().
            texts[name + "_" + std::to_string(i)] = lines[i].text;
        }
        Write("data/dialogues/" + name + ".asset.json",
              nlohmann::json{{"$id", "data/dialogues/" + name},
                             {"$type", "Dialogue"},
                             {"name", name},
                             {"fields",
                              {{"_skipable", skipable}, {"_waitForInput", waitForInput}, {"_dialogueEntities", entities}}}}
                  .dump());
    }

    // Mounts the content and builds the popup (not yet initialised).
    void Build() {
        ASSERT_TRUE(Platform::Content::Mount(root));
        ASSERT_EQ(Platform::Content::ErrorCount(), 0) << OnlyError();
        texts["Actor"] = "Guide";
        engine().Subsystem<Platform::StringTables>().AddTable("en", "Dialogues", texts);
        // The listeners are in place before the popup exists, so the messages it raises on opening
        // are recorded too.
        for (EventMessage m : {EventMessage::SwitchPlayerInputControl, EventMessage::SwitchPlayerUI})
            EventController::AddListener(m, std::function<void(bool)>([this, m](bool on) {
                                             raised.push_back(Platform::ToString(m) + (on ? " true" : " false"));
                                         }));
        EventController::AddListener(
            EventMessage::ClosePopupByEnum,
            std::function<void(Scripts::HelpfulScripts::DataAssets::PopupNames)>(
                [this](Scripts::HelpfulScripts::DataAssets::PopupNames name) {
                    raised.push_back("ClosePopupByEnum " + Platform::ToString(name));
                }));
        EventController::AddListener(EventMessage::SetBossName, std::function<void(std::string)>([this](std::string a) {
                                         raised.push_back("SetBossName " + a);
                                     }));
        EventController::AddListener(EventMessage::ChangeShootingControl,
                                     std::function<void()>([this] { raised.push_back("ChangeShootingControl"); }));

        canvas = Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
        Platform::SceneObject* object = Widget("DialoguePopup");
        // The object stays inactive while its components are added and wired, and is switched on
        // at the end, so the popup comes up with its fields set.
        object->SetActive(false);
        popup = object->AddComponent<Scripts::UI::DialoguePopup>();
        popup->_popupName = Scripts::HelpfulScripts::DataAssets::PopupNames::DialoguePopup;
        popup->_actorName = Widget("Actor", object)->AddComponent<Platform::Text>();
        Platform::SceneObject* textObject = Widget("Text", object);
        textObject->AddComponent<Platform::Text>();
        popup->_animatedText = textObject->AddComponent<Platform::TextAnimator>();
        typewriter = textObject->AddComponent<Platform::Typewriter>();
        typewriter->charactersPerSecond = kCharactersPerSecond;
        popup->_typewriter = typewriter;
        skip = Widget("Skip", object)->AddComponent<Platform::Button>();
        popup->_skipEventButton = skip;
        // The cast gives null if the asset is missing or of another type.
        popup->_talkingHeadSceneObjects = dynamic_cast<Scripts::HelpfulScripts::DataAssets::AssetReferenceList*>(
            Platform::Content::LoadAsset("data/heads/TalkingHeads"));
        // Holds nothing but talking heads, so a test can count its children to see how many are
        // alive.
        headParent = Widget("Heads", object);
        popup->_talkingHeadParent = &headParent->transform();
        object->SetActive(true);
    }

    // Uses EXPECT because ASSERT needs a function that returns void; on a failure the test is
    // marked as failed and gets null.
    Dialogue* Load(const std::string& name) {
        auto* dialogue = dynamic_cast<Dialogue*>(Platform::Content::LoadAsset("data/dialogues/" + name));
        EXPECT_NE(dialogue, nullptr) << name;
        return dialogue;
    }
    // The dialogue travels as the popup's first argument. A second call while one is running
    // replaces it.
    void Open(const std::string& name) {
        popup->InitializePopup(Scripts::HelpfulScripts::DataAssets::PopupNames::DialoguePopup,
                               {Platform::Value(Platform::Ref<Platform::Object>(Load(name)))});
    }

    // Without a parent the widget goes under the canvas, so this works only after Build() has made
    // one.
    Platform::SceneObject* Widget(const std::string& name, Platform::SceneObject* parent = nullptr) {
        return Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), name,
                                                 &(parent != nullptr ? parent : canvas)->transform());
    }
    // Rounds to whole frames: 0.3 s is 19.2 frames and runs 19, about 0.297 s. Keep some slack
    // between a wait and the moment it should reach.
    void Seconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
    // Taps until the popup asks to close, at most `taps` times, a quarter second apart; the taps it took.
    int TapUntilClosed(int taps) {
        for (int i = 0; i < taps; ++i) {
            // Looks before it taps, so a dialogue that ended by itself gives 0.
            if (Closed()) return i;
            skip->Click();
            Seconds(0.25f);
        }
        // The last tap may have closed it, hence one more look; -1 means it is still open.
        return Closed() ? taps : -1;
    }
    // Counts whole entries only, so the argument has to be part of the text: "SetBossName Warden".
    int Count(const std::string& text) const { return static_cast<int>(std::count(raised.begin(), raised.end(), text)); }
    bool Closed() const { return Count("ClosePopupByEnum DialoguePopup") > 0; }
    // The whole current line without its markers, even while it is still being typed, and with the
    // trailing space it is typed with: "Next ".
    const std::string& Shown() const { return typewriter->text().shown; }

    // Filled by WriteDialogue() and passed on once, in Build().
    Platform::StringTables::Entries texts;
    // In the order the messages were raised, so front() is the first one since Build().
    std::vector<std::string> raised;
    Platform::SceneObject* canvas = nullptr;
    Platform::SceneObject* headParent = nullptr;
    Scripts::UI::DialoguePopup* popup = nullptr;
    Platform::Typewriter* typewriter = nullptr;
    Platform::Button* skip = nullptr;
};

}  // namespace Korvane::Testing
