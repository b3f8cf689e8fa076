/*
 * Plays a dialogue line by line in a popup. InitializePopup takes the player's controls and HUD
 * away and starts the PlayDialogue coroutine, which types each line, waits for a tap or a set
 * time, and at the end closes the popup, which gives both back. The skip button and the text
 * markers do not steer the coroutine directly: they leave flags and errors that it polls between
 * short waits. After each wait GoesOn must be asked before the popup is touched, since the popup
 * may be gone or busy with a newer run by then.
 */
#include "ui/dialogue/dialogue_popup.h"

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "services/analytics/analytics.h"
#include "toolkit/events/event_controller.h"
#include "ui/popups/popup_args.h"

namespace Korvane::Scripts::UI {

using DataAssets::Dialogue;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Utils::Analytics;

void DialoguePopup::Reflect(Platform::TypeBuilder<DialoguePopup>& type) {
    type.Field("_actorName", &DialoguePopup::_actorName)
        .Field("_typewriter", &DialoguePopup::_typewriter)
        .Field("_animatedText", &DialoguePopup::_animatedText)
        .Field("_skipEventButton", &DialoguePopup::_skipEventButton)
        .Field("_talkingHeadSceneObjects", &DialoguePopup::_talkingHeadSceneObjects)
        .Field("_talkingHeadParent", &DialoguePopup::_talkingHeadParent)
        .Method("OnSkipButton", &DialoguePopup::OnSkipButton)
        .Method("ShowTalkingHead", &DialoguePopup::ShowTalkingHead)
        .Method("HideTalkingHead", &DialoguePopup::HideTalkingHead)
        .Method("PlayTalkingHeadTalkAnimation", &DialoguePopup::PlayTalkingHeadTalkAnimation)
        .Method("PlayIdleTalkingHeadAnimation", &DialoguePopup::PlayIdleTalkingHeadAnimation);
}
KORVANE_REGISTER_COMPONENT(DialoguePopup, PopupUI);

// Each subscription made here has its counterpart in OnDisable. An event added to one needs adding
// to the other, or a popup enabled twice would be subscribed twice.
void DialoguePopup::OnEnable() {
    EventController::Subscribe<EventMessage::TalkingHeadShow>(this, &DialoguePopup::ShowTalkingHead);
    EventController::Subscribe<EventMessage::TalkingHeadHide>(this, &DialoguePopup::HideTalkingHead);
    EventController::Subscribe<EventMessage::TalkingHeadPlayTalkAnimation>(
        this, &DialoguePopup::PlayTalkingHeadTalkAnimation);
    EventController::Subscribe<EventMessage::TalkingHeadPlayIdleAnimation>(
        this, &DialoguePopup::PlayIdleTalkingHeadAnimation);
    // The listeners capture a reference instead of the raw this pointer, so a call that comes
    // after the popup is gone finds null and does nothing.
    const Platform::Ref<DialoguePopup> self(this);
    const Platform::Ref<Platform::Object> owner(this);
    if (Platform::Button* button = _skipEventButton.Get()) {
        // Remembered separately from _skipEventButton, so that Unlisten removes the listener from
        // the very button that got it, even if the field has been changed since.
        _listenedButton = button;
        _skipListener = button->onClick.AddListener(
            [self] {
                if (DialoguePopup* popup = self.Get()) popup->OnSkipButton();
            },
            owner);
    }
    if (Platform::TextAnimator* animator = _animatedText.Get()) {
        _listenedAnimator = animator;
        _markerListener = animator->onMessage.AddListener(
            [self](std::string marker) {
                if (DialoguePopup* popup = self.Get()) popup->OnTypewriterEvent(marker);
            },
            owner);
    }
}

void DialoguePopup::OnDisable() {
    EventController::Unsubscribe<EventMessage::TalkingHeadShow>(this, &DialoguePopup::ShowTalkingHead);
    EventController::Unsubscribe<EventMessage::TalkingHeadHide>(this, &DialoguePopup::HideTalkingHead);
    EventController::Unsubscribe<EventMessage::TalkingHeadPlayTalkAnimation>(
        this, &DialoguePopup::PlayTalkingHeadTalkAnimation);
    EventController::Unsubscribe<EventMessage::TalkingHeadPlayIdleAnimation>(
        this, &DialoguePopup::PlayIdleTalkingHeadAnimation);
    Unlisten();
}

// Can be called when OnEnable found no button or animator, and more than once: the remembered
// references are empty then and nothing is removed.
void DialoguePopup::Unlisten() {
    if (Platform::Button* button = _listenedButton.Get()) button->onClick.RemoveListener(_skipListener);
    if (Platform::TextAnimator* animator = _listenedAnimator.Get()) animator->onMessage.RemoveListener(_markerListener);
    _listenedButton = {};
    _listenedAnimator = {};
}

void DialoguePopup::OnDestroy() {
    // The run belongs to the popup: nothing of it goes on once the popup is gone.
    if (_run) _run->cancelled = true;
    // The popup can be destroyed without ClosePopup having run, so the head is released here as
    // well. If it was released before, the handle is empty and this does nothing.
    HideTalkingHead();
}

void DialoguePopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    // The controls are taken before the dialogue is known to exist, so each way out from here on
    // has to pass through ClosePopup to give them back.
    EventController::Raise<EventMessage::SwitchPlayerInputControl>(false);
    EventController::Raise<EventMessage::SwitchPlayerUI>(false);
    // Off until the new run decides, because a run being replaced may have left the button on.
    SetSkipInteractable(false);
    const PopupArgsReader reader(popupName, args);
    Dialogue* dialogue = reader.Object<Dialogue>(0);
    if (dialogue == nullptr) {
        // Nothing to play: the popup would hold the controls for good.
        Platform::Debug::LogError("[DialoguePopup]: No dialogue to play; the popup closes");
        // An earlier run may still be playing. It holds its own pointer to this object, so it sees
        // the flag even after the reset below.
        if (_run) _run->cancelled = true;
        _run.reset();
        _isDialogueShowing = false;
        ClosePopup();
        return;
    }
    // A run already showing is cancelled here and ends at its next check, without closing the popup.
    if (_isDialogueShowing && _run) _run->cancelled = true;
    // A new object instead of a cleared flag: the old coroutine still holds the old one, where
    // cancelled stays true, and cannot take itself for the current run.
    _run = std::make_shared<DialogueRun>();
    _isSkipped = false;
    _isDialogueShowing = true;
    StartCoroutine(PlayDialogue(Platform::Ref<DialoguePopup>(this), Platform::Ref<Dialogue>(dialogue), _run));
}

