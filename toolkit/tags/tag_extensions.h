// The tag registry and its lookups. Main thread only. The predicates run on every contact, cast and hit,
// so an object's Tags component is looked up once and then served from a cache keyed by instance id.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::HelpfulScripts::Tags {

// The scene objects under one tag, each once, in registration order; a newcomer after a removal may take
// the removed object's place. Iteration goes by index, so registrations made while a caller walks the set
// cannot invalidate the walk; destroyed objects read as null until their destruction step removes them.
class TaggedObjectSet {
public:
    bool Add(Platform::SceneObject& object);
    bool Remove(Platform::InstanceId id);
    bool Contains(Platform::InstanceId id) const { return _index.contains(id); }
    std::size_t Count() const { return _index.size(); }
    bool Empty() const { return _index.empty(); }
    Platform::SceneObject* First() const;

    class Iterator {
    public:
        Iterator(const TaggedObjectSet* set, std::size_t at) : _set(set), _at(at) { Skip(); }
        Platform::SceneObject* operator*() const { return _set->_slots[_at].Get(); }
        Iterator& operator++() {
            ++_at;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return _at != other._at; }

    private:
        void Skip() {
            while (_at < _set->_slots.size() && _set->_slots[_at].IsEmpty()) ++_at;
        }
        const TaggedObjectSet* _set;
        std::size_t _at;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, _slots.size()); }

private:
    std::vector<Platform::Ref<Platform::SceneObject>> _slots;  // empty handle = free slot
    std::vector<std::size_t> _free;                             // most recently freed first
    std::unordered_map<Platform::InstanceId, std::size_t> _index;
};

class TagExtensions final {
public:
    TagExtensions() = delete;

    // Find forms throw Platform::NullReferenceError: "Trying to find with none tag." for a missing tag or
    // an empty name, "No Game Objects found with tag <name>." for a missing or empty set.
    static Platform::SceneObject& FindWithTag(const Tag* tag);
    static Platform::SceneObject& FindWithTag(std::string_view tagName);
    static const TaggedObjectSet& FindAllWithTag(const Tag* tag);
    static const TaggedObjectSet& FindAllWithTag(std::string_view tagName);
    static bool TryFindWithTag(const Tag* tag, Platform::SceneObject*& objectWithTag);
    static bool TryFindWithTag(std::string_view tagName, Platform::SceneObject*& objectWithTag);
    static bool TryFindAllWithTag(const Tag* tag, const TaggedObjectSet*& objectsLookup);
    static bool TryFindAllWithTag(std::string_view tagName, const TaggedObjectSet*& objectsLookup);

    // Predicates: false for a missing object or one without a Tags component; they never throw.
    static bool HasTag(const Platform::SceneObject* object, const Tag* tag);
    static bool HasTag(const Platform::SceneObject* object, std::string_view tagName);
    static bool HasOnlyTag(const Platform::SceneObject* object, const Tag* tag);
    static bool HasOnlyTag(const Platform::SceneObject* object, std::string_view tagName);
    static bool HasAnyTag(const Platform::SceneObject* object, std::span<const Tag* const> tags);
    static bool HasAnyTag(const Platform::SceneObject* object, std::span<const std::string> tagNames);
    static bool HasAllTags(const Platform::SceneObject* object, std::span<const Tag* const> tags);
    static bool HasAllTags(const Platform::SceneObject* object, std::span<const std::string> tagNames);
    // Designer tag arrays hold handles; an empty slot is a tag no object carries.
    static bool HasAllTags(const Platform::SceneObject* object, std::span<const Platform::Ref<Tag>> tags);
    static bool HasAnyTag(const Platform::SceneObject* object, std::span<const Platform::Ref<Tag>> tags);
    // The same for a component, meaning its scene object.
    template <class Key>
    static bool HasTag(const Platform::Component* component, const Key& key) {
        return component != nullptr && HasTag(&component->sceneObject(), key);
    }
    template <class Key>
    static bool HasOnlyTag(const Platform::Component* component, const Key& key) {
        return component != nullptr && HasOnlyTag(&component->sceneObject(), key);
    }
    template <class List>
    static bool HasAnyTag(const Platform::Component* component, const List& list) {
        return component != nullptr && HasAnyTag(&component->sceneObject(), list);
    }
    template <class List>
    static bool HasAllTags(const Platform::Component* component, const List& list) {
        return component != nullptr && HasAllTags(&component->sceneObject(), list);
    }

    static bool TryGetTagComponent(const Platform::SceneObject* object, Tags*& component);
    static bool TryGetRootChildWithTag(const Platform::Transform* transform, const Tag* tag,
                                       Platform::Transform*& child);

    static void RegisterSceneObjectWithTag(Platform::SceneObject& object, const Tag& tag);
    static void UnregisterSceneObjectWithTag(Platform::SceneObject& object, const Tag& tag);
    // Drops a destroyed object's cached component, so a later lookup misses.
    static void ForgetCachedTags(Platform::InstanceId objectId);

    // Empties the component cache; the engine calls it before the first scene loads.
    static void Init();
};

}  // namespace Korvane::Scripts::HelpfulScripts::Tags
