// The list's classes content names. The adapter is abstract: content places the game's adapters, which carry
// these designer fields.
#include "platform/listview/list_adapter.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

KORVANE_REGISTER_COMPONENT_AS(ListAdapterBase, Behaviour, "ListAdapter");

}  // namespace Korvane::Platform
