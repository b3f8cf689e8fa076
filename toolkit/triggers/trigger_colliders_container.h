// What is inside a trigger volume, in order of entry: a base for containers that track one component type
// of the objects inside (the characters' container lives with the characters).
#pragma once

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/tags/tag.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::HelpfulScripts::Triggers {

// Keeps handles to the colliders that passed the layer and tag filters on entry: OnTriggerEnter
// appends, OnTriggerExit erases, and each then calls a hook for the derived class. The list of T
// is only read and pruned here, so filling it is the derived class's job. A destroyed entry keeps
// its place and its share of the count until a nearest search drops it, which shifts the indexes
// after it.
template <class T>
class TriggerCollidersContainer : public Platform::Behaviour {
public:
    template <class Derived>
    static void ReflectContainer(Platform::TypeBuilder<Derived>& type) {
        type.Field("_layerMask", &TriggerCollidersContainer::_layerMask)
            .Field("_tags", &TriggerCollidersContainer::_tags);
    }

    // Throws for a listed but destroyed collider as well as for a bad index, so an index below the
    // count can still throw.
    Platform::Collider& GetTriggerCollider(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= _colliders.size() || !_colliders[index])
            throw std::out_of_range("Collider index out of list bounds");
        return *_colliders[static_cast<std::size_t>(index)];
    }
    int GetTriggerCollidersCount() const { return static_cast<int>(_colliders.size()); }
    T& GetTriggerObject(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= _objects.size() || !_objects[index])
            throw std::out_of_range("Object index out of list bounds");
        return *_objects[static_cast<std::size_t>(index)];
    }
    int GetTriggerObjectsCount() const { return static_cast<int>(_objects.size()); }

    // Destroyed entries met on the way are dropped; the first of equal distances wins. Left unchanged when
    // nothing is listed.
    void GetNearestTriggerCollider(Platform::Vector3 point, Platform::Collider*& nearest) {
        // Writes the result only on success, so the caller's initial value serves as the fallback.
        if (Platform::Collider* found = Nearest(_colliders, point)) nearest = found;
    }
    // The return value tells a fresh result from the caller's old pointer, which stays in place
    // when no live object is listed.
    bool GetNearestTriggerObject(Platform::Vector3 point, T*& nearest) {
        T* found = Nearest(_objects, point);
        if (found) nearest = found;
        return found != nullptr;
    }

    Platform::LayerMask _layerMask;
    std::vector<Platform::Ref<Tags::Tag>> _tags;

protected:
    void OnTriggerEnter(Platform::Collider& other) override {
        const Platform::SceneObject& object = other.sceneObject();
        if (!_layerMask.Contains(object.layer())) return;
        // An empty tag list means no tag filter, so the layer alone decides; otherwise the object
        // needs both the layer and the tags.
        if (!_tags.empty() && !Tags::TagExtensions::HasAllTags(&object, _tags)) return;
        // Listed before the hook runs, so an override already finds the collider as the last
        // entry.
        _colliders.emplace_back(&other);
        OnOnTriggerEnter(other);
    }
    // Matches by identity and does not repeat the filters, so an object whose layer or tags
    // changed while inside is still taken out. A collider that was never listed raises no hook.
    void OnTriggerExit(Platform::Collider& other) override {
        for (auto it = _colliders.begin(); it != _colliders.end(); ++it)
            if (it->Get() == &other) {
                // The erase invalidates the iterator, so the loop must not continue after it.
                _colliders.erase(it);
                OnOnTriggerExit(other);
                return;
            }
    }
    virtual void OnOnTriggerEnter(Platform::Collider& /*other*/) {}
    virtual void OnOnTriggerExit(Platform::Collider& /*other*/) {}

    std::vector<Platform::Ref<Platform::Collider>> _colliders;
    std::vector<Platform::Ref<T>> _objects;

private:
    template <class E>
    static E* Nearest(std::vector<Platform::Ref<E>>& list, Platform::Vector3 point) {
        // With live entries at distances 5, 3 and 3, the second is returned, because the strict
        // comparison does not let the third replace it.
        E* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < list.size();) {
            E* entry = list[i].Get();
            if (!entry) {
                // The next entry slides into this index, so i must not advance here.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const float distance = Platform::Distance(point, entry->transform().position());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = entry;
            }
            ++i;
        }
        return best;
    }
};

}  // namespace Korvane::Scripts::HelpfulScripts::Triggers
