/*
 * Plays animations, sounds, feedbacks and decals on a target's components, and sets a localized
 * string or a mesh. The short actions do their work in OnEnter and finish there. The two animation
 * actions can wait for their clip: its end callback only sets a flag, and OnUpdate sees the flag
 * and finishes. Such a callback can outlive the visit or the action, so it holds references it
 * tests before use and a shared `live` flag that AtExit clears. CustomAudioPlay starts its sound
 * from a routine and watches the source in OnUpdate.
 */
#include "state_machine_actions/presentation_actions.h"

#include <memory>

#include "characters/motor_clip_monitor.h"
#include "platform/loc/string_tables.h"
#include "platform/reflect/enum_table.h"

namespace Korvane::Scripts::StateMachineActions {

using Platform::Ref;

// ---- ClipPlayAnimation ----

void ClipPlayAnimation::Reflect(Platform::TypeBuilder<ClipPlayAnimation>& type) {
    type.Field("clipOwner", &ClipPlayAnimation::clipOwner)
        .Field("animationClip", &ClipPlayAnimation::animationClip)
        .Field("fadeDuration", &ClipPlayAnimation::fadeDuration)
        .Field("endOnComplete", &ClipPlayAnimation::endOnComplete);
}

void ClipPlayAnimation::OnEnter() {
    if (!UpdateCache(clipOwner.Resolve(Fsm()))) {
        Finish();
        return;
    }
    Platform::AnimState& state = cachedComponent->Play(animationClip, fadeDuration.Value(), 0);
    // Without endOnComplete no callback is attached; the clip plays on after the action has
    // finished.
    if (!endOnComplete) {
        Finish();
        return;
    }
    Ref<ClipPlayAnimation> self{this};
    Ref<Platform::ClipPlayer> player = cachedComponent;
    Platform::AnimState* statePointer = &state;
    // The clip keeps its end callback; the visit's end tells it that its visit is over.
    const auto live = std::make_shared<bool>(true);
    // Each visit makes its own flag. If the first visit is left early and a second begins, the
    // first clip's end finds its own flag false and cannot complete the second visit. The flag is
    // shared because the callback may run after this method's locals are gone.
    AtExit([live] { *live = false; });
    // The end clears the whole end event of the clip's state, other listeners' callbacks with it.
    state.AddEndCallback([self, player, statePointer, live] {
        if (player) statePointer->ClearEndCallbacks();
        // Only a flag is set here; Finish is left to OnUpdate, so the action ends within its own
        // update and not inside the animation callback.
        if (self && *live) self->_isCompleted = true;
    });
}

void ClipPlayAnimation::OnUpdate() {
    if (_isCompleted) Finish();
}

// ---- MotorPlayAnimation ----

void MotorPlayAnimation::Reflect(Platform::TypeBuilder<MotorPlayAnimation>& type) {
    type.Field("clipToPlay", &MotorPlayAnimation::clipToPlay)
        .Field("fadeTime", &MotorPlayAnimation::fadeTime)
        .Field("avatarMask", &MotorPlayAnimation::avatarMask)
        .Field("layerIndex", &MotorPlayAnimation::layerIndex)
        .Field("stopMovementMotion", &MotorPlayAnimation::stopMovementMotion)
        .Field("stopOtherAnimations", &MotorPlayAnimation::stopOtherAnimations)
        .Field("resetMovementAnimationOnEnd", &MotorPlayAnimation::resetMovementAnimationOnEnd)
        .Field("endOnComplete", &MotorPlayAnimation::endOnComplete);
}

void MotorPlayAnimation::OnEnter() {
    Characters::MainCharacterController* controller = Controller();
    // The monitor is reached through the controller, and either may be missing; in both cases the
    // action finishes without playing.
    Characters::MotorClipMonitor* monitor = controller != nullptr ? controller->ClipMonitor() : nullptr;
    if (monitor == nullptr) {
        Finish();
        return;
    }
    Ref<MotorPlayAnimation> self{this};
    Ref<Characters::MotorClipMonitor> monitorRef{monitor};
    // Copied now because the callback may run when the action no longer exists and its field
    // cannot be read.
    const bool resetOnEnd = resetMovementAnimationOnEnd;
    // The clip keeps its end callback; the visit's end tells it that its visit is over.
    const auto live = std::make_shared<bool>(true);
    AtExit([live] { *live = false; });
    monitor->PlayAnimation(clipToPlay, fadeTime.Value(), avatarMask, layerIndex.Value(), stopMovementMotion,
                           stopOtherAnimations, [self, monitorRef, resetOnEnd, live] {
                               // The reset stands outside the `live` test on purpose of order: it
                               // also runs when the clip ends after the state was left, or after
                               // an action without endOnComplete has finished.
                               if (resetOnEnd && monitorRef) monitorRef->ResetLocomotionAnimation();
                               // An end after the state was left is no end of a later visit's clip.
                               if (self && *live) self->_isAnimationPlayed = true;
                           });
    if (!endOnComplete) Finish();
}

void MotorPlayAnimation::OnUpdate() {
    if (_isAnimationPlayed) Finish();
}

// ---- CustomAudioPlay ----

void CustomAudioPlay::Reflect(Platform::TypeBuilder<CustomAudioPlay>& type) {
    type.Field("sceneObject", &CustomAudioPlay::sceneObject)
        .Field("volume", &CustomAudioPlay::volume)
        .Field("delay", &CustomAudioPlay::delay)
        .Field("oneShotClip", &CustomAudioPlay::oneShotClip)
        .Field("WaitForEndOfClip", &CustomAudioPlay::WaitForEndOfClip)
        .Field("finishedEvent", &CustomAudioPlay::finishedEvent);
}

void CustomAudioPlay::OnEnter() {
    if (!UpdateCache(sceneObject.Resolve(Fsm()))) {
        Finish();
        return;
    }
    // An object of another type becomes null through the cast, and so does an empty field.
    // DelayedPlay takes null as a request to play the source's own clip.
    Ref<Platform::AudioClip> clip{dynamic_cast<Platform::AudioClip*>(oneShotClip.Value().Get())};
    StartRoutine(DelayedPlay(Ref<CustomAudioPlay>{this}, cachedComponent, clip, delay.Value()));
}

// The parameters are taken by value so that the coroutine keeps its own copies across the wait;
// references to the caller's locals would dangle. The delay is fixed at enter, while volume and
// WaitForEndOfClip are read after the wait.
Platform::Routine CustomAudioPlay::DelayedPlay(Ref<CustomAudioPlay> self, Ref<Platform::AudioSource> source,
                                               Ref<Platform::AudioClip> clip, float delaySeconds) {
    co_await Platform::WaitForSeconds{delaySeconds};
    // The action or the source may have gone during the wait, so both are tested again before use.
    if (!self || !source) co_return;
    Platform::AudioSource* audio = source.Get();
    const bool hasVolume = !self->volume.IsNone();
    if (!clip) {
        // Here volume changes the source itself and an unset one leaves it alone; for a one-shot
        // clip it is passed with the call, with 1 when unset.
        if (hasVolume) audio->SetVolume(self->volume.Value());
        audio->Play();
    } else {
        audio->PlayOneShot(clip, hasVolume ? self->volume.Value() : 1.f);
    }
    // Without WaitForEndOfClip, finishedEvent means that playback was started, not that it ended.
    if (!self->WaitForEndOfClip) {
        self->SendEvent(self->finishedEvent);
        self->Finish();
    }
}

void CustomAudioPlay::OnUpdate() {
    if (!UpdateCache(sceneObject.Resolve(Fsm()))) {
        // A source that is gone ends the action without finishedEvent.
        Finish();
        return;
    }
    Platform::AudioSource* source = cachedComponent.Get();
    if (source->isPlaying()) {
        // A volume variable that changes during playback is followed; the comparison avoids
        // writing an unchanged value on each update.
        if (!volume.IsNone() && source->volume() != volume.Value()) source->SetVolume(volume.Value());
        return;
    }
    SendEvent(finishedEvent);
    Finish();
}

// ---- FeedbackPlayFeedbacks, PaintDecal ----

void FeedbackPlayFeedbacks::Reflect(Platform::TypeBuilder<FeedbackPlayFeedbacks>& type) {
    type.Field("sceneObject", &FeedbackPlayFeedbacks::sceneObject)
        .Field("position", &FeedbackPlayFeedbacks::position)
        .Field("feedbackIntensity", &FeedbackPlayFeedbacks::feedbackIntensity)
        .Field("forceRevert", &FeedbackPlayFeedbacks::forceRevert);
}
void FeedbackPlayFeedbacks::OnEnter() {
    if (UpdateCache(sceneObject.Resolve(Fsm())))
        cachedComponent->PlayFeedbacks(position.Value(), feedbackIntensity.Value(), forceRevert);
    Finish();
}

void PaintDecal::Reflect(Platform::TypeBuilder<PaintDecal>& type) {
    type.Field("sceneObject", &PaintDecal::sceneObject)
        .Field("priority", &PaintDecal::priority)
        .Field("pressure", &PaintDecal::pressure)
        .Field("position", &PaintDecal::position)
        .Field("rotation", &PaintDecal::rotation)
        .Field("everyFrame", &PaintDecal::everyFrame);
}
void PaintDecal::Paint() {
    // Paint looks up the target itself and does not rely on the check in OnEnter, so a target that
    // has gone since then is skipped.
    if (!UpdateCache(sceneObject.Resolve(Fsm()))) return;
    cachedComponent->HandleHit(position.Value(), rotation.Value(), priority.Value(), pressure.Value(), false,
                               0);
}
void PaintDecal::OnEnter() {
    // This check is needed besides the one in Paint, which reports nothing back: with everyFrame
    // set, a missing target would otherwise leave the action running.
    if (!UpdateCache(sceneObject.Resolve(Fsm()))) {
        Finish();
        return;
    }
    Paint();
    if (!everyFrame) Finish();
}

// ---- GetLocalizationString, SetSkinnedMeshRendererMesh ----

void GetLocalizationString::Reflect(Platform::TypeBuilder<GetLocalizationString>& type) {
    type.Field("LocalizedStringName", &GetLocalizationString::LocalizedStringName)
        .Field("StoreLocalizedString", &GetLocalizationString::StoreLocalizedString);
}
void GetLocalizationString::OnEnter() {
    // The text that ToString gives for LocalizedStringName is the lookup key, so it must match the
    // key in the string tables.
    StoreLocalizedString.SetValue(Platform::Localization::GetString(Platform::ToString(LocalizedStringName)));
    Finish();
}

void SetSkinnedMeshRendererMesh::Reflect(Platform::TypeBuilder<SetSkinnedMeshRendererMesh>& type) {
    type.Field("sceneObject", &SetSkinnedMeshRendererMesh::sceneObject)
        .Field("mesh", &SetSkinnedMeshRendererMesh::mesh);
}
void SetSkinnedMeshRendererMesh::OnEnter() {
    // The mesh is passed on untested, so an empty field reaches the renderer as it is.
    if (UpdateCache(sceneObject.Resolve(Fsm()))) cachedComponent->SetSharedMesh(mesh);
    Finish();
}

KORVANE_REGISTER_FSM_ACTION(ClipPlayAnimation, Platform::FsmAction);
// This action names MotorMovement as its base because its target field comes from there; the other
// actions with a target list that field in their own Reflect.
KORVANE_REGISTER_FSM_ACTION(MotorPlayAnimation, MotorMovement);
KORVANE_REGISTER_FSM_ACTION(CustomAudioPlay, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(FeedbackPlayFeedbacks, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(PaintDecal, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(GetLocalizationString, Platform::FsmAction);
KORVANE_REGISTER_FSM_ACTION(SetSkinnedMeshRendererMesh, Platform::FsmAction);

}  // namespace Korvane::Scripts::StateMachineActions
