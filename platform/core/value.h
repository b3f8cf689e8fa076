// The closed variant behind the untyped argument arrays of game code (popup arguments, analytics fields).
// Int and float stay distinct: readers take arguments by position and kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>

#include "platform/core/ref.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

using Callback = std::function<void()>;

// A copied record travelling by value (a table row, a level description).
struct Boxed {
    std::type_index type = typeid(void);
    std::shared_ptr<const void> data;

    template <class R>
    static Boxed Of(R record) {
        return Boxed{typeid(R), std::make_shared<const R>(std::move(record))};
    }
    template <class R>
    const R* As() const {
        return type == typeid(R) ? static_cast<const R*>(data.get()) : nullptr;
    }
};

using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, Vector2,
                           Vector3, Color, Ref<Object>, Callback, Boxed>;

const char* ValueKindName(const Value& value);

}  // namespace Korvane::Platform