void DialoguePopup::SetSkipInteractable(bool interactable) const {
    if (Platform::Button* button = _skipEventButton.Get()) button->interactable = interactable;
}

// False means end quietly, an exception means end as a failure. Cancellation is tested first, so a
// run that was replaced does not report an error it had picked up.
bool DialoguePopup::GoesOn(const Platform::Ref<DialoguePopup>& self, const DialogueRun& run) {
    if (!self || run.cancelled) return false;
    if (!run.error.empty()) throw DialogueRunError(run.error);
    return true;
}

// The parameters are held by value, so they live in the coroutine across its waits. The popup can
// vanish during any co_await, hence self is resolved anew after each one and no raw pointer from
// before a wait is used after it.
Platform::Routine DialoguePopup::PlayDialogue(Platform::Ref<DialoguePopup> self, Platform::Ref<Dialogue> dialogueRef,
                                              std::shared_ptr<DialogueRun> run) {
    // Declared outside the try block so that the error message can still name the dialogue and the
    // line reached.
    std::string dialogueName;
    std::size_t line = 0;
    std::string failure;
    try {
        dialogueName = dialogueRef.Get()->name();
        const bool skipable = dialogueRef.Get()->Skipable();
        const bool waitForInput = dialogueRef.Get()->WaitForInput();
        // A dialogue that waits for a tap always gets its skip button, or its wait would never end.
        const bool tappable = skipable || waitForInput;
        if (tappable) self.Get()->SetSkipInteractable(true);
        for (line = 0;; ++line) {
            const Dialogue* dialogue = dialogueRef.Get();
            if (dialogue == nullptr) throw DialogueRunError("the dialogue asset is gone");
            if (line >= dialogue->DialogueEntities().size()) break;
            // A copy, since the asset may be unloaded while the line is on screen. Only the fetch
            // of the next line needs the asset again.
            const Dialogue::DialogueEntity entity = dialogue->DialogueEntities()[line];
            DialoguePopup* popup = self.Get();

            // Sent when a line starts, not when it has been read. The third line of a dialogue
            // named "Intro" is sent as "Intro_2".
            Analytics::SendDesignEvent(
                Analytics::EventName::Dialogue,
                Platform::AnalyticsFields{{Utils::ParameterKey(Analytics::EventParameters::DialogueEntityText),
                                           fmt::format("{0}_{1}", dialogueName, line)}});
            // Must be in place before ShowText, as markers can fire while the text is being typed.
            if (!entity.DialogueEvents.empty()) {
                popup->_textGameEvents = entity.DialogueEvents;
                popup->_hasTextGameEvents = true;
            }
            if (Platform::Text* actor = popup->_actorName.Get()) actor->text = LocalizedOrEmpty(entity.LocalizedActorName);
            Platform::Typewriter* typewriter = popup->_typewriter.Get();
            if (typewriter == nullptr) throw DialogueRunError("the popup has no typewriter");
            typewriter->ShowText(LocalizedOrEmpty(entity.LocalizedText) + " ");
            for (;;) {
                // The wait comes before the first test, so even an empty line lasts at least
                // kCheckSeconds. Real time keeps the dialogue going while game time is paused.
                co_await Platform::WaitForSecondsRealtime{kCheckSeconds};
                if (!GoesOn(self, *run)) co_return;
                const Platform::Typewriter* shown = self.Get()->_typewriter.Get();
                if (shown == nullptr) throw DialogueRunError("the typewriter is gone");
                if (!shown->isShowingText()) break;
            }
            // A tap during typing only completes the text and is used up here. In a dialogue that
            // waits for input, the first tap therefore finishes the line and a second one moves
            // on. The head is put to idle explicitly because the typing was cut short.
            if (self.Get()->_isSkipped) {
                self.Get()->PlayIdleTalkingHeadAnimation();
                self.Get()->_isSkipped = false;
            }
            // Waiting for a tap takes precedence, and TimeOnTextEnd is then ignored. The tap that
            // ends the wait stays set until the next line has been typed, where it is cleared, so
            // it cannot answer that line's wait too.
            if (waitForInput) {
                while (!self.Get()->_isSkipped) {
                    co_await Platform::WaitForSecondsRealtime{kCheckSeconds};
                    if (!GoesOn(self, *run)) co_return;
                }
            } else if (entity.TimeOnTextEnd > 0) {
                // A single wait without polling: a cancel or a marker error during it is noticed
                // only once the time is up. With zero or less the next line follows at once.
                co_await Platform::WaitForSecondsRealtime{entity.TimeOnTextEnd};
                if (!GoesOn(self, *run)) co_return;
            }
            // Kept until the line is over so that late markers still find their events, then
            // dropped so that the next line's markers cannot raise them.
            if (!entity.DialogueEvents.empty()) {
                self.Get()->_textGameEvents.clear();
                self.Get()->_hasTextGameEvents = false;
            }
        }
        // Reached after the last line, or straight away for a dialogue with no lines.
        DialoguePopup* popup = self.Get();
        if (tappable) popup->SetSkipInteractable(false);
        popup->_isDialogueShowing = false;
        popup->ClosePopup();
        co_return;
    } catch (const std::exception& error) {
        // Copied because the exception object does not outlive the handler, while the clean-up
        // comes after it.
        failure = error.what();
    }
    // A failed run still ends with its popup, which gives the controls and the HUD back.
    Platform::Debug::LogError(fmt::format("[DialoguePopup]: The dialogue stopped on an error and the popup closes "
                                          "| dialogue = {0} | line = {1} | error = {2}",
                                          dialogueName, line, failure));
    DialoguePopup* popup = self.Get();
    // A cancelled run must not close the popup, which may already be showing its successor.
    if (popup == nullptr || run->cancelled) co_return;
    popup->SetSkipInteractable(false);
    popup->_isDialogueShowing = false;
    popup->_hasTextGameEvents = false;
    popup->_textGameEvents.clear();
    popup->ClosePopup();
}

