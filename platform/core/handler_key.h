// Identity of a callback, so that "subscribe in OnEnable, unsubscribe in OnDisable" pairs find each other:
// a member binding is equal to another binding of the same object and method; a closure equals nothing else.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/core/object.h"

namespace Korvane::Platform {

struct HandlerKey {
    InstanceId ownerId = 0;
    std::array<unsigned char, 16> method{};  // the member pointer's bytes
    std::uint64_t closureId = 0;             // non-zero for closures: unique per registration

    friend bool operator==(const HandlerKey&, const HandlerKey&) = default;

    template <class T, class M>
    static HandlerKey Member(const T& owner, M method) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= 16);
        HandlerKey key;
        key.ownerId = owner.GetInstanceID();
        std::memcpy(key.method.data(), &method, sizeof(M));
        return key;
    }

    static HandlerKey Closure() {
        static std::atomic<std::uint64_t> next{1};
        HandlerKey key;
        key.closureId = next.fetch_add(1);
        return key;
    }
};

}  // namespace Korvane::Platform
