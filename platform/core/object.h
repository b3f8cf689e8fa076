// Identity and liveness of every engine object: scene objects, components, data assets and assets.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Platform {

// Negative, issued downward from -2 in steps of 2, never reused in the life of the process. Game code joins
// ids with other numbers into keys ("{id}{type}"); the minus sign keeps those keys collision-free.
using InstanceId = std::int32_t;

struct TypeInfo;  // the type registry's description of a registered class

// What an object is to the engine's lifecycle, fixed by the constructor of its base class, so destruction
// and activation branch on a field instead of probing with casts.
enum class ObjectKind : std::uint8_t { Other, SceneObject, Component, Behaviour, Transform };

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    InstanceId GetInstanceID() const { return _instanceId; }
    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // The registered type; null for classes content never names.
    const TypeInfo* Type() const { return _type; }
    void SetType(const TypeInfo* type) { _type = type; }

    // False once destruction took effect (end of frame, or at once for DestroyImmediate).
    bool IsAlive() const { return !_dead; }
    // True from the destroy request on; the object still answers until the end of the frame.
    bool IsDestroyRequested() const { return _destroyRequested; }

    // Deferred to the end of the frame; with a delay, to the first frame whose scaled time reaches it.
    static void Destroy(Object* object, float delaySeconds = 0);
    // Callbacks and handle death now; the memory goes at the end of the frame.
    static void DestroyImmediate(Object* object);

    std::uint32_t Slot() const { return _slot; }
    ObjectKind Kind() const { return _kind; }

protected:
    explicit Object(ObjectKind kind);

private:
    friend class ObjectRegistry;
    friend class Engine;

    InstanceId _instanceId;
    std::uint32_t _slot = 0;
    std::string _name;
    const TypeInfo* _type = nullptr;
    bool _dead = false;
    bool _destroyRequested = false;
    ObjectKind _kind = ObjectKind::Other;
};

// Slots of live objects, looked up by Ref<T>. A slot is reused after its object dies; the id stored with it
// is not, so a stale handle never reads a newer object.
class ObjectRegistry {
public:
    struct Slot {
        Object* object = nullptr;
        InstanceId id = 0;
    };

    ObjectRegistry();
    ~ObjectRegistry();

    // The registry of the current engine; Ref<T> reads it on every access.
    static ObjectRegistry*& Current() { return s_current; }

    Object* Lookup(std::uint32_t slot, InstanceId id) const {
        if (slot >= _slots.size()) return nullptr;
        const Slot& s = _slots[slot];
        return s.id == id ? s.object : nullptr;
    }

    void Add(Object& object);
    void Remove(Object& object);  // the object's handles die; it is not deleted here
    std::size_t LiveCount() const { return _liveCount; }
    // Live objects of one kind; a soak compares these between scene loads to catch leaks.
    std::size_t LiveCount(ObjectKind kind) const { return _liveByKind[static_cast<std::size_t>(kind)]; }

    // Objects the registry owns outright (data assets, scene objects and their components) are adopted
    // here and freed on Collect or at shutdown.
    void Adopt(std::unique_ptr<Object> owned);
    std::unique_ptr<Object> Release(Object& object);
    bool Owns(const Object& object) const;

    std::vector<Object*> AllLive() const;

private:
    static inline ObjectRegistry* s_current = nullptr;
    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _free;
    std::vector<std::unique_ptr<Object>> _owned;  // indexed by slot
    std::size_t _liveCount = 0;
    std::array<std::size_t, static_cast<std::size_t>(ObjectKind::Transform) + 1> _liveByKind{};  // by ObjectKind
};

InstanceId NextInstanceId();

}  // namespace Korvane::Platform