// One button serves two purposes without asking which applies: during typing SkipTypewriter
// completes the text, and afterwards the flag alone ends the wait in PlayDialogue.
void DialoguePopup::OnSkipButton() {
    _isSkipped = true;
    if (Platform::Typewriter* typewriter = _typewriter.Get()) typewriter->SkipTypewriter();
}

void DialoguePopup::OnTypewriterEvent(const std::string& message) {
    if (!_hasTextGameEvents) return;
    // Only the first error of a run is kept; later ones are dropped.
    try {
        RaiseTextEvents(_textGameEvents, message);
    } catch (const std::exception& error) {
        // The marker fires inside the typewriter's step: the run is told and ends at its next check.
        if (_run && _run->error.empty()) _run->error = fmt::format("marker {0}: {1}", message, error.what());
    }
}

// The previous head goes first, so there is at most one. It also means that an unknown name leaves
// no head at all.
void DialoguePopup::ShowTalkingHead(std::string headName) {
    HideTalkingHead();
    const HelpfulScripts::DataAssets::AssetReferenceList* heads = _talkingHeadSceneObjects.Get();
    if (heads == nullptr || heads->AssetReferences().empty()) return;
    const Platform::AssetReference reference = heads->GetAssetReferenceByName(headName);
    if (!reference.IsValid()) return;
    // The handle is stored before the result is tested, so HideTalkingHead can release it after a
    // failure too. The wait that follows blocks until the instance is made, which is why the
    // result can be read right after it.
    _talkingHeadAsyncOperationHandle = Platform::Assets::InstantiateAsync(reference, _talkingHeadParent);
    _talkingHeadAsyncOperationHandle.WaitForCompletion();
    Platform::SceneObject* head = _talkingHeadAsyncOperationHandle.Result().Get();
    if (head == nullptr) {
        Platform::Debug::LogError("[DialoguePopup]: The talking head could not be made | name = " + headName);
        HideTalkingHead();
        return;
    }
    _talkingHead = head->GetComponent<TalkingHead>();
}

