/*
 * Gives each object an id and a registry slot on construction, and takes the slot back when the
 * object dies. A slot pairs the pointer with the id, which is what a handle is checked against.
 * Ownership is kept apart, in a second list with the same slot numbers, so an object can be dead
 * to its handles while its memory still exists. Destroy requests are passed on to the engine.
 */
#include "platform/core/object.h"

#include <atomic>

#include "platform/core/engine.h"
#include "platform/core/errors.h"

namespace Korvane::Platform {

InstanceId NextInstanceId() {
    // Issues -2, -4, -6 and so on; the atomic step keeps ids distinct across threads.
    static std::atomic<InstanceId> next{-2};
    return next.fetch_sub(2);
}

Object::Object() : Object(ObjectKind::Other) {}

Object::Object(ObjectKind kind) : _instanceId(NextInstanceId()), _kind(kind) {
    ObjectRegistry* registry = ObjectRegistry::Current();
    if (registry == nullptr) throw InvalidOperationError("[Engine]: an object was created with no engine running");
    registry->Add(*this);
}

Object::~Object() {
    // An object already removed has given up its slot, which may hold a newer object by now.
    if (!_dead) {
        if (ObjectRegistry* registry = ObjectRegistry::Current()) registry->Remove(*this);
    }
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (object == nullptr) return;
    Engine::Current().RequestDestroy(*object, delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    Engine::Current().DestroyNow(*object);
}

ObjectRegistry::ObjectRegistry() { _slots.reserve(1024); }

ObjectRegistry::~ObjectRegistry() = default;

void ObjectRegistry::Add(Object& object) {
    std::uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_slots.size());
        _slots.emplace_back();
        // Grows in step with _slots, so a slot number is a valid index into both lists; Adopt
        // relies on this.
        _owned.emplace_back();
    }
    _slots[slot] = Slot{&object, object.GetInstanceID()};
    object._slot = slot;
    ++_liveCount;
    ++_liveByKind[static_cast<std::size_t>(object._kind)];
}

void ObjectRegistry::Remove(Object& object) {
    // A second call must not free the slot twice or lower the counts again.
    if (object._dead) return;
    object._dead = true;
    const std::uint32_t slot = object._slot;
    if (slot < _slots.size() && _slots[slot].object == &object) {
        _slots[slot] = Slot{};
        _free.push_back(slot);
        --_liveCount;
        --_liveByKind[static_cast<std::size_t>(object._kind)];
    }
}

void ObjectRegistry::Adopt(std::unique_ptr<Object> owned) {
    const std::uint32_t slot = owned->_slot;
    _owned[slot] = std::move(owned);
}

// Remove leaves ownership alone, so a dead object's memory stays until it is released here, its
// slot's entry is replaced or the registry goes.
std::unique_ptr<Object> ObjectRegistry::Release(Object& object) {
    const std::uint32_t slot = object._slot;
    if (slot < _owned.size() && _owned[slot].get() == &object) return std::move(_owned[slot]);
    return nullptr;
}

bool ObjectRegistry::Owns(const Object& object) const {
    return object._slot < _owned.size() && _owned[object._slot].get() == &object;
}

// The list is in slot order, not creation order: after slot 1 of 0, 1, 2 is freed, the next object
// takes it and is listed second.
std::vector<Object*> ObjectRegistry::AllLive() const {
    std::vector<Object*> out;
    out.reserve(_liveCount);
    for (const Slot& s : _slots)
        if (s.object != nullptr) out.push_back(s.object);
    return out;
}

}  // namespace Korvane::Platform
