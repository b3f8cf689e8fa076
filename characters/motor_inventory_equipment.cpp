#include "characters/motor_inventory_equipment.h"

namespace Korvane::Scripts::Characters {

void MotorInventoryEquipment::Reflect(Platform::TypeBuilder<MotorInventoryEquipment>& type) {
    type.Method("UseEquipment", &MotorInventoryEquipment::UseEquipment)
        .Method("HideAllEquipments", &MotorInventoryEquipment::HideAllEquipments)
        .Method("ReturnEquipment", &MotorInventoryEquipment::ReturnEquipment);
}
KORVANE_REGISTER_COMPONENT(MotorInventoryEquipment, Platform::Behaviour);

}  // namespace Korvane::Scripts::Characters