// The release goes by the handle, not by _talkingHead, so an instance without a TalkingHead
// component is released as well. Clearing both makes a repeated call do nothing.
void DialoguePopup::HideTalkingHead() {
    if (_talkingHeadAsyncOperationHandle.IsValid()) Platform::Assets::ReleaseInstance(_talkingHeadAsyncOperationHandle);
    _talkingHeadAsyncOperationHandle = {};
    _talkingHead = {};
}

void DialoguePopup::PlayTalkingHeadTalkAnimation() {
    if (TalkingHead* head = _talkingHead.Get()) head->PlayTalkAnimation();
}

void DialoguePopup::PlayIdleTalkingHeadAnimation() {
    if (TalkingHead* head = _talkingHead.Get()) head->PlayIdleAnimation();
}

// A finished, a failed and an empty run all end here. The guard matters because a run can still
// reach its end while the popup is already closing, and the controls and HUD would otherwise be
// switched on a second time.
void DialoguePopup::ClosePopup() {
    if (IsClosing()) return;
    HideTalkingHead();
    EventController::Raise<EventMessage::SwitchPlayerInputControl>(true);
    EventController::Raise<EventMessage::SwitchPlayerUI>(true);
    PopupUI::ClosePopup();
}

}  // namespace Korvane::Scripts::UI
