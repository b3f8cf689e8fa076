// The lighter dialogue overlay of the HUD: started by a bus message chosen in the scene, it fades in, plays
// the lines with their pauses and fades out. It leaves the player's controls and HUD alone.
#pragma once

#include <memory>
#include <string>

#include "game_data/dialogue.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "platform/text/typewriter.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "toolkit/events/event_message.h"
#include "ui/dialogue/dialogue_run.h"

namespace Korvane::Scripts::UI {

class DialogueUIManager final : public Platform::Behaviour {
public:
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kCheckSeconds = 0.1f;

    static void Reflect(Platform::TypeBuilder<DialogueUIManager>& type);

    // A dialogue already showing stops at its next check; the new one starts from its first line.
    void OnStartDialogue(DataAssets::Dialogue* dialogue);
    void OnTypewriterEvent(const std::string& message);

    bool IsDialogueShowing() const { return _isDialogueShowing; }

    Platform::Ref<Platform::CanvasGroup> _dialogueCanvasGroup;
    Platform::Ref<Platform::Text> _actorName;
    Platform::Ref<Platform::Typewriter> _typewriter;
    Platform::Ref<Platform::TextAnimator> _animatedText;
    Platform::Ref<Platform::Image> _skipEventImage;  // takes taps only while a skippable dialogue runs
    HelpfulScripts::EventSystem::EventMessage _onStartDialogue{};

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static Platform::Routine PlayDialogue(Platform::Ref<DialogueUIManager> self,
                                          Platform::Ref<DataAssets::Dialogue> dialogue,
                                          std::shared_ptr<DialogueRun> run);
    static bool GoesOn(const Platform::Ref<DialogueUIManager>& self, const DialogueRun& run);
    void Fade(float alpha);
    void EndRun(bool skipable);

    DialogueEvents _textGameEvents;
    bool _hasTextGameEvents = false;
    bool _isDialogueShowing = false;
    std::shared_ptr<DialogueRun> _run;
    Platform::Tween _canvasGroupFade;

    HelpfulScripts::EventSystem::EventMessage _listenedMessage{};
    bool _listening = false;
    Platform::Ref<Platform::TextAnimator> _listenedAnimator;
    Platform::ListenerId _markerListener = 0;
};

}  // namespace Korvane::Scripts::UI
