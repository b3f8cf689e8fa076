/*
 * Gives each new item a process-wide number, counting from 1, and its own copy of the definition's
 * default attributes.
 */
#include "platform/inventory/item.h"

namespace Korvane::Platform {

namespace {
std::uint64_t NextItemId() {
    static std::uint64_t next = 1;
    return next++;
}
}  // namespace

Item::Item(Ref<ItemDefinition> definition) : _definition(definition), _id(NextItemId()) {
    if (const ItemDefinition* d = _definition.Get()) _values = d->ItemDefaults();
}

}  // namespace Korvane::Platform
