// The animations of one kind of equipment (idle, aim, action), each with its body mask; read by the
// equipment slot. Clips and masks are referenced as assets ({"clip": {"$asset": ...}, "fade", "speed"}).
#pragma once

#include "platform/anim/animation_clip.h"
#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::DataAssets {

// A transition built without data has no clip, fade 0.25 and speed 1, so code that plays one has
// to expect an empty clip.
struct EquipmentClipTransition {
    Platform::Ref<Platform::AnimationClip> clip;
    float fade = 0.25f;
    float speed = 1;

    // The quoted names are the keys of the asset data; a renamed member keeps its old text here,
    // or existing assets stop filling it.
    static void Reflect(Platform::TypeBuilder<EquipmentClipTransition>& type) {
        type.Field("clip", &EquipmentClipTransition::clip)
            .Field("fade", &EquipmentClipTransition::fade)
            .Field("speed", &EquipmentClipTransition::speed);
    }
};

// Reflect fills the fields and there are no setters. Transitions are returned as references into
// this asset, so a caller must not keep one longer than the asset lives.
class EquipmentAnimationInfo final : public Platform::DataAsset {
public:
    const EquipmentClipTransition& Idle() const { return _idle; }
    // Raw pointer out of the Ref member, null when no mask is referenced; the aim and action masks
    // work alike.
    Platform::AvatarMask* IdleMask() const { return _idleMask.Get(); }
    const EquipmentClipTransition& Aim() const { return _aim; }
    Platform::AvatarMask* AimMask() const { return _aimMask.Get(); }
    const EquipmentClipTransition& Action() const { return _action; }
    Platform::AvatarMask* ActionMask() const { return _actionMask.Get(); }

    // These keys keep the leading underscore of the members, unlike the keys of a transition.
    static void Reflect(Platform::TypeBuilder<EquipmentAnimationInfo>& type) {
        type.Field("_idle", &EquipmentAnimationInfo::_idle)
            .Field("_idleMask", &EquipmentAnimationInfo::_idleMask)
            .Field("_aim", &EquipmentAnimationInfo::_aim)
            .Field("_aimMask", &EquipmentAnimationInfo::_aimMask)
            .Field("_action", &EquipmentAnimationInfo::_action)
            .Field("_actionMask", &EquipmentAnimationInfo::_actionMask);
    }

private:
    EquipmentClipTransition _idle;
    EquipmentClipTransition _aim;
    EquipmentClipTransition _action;
    Platform::Ref<Platform::AvatarMask> _idleMask;
    Platform::Ref<Platform::AvatarMask> _aimMask;
    Platform::Ref<Platform::AvatarMask> _actionMask;
};

}  // namespace Korvane::Scripts::DataAssets
