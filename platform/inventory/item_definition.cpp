#include "platform/inventory/item_definition.h"

namespace Korvane::Platform {

namespace {

// The attribute maps are not a field kind of the generic reader, so they get readers of their own.
FieldDesc AttributeField(std::string name, AttributeMap ItemDefinition::*member) {
    FieldDesc desc;
    desc.name = std::move(name);
    desc.typeName = "attributes";
    desc.read = [member](void* self, const Json& value, LoadContext& context) {
        AttributeMap parsed;
        AttributeAccess::Read(value, parsed, context);
        static_cast<ItemDefinition*>(static_cast<Object*>(self))->*member = std::move(parsed);
    };
    desc.copy = [member](void* dst, const void* src) {
        static_cast<ItemDefinition*>(static_cast<Object*>(dst))->*member =
            static_cast<const ItemDefinition*>(static_cast<const Object*>(src))->*member;
    };
    desc.remap = [](void*, const CloneMap&) {};  // definitions are assets: never cloned with a scene subtree
    return desc;
}

}  // namespace

void ItemDefinition::Reflect(TypeBuilder<ItemDefinition>& type) {
    type.Field("category", &ItemDefinition::_category);
    type.Info().fields.push_back(AttributeField("attributes", &ItemDefinition::_attributes));
    type.Info().fields.push_back(AttributeField("itemAttributes", &ItemDefinition::_itemAttributes));
}

KORVANE_REGISTER_DATA_ASSET(ItemDefinition, DataAsset);

}  // namespace Korvane::Platform
