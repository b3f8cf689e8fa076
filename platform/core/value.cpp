/*
 * Turns the alternative a Value holds into a readable name.
 */
#include "platform/core/value.h"

namespace Korvane::Platform {

const char* ValueKindName(const Value& value) {
    // Same order as the alternatives of Value: an int32 has index 2 and reads "int".
    static constexpr const char* kNames[] = {"none",    "bool",    "int",   "long",   "float",    "double", "string",
                                             "Vector2", "Vector3", "Color", "object", "callback", "record"};
    return kNames[value.index()];
}

}  // namespace Korvane::Platform
