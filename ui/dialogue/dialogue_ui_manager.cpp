/*
 * Runs a dialogue as a coroutine over an overlay that fades in and out. A bus message reaches
 * OnStartDialogue, which cancels the run in progress and starts PlayDialogue with a fresh
 * DialogueRun. PlayDialogue feeds the lines to the typewriter and asks GoesOn after each wait
 * whether it may continue. Meanwhile markers from the text animator raise the current line's
 * events, and an error in their handlers goes through the shared run back to the coroutine. Normal
 * and failed ends both close through EndRun; a cancelled run leaves the overlay as it is.
 */
#include "ui/dialogue/dialogue_ui_manager.h"

#include <fmt/format.h>

#include "platform/log/debug.h"
#include "toolkit/events/event_controller.h"

namespace Korvane::Scripts::UI {

using DataAssets::Dialogue;
using HelpfulScripts::EventSystem::EventController;

void DialogueUIManager::Reflect(Platform::TypeBuilder<DialogueUIManager>& type) {
    type.Field("_dialogueCanvasGroup", &DialogueUIManager::_dialogueCanvasGroup)
        .Field("_actorName", &DialogueUIManager::_actorName)
        .Field("_typewriter", &DialogueUIManager::_typewriter)
        .Field("_animatedText", &DialogueUIManager::_animatedText)
        .Field("_skipEventImage", &DialogueUIManager::_skipEventImage)
        .Field("_onStartDialogue", &DialogueUIManager::_onStartDialogue);
}
KORVANE_REGISTER_COMPONENT(DialogueUIManager, Platform::Behaviour);

void DialogueUIManager::OnEnable() {
    // Copied so that OnDisable removes the listener under the message it was added with, even if
    // the field changes in between.
    _listenedMessage = _onStartDialogue;
    EventController::AddListener(_listenedMessage, this, &DialogueUIManager::OnStartDialogue);
    _listening = true;
    if (Platform::TextAnimator* animator = _animatedText.Get()) {
        const Platform::Ref<DialogueUIManager> self(this);
        _listenedAnimator = animator;
        _markerListener = animator->onMessage.AddListener(
            [self](std::string marker) {
                if (DialogueUIManager* manager = self.Get()) manager->OnTypewriterEvent(marker);
            },
            Platform::Ref<Platform::Object>(this));
    }
}

void DialogueUIManager::OnDisable() {
    if (_listening) EventController::RemoveListener(_listenedMessage, this, &DialogueUIManager::OnStartDialogue);
    _listening = false;
    // Removed from the animator that was subscribed to, which need not be the one in _animatedText
    // by now.
    if (Platform::TextAnimator* animator = _listenedAnimator.Get()) animator->onMessage.RemoveListener(_markerListener);
    _listenedAnimator = {};
}

void DialogueUIManager::OnDestroy() {
    // The coroutine shares this object, so a resumed run can see that it is over without touching
    // the manager.
    if (_run) _run->cancelled = true;
}

void DialogueUIManager::OnStartDialogue(Dialogue* dialogue) {
    if (dialogue == nullptr) {
        Platform::Debug::LogError("[DialogueUIManager]: No dialogue to play | object = " + sceneObject().name());
        return;
    }
    // The old coroutine holds its own pointer to its run and sees the flag after its present wait.
    // The new run gets a separate object, so neither the flag nor an old error carries over.
    if (_isDialogueShowing && _run) _run->cancelled = true;
    _run = std::make_shared<DialogueRun>();
    _isDialogueShowing = true;
    StartCoroutine(PlayDialogue(Platform::Ref<DialogueUIManager>(this), Platform::Ref<Dialogue>(dialogue), _run));
}

void DialogueUIManager::Fade(float alpha) {
    // The former fade goes first, or two tweens would write the same alpha, for example when a
    // dialogue starts while the last one is still fading out.
    _canvasGroupFade.Kill();
    _canvasGroupFade = {};
    Platform::CanvasGroup* group = _dialogueCanvasGroup.Get();
    if (group == nullptr) return;
    const Platform::Ref<Platform::CanvasGroup> ref(group);
    const Platform::Ref<DialogueUIManager> self(this);
    _canvasGroupFade = Platform::Tw::Fade([ref] { return ref ? ref.Get()->alpha : 0.f; },
                                          [ref](float a) {
                                              if (ref) ref.Get()->alpha = a;
                                          },
                                          alpha, kFadeSeconds, Platform::Ref<Platform::Object>(group))
                           .SetLink(Platform::Ref<Platform::Object>(this));
    if (alpha == 0) {
        _canvasGroupFade.OnComplete([self] {
            if (DialogueUIManager* manager = self.Get()) manager->_canvasGroupFade = {};
        });
    }
}

bool DialogueUIManager::GoesOn(const Platform::Ref<DialogueUIManager>& self, const DialogueRun& run) {
    // Cancellation is tested before the error, so a replaced run that also failed ends quietly
    // instead of being logged.
    if (!self || run.cancelled) return false;
    if (!run.error.empty()) throw DialogueRunError(run.error);
    return true;
}

void DialogueUIManager::EndRun(bool skipable) {
    // The image is switched off only by a run that switched it on. The flag was read at the start
    // of the run, so this works even when the dialogue asset has gone since.
    if (skipable) {
        if (Platform::Image* image = _skipEventImage.Get()) image->raycastTarget = false;
    }
    _textGameEvents.clear();
    _hasTextGameEvents = false;
    Fade(0);
    _isDialogueShowing = false;
}

Platform::Routine DialogueUIManager::PlayDialogue(Platform::Ref<DialogueUIManager> self,
                                                  Platform::Ref<Dialogue> dialogueRef,
                                                  std::shared_ptr<DialogueRun> run) {
    // These live outside the try block so that the log below can name the dialogue and the line
    // after a failure.
    std::string dialogueName;
    std::size_t line = 0;
    std::string failure;
    bool skipable = false;
    try {
        dialogueName = dialogueRef.Get()->name();
        skipable = dialogueRef.Get()->Skipable();
        self.Get()->Fade(1);
        if (skipable) {
            if (Platform::Image* image = self.Get()->_skipEventImage.Get()) image->raycastTarget = true;
        }
        for (line = 0;; ++line) {
            // Looked up again for each line, because the asset may go away during the waits.
            const Dialogue* dialogue = dialogueRef.Get();
            if (dialogue == nullptr) throw DialogueRunError("the dialogue asset is gone");
            if (line >= dialogue->DialogueEntities().size()) break;
            // A copy, since the line is used after the waits below, when a reference into the
            // asset might no longer hold.
            const Dialogue::DialogueEntity entity = dialogue->DialogueEntities()[line];
            DialogueUIManager* manager = self.Get();
            if (!entity.DialogueEvents.empty()) {
                manager->_textGameEvents = entity.DialogueEvents;
                manager->_hasTextGameEvents = true;
            }
            if (Platform::Text* actor = manager->_actorName.Get())
                actor->text = LocalizedOrEmpty(entity.LocalizedActorName);
            Platform::Typewriter* typewriter = manager->_typewriter.Get();
            if (typewriter == nullptr) throw DialogueRunError("the overlay has no typewriter");
            typewriter->ShowText(LocalizedOrEmpty(entity.LocalizedText));
            for (;;) {
                // Polls every 0.1 s, so a line counts as finished up to about a tenth of a second
                // late, and even an empty line takes one wait.
                co_await Platform::WaitForSecondsRealtime{kCheckSeconds};
                if (!GoesOn(self, *run)) co_return;
                const Platform::Typewriter* shown = self.Get()->_typewriter.Get();
                if (shown == nullptr) throw DialogueRunError("the typewriter is gone");
                if (!shown->isShowingText()) break;
            }
            // A pause of 0 or less goes straight to the next line. The line's events stay in place
            // during the pause, so a late marker still raises them.
            if (entity.TimeOnTextEnd > 0) {
                co_await Platform::WaitForSecondsRealtime{entity.TimeOnTextEnd};
                if (!GoesOn(self, *run)) co_return;
            }
            if (!entity.DialogueEvents.empty()) {
                self.Get()->_textGameEvents.clear();
                self.Get()->_hasTextGameEvents = false;
            }
        }
        self.Get()->EndRun(skipable);
        co_return;
    } catch (const std::exception& error) {
        // Copied because the exception may be gone once the handler ends.
        failure = error.what();
    }
    Platform::Debug::LogError(fmt::format("[DialogueUIManager]: The dialogue stopped on an error "
                                          "| dialogue = {0} | line = {1} | error = {2}",
                                          dialogueName, line, failure));
    DialogueUIManager* manager = self.Get();
    // A replaced run must not reach EndRun, which would fade out the overlay and clear the events
    // of the run that took over.
    if (manager == nullptr || run->cancelled) co_return;
    manager->EndRun(skipable);
}

void DialogueUIManager::OnTypewriterEvent(const std::string& message) {
    if (!_hasTextGameEvents) return;
    try {
        RaiseTextEvents(_textGameEvents, message);
    } catch (const std::exception& error) {
        // The error is stored instead of thrown on into the animator's callback; the run meets it
        // at its next check. Only the first is kept, so the log shows what went wrong first.
        if (_run && _run->error.empty()) _run->error = fmt::format("marker {0}: {1}", message, error.what());
    }
}

}  // namespace Korvane::Scripts::UI
