// The dialogue popup: plays a dialogue line by line through the typewriter while the player's controls and
// HUD are away, can wait for a tap after each line and shows a talking head on request.
#pragma once

#include <memory>
#include <string>

#include "game_data/dialogue.h"
#include "platform/assets/assets.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "platform/text/typewriter.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "toolkit/data_assets/list_assets.h"
#include "ui/dialogue/dialogue_run.h"
#include "ui/dialogue/talking_head.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class DialoguePopup final : public PopupUI {
public:
    static constexpr float kCheckSeconds = 0.1f;

    static void Reflect(Platform::TypeBuilder<DialoguePopup>& type);

    // args[0] is the dialogue. Again on an open popup: the new dialogue starts from its first line and the
    // running one stops without closing the popup.
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    // Hides the head and gives the controls and the HUD back.
    void ClosePopup() override;

    // Shows the rest of the line at once; when the dialogue waits, the tap that moves on.
    void OnSkipButton();
    // The template of that name (the first one for a name the list does not hold); a head already shown is
    // released first; an empty list shows none.
    void ShowTalkingHead(std::string headName);
    void HideTalkingHead();
    void PlayTalkingHeadTalkAnimation();
    void PlayIdleTalkingHeadAnimation();
    void OnTypewriterEvent(const std::string& message);

    bool IsDialogueShowing() const { return _isDialogueShowing; }
    TalkingHead* ShownTalkingHead() const { return _talkingHead.Get(); }

    Platform::Ref<Platform::Text> _actorName;
    Platform::Ref<Platform::Typewriter> _typewriter;
    Platform::Ref<Platform::TextAnimator> _animatedText;
    Platform::Ref<Platform::Button> _skipEventButton;
    Platform::Ref<HelpfulScripts::DataAssets::AssetReferenceList> _talkingHeadSceneObjects;
    Platform::Ref<Platform::Transform> _talkingHeadParent;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static Platform::Routine PlayDialogue(Platform::Ref<DialoguePopup> self, Platform::Ref<DataAssets::Dialogue> dialogue,
                                          std::shared_ptr<DialogueRun> run);
    // After each wait: false when the run is over for good (its popup gone or the run replaced); throws when
    // the run met an error.
    static bool GoesOn(const Platform::Ref<DialoguePopup>& self, const DialogueRun& run);
    void SetSkipInteractable(bool interactable) const;
    void Unlisten();

    DialogueEvents _textGameEvents;
    bool _hasTextGameEvents = false;
    bool _isDialogueShowing = false;
    bool _isSkipped = false;
    std::shared_ptr<DialogueRun> _run;  // the run showing now; an older one holds its own, cancelled
    Platform::AssetHandle<Platform::SceneObject> _talkingHeadAsyncOperationHandle;
    Platform::Ref<TalkingHead> _talkingHead;

    Platform::Ref<Platform::Button> _listenedButton;
    Platform::ListenerId _skipListener = 0;
    Platform::Ref<Platform::TextAnimator> _listenedAnimator;
    Platform::ListenerId _markerListener = 0;
};

}  // namespace Korvane::Scripts::UI
