// Weak, liveness-checked handle to an engine object: the C++ form of "a destroyed object equals null".
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>

#include "platform/core/object.h"

namespace Korvane::Platform {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT(google-explicit-constructor): the natural spelling `Ref<T>{this}`
        if (object != nullptr) {
            _slot = object->Slot();
            _id = object->GetInstanceID();
        }
    }
    Ref(T& object) : Ref(&object) {}  // NOLINT(google-explicit-constructor)
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : _slot(other.Slot()), _id(other.Id()) {}  // NOLINT

    T* Get() const {
        const ObjectRegistry* registry = ObjectRegistry::Current();
        if (_id == 0 || registry == nullptr) return nullptr;
        return static_cast<T*>(registry->Lookup(_slot, _id));
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // The id stays readable after death, for logs and keys.
    InstanceId Id() const { return _id; }
    std::uint32_t Slot() const { return _slot; }
    bool IsEmpty() const { return _id == 0; }
    void Reset() { *this = Ref{}; }

    // Checked downcast: empty when the object is dead or not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a._id == b._id; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
    std::uint32_t _slot = 0;
    InstanceId _id = 0;
};

}  // namespace Korvane::Platform

template <class T>
struct std::hash<Korvane::Platform::Ref<T>> {
    std::size_t operator()(const Korvane::Platform::Ref<T>& ref) const noexcept {
        return std::hash<Korvane::Platform::InstanceId>{}(ref.Id());
    }
};
