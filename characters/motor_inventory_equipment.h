// The character's equipment slot as the controller and the input see it: use, hide and bring back. The
// weapons themselves (instances made from the equipped items) come with the equipment issue; this slot keeps
// the state those callers change, so the gates in front of it can be checked.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Characters {

class MotorInventoryEquipment : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<MotorInventoryEquipment>& type);

    virtual void UseEquipment(bool inUse) { _isUsing = inUse; }
    // Hides and returns pair up: every hide is balanced by one return.
    virtual void HideAllEquipments() { ++_hiddenCount; }
    virtual void ReturnEquipment() {
        if (_hiddenCount > 0) --_hiddenCount;
    }

    // The parent of equipment instances (the hand); the slot's own transform when none is set.
    Platform::Transform* EquipmentHolder() const { return _equipmentHolder ? _equipmentHolder.Get() : &transform(); }

    bool IsUsing() const { return _isUsing; }
    Platform::Ref<Platform::Transform> _equipmentHolder;
    bool IsHidden() const { return _hiddenCount > 0; }

private:
    bool _isUsing = false;
    int _hiddenCount = 0;
};

}  // namespace Korvane::Scripts::Characters
