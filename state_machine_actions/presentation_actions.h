// The presentation actions: clips, sounds, feedbacks, decals, localized texts and meshes. Each but the
// localized text acts on one component of its target and finishes at once, without effect, when the target
// has none. Callbacks and routines they start belong to the state's visit: a clip that ends or a delayed
// sound that starts after the state was left changes nothing in the machine.
#pragma once

#include "characters/main_character_controller.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_source.h"
#include "platform/fsm/fsm_action.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/effects.h"
#include "platform/render/mesh.h"
#include "platform/render/renderers.h"
#include "platform/routines/routine.h"
#include "state_machine_actions/motor_movement.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::StateMachineActions {

class ClipPlayAnimation final : public Platform::ComponentAction<Platform::ClipPlayer> {
public:
    static void Reflect(Platform::TypeBuilder<ClipPlayAnimation>& type);
    Platform::FsmOwnerDefault clipOwner;
    Platform::Ref<Platform::AnimationClip> animationClip;
    Platform::FsmFloat fadeDuration;
    bool endOnComplete = false;

protected:
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override { _isCompleted = false; }

private:
    bool _isCompleted = false;
};

class MotorPlayAnimation final : public MotorMovement {
public:
    static void Reflect(Platform::TypeBuilder<MotorPlayAnimation>& type);
    Platform::Ref<Platform::AnimationClip> clipToPlay;
    Platform::FsmFloat fadeTime;
    Platform::Ref<Platform::AvatarMask> avatarMask;
    Platform::FsmInt layerIndex;
    bool stopMovementMotion = false;
    bool stopOtherAnimations = false;
    bool resetMovementAnimationOnEnd = false;
    bool endOnComplete = false;

protected:
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override { _isAnimationPlayed = false; }

private:
    bool _isAnimationPlayed = false;
};

class CustomAudioPlay final : public Platform::ComponentAction<Platform::AudioSource> {
public:
    static void Reflect(Platform::TypeBuilder<CustomAudioPlay>& type);
    void Reset() override {
        volume = 1.f;
        WaitForEndOfClip = true;
    }
    Platform::FsmOwnerDefault sceneObject;
    Platform::FsmFloat volume;
    Platform::FsmFloat delay;
    Platform::FsmObject oneShotClip;
    bool WaitForEndOfClip = false;
    Platform::FsmEvent finishedEvent;

protected:
    void OnEnter() override;
    void OnUpdate() override;

private:
    static Platform::Routine DelayedPlay(Platform::Ref<CustomAudioPlay> self,
                                         Platform::Ref<Platform::AudioSource> source,
                                         Platform::Ref<Platform::AudioClip> clip, float delaySeconds);
};

class FeedbackPlayFeedbacks final : public Platform::ComponentAction<Platform::FeedbackPlayer> {
public:
    static void Reflect(Platform::TypeBuilder<FeedbackPlayFeedbacks>& type);
    Platform::FsmOwnerDefault sceneObject;
    Platform::FsmVector3 position;
    Platform::FsmFloat feedbackIntensity = 1.f;
    bool forceRevert = false;

protected:
    void OnEnter() override;
};

class PaintDecal final : public Platform::ComponentAction<Platform::DecalPainter> {
public:
    static void Reflect(Platform::TypeBuilder<PaintDecal>& type);
    Platform::FsmOwnerDefault sceneObject;
    Platform::FsmInt priority;
    Platform::FsmFloat pressure;
    Platform::FsmVector3 position;
    Platform::FsmQuaternion rotation;
    bool everyFrame = false;

protected:
    void OnEnter() override;
    void OnUpdate() override { Paint(); }

private:
    void Paint();
};

// The string tables are loaded before the first scene, so the text is there at enter.
class GetLocalizationString final : public Platform::FsmAction {
public:
    static void Reflect(Platform::TypeBuilder<GetLocalizationString>& type);
    HelpfulScripts::DataAssets::LocalizationNames LocalizedStringName{};
    Platform::FsmString StoreLocalizedString;

protected:
    void OnEnter() override;
};

class SetSkinnedMeshRendererMesh final : public Platform::ComponentAction<Platform::SkinnedMeshRenderer> {
public:
    static void Reflect(Platform::TypeBuilder<SetSkinnedMeshRendererMesh>& type);
    Platform::FsmOwnerDefault sceneObject;
    Platform::Ref<Platform::Mesh> mesh;

protected:
    void OnEnter() override;
};

}  // namespace Korvane::Scripts::StateMachineActions
