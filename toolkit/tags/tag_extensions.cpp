/*
 * Keeps a process-wide register of tagged scene objects and answers tag questions from two
 * sources. Tags::Awake enters its object into one set per tag asset and one per tag name,
 * OnDestroy takes it out again, and the Find functions read those sets. The Has predicates read
 * the object's live Tags list instead, through a cache of component handles. After SetTags the two
 * can therefore disagree: predicates follow the new list while lookups still reflect the tags
 * registered at creation.
 */
#include "toolkit/tags/tag_extensions.h"

#include <algorithm>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/errors.h"
#include "platform/core/transform.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::HelpfulScripts::Tags {

namespace {

// The first two maps hold the same registrations under different keys. Assets with different ids
// but equal names have separate sets by id and share one set by name.
struct Registry {
    // Sets live behind pointers so a reference handed out by FindAllWithTag stays valid as tags are added.
    std::unordered_map<Platform::InstanceId, std::unique_ptr<TaggedObjectSet>> allObjectsWithTag;
    // The transparent comparator std::less<> lets find take a string_view without building a
    // std::string for every lookup.
    std::map<std::string, std::unique_ptr<TaggedObjectSet>, std::less<>> allObjectsWithTag_Names;
    // Holds handles rather than pointers, so an entry whose component has been destroyed reads as
    // null and can be dropped.
    std::unordered_map<Platform::InstanceId, Platform::Ref<Tags>> cachedTags;

    // Destroys the sets themselves, so a reference obtained from FindAllWithTag must not be kept
    // across a reset.
    void Clear() {
        allObjectsWithTag.clear();
        allObjectsWithTag_Names.clear();
        cachedTags.clear();
    }
};

// A function-local static is built on first use, so callers need not care in which order the
// program's static objects are initialised.
Registry& Data() {
    static Registry registry;
    return registry;
}

// The initialiser exists for its side effect: it registers both hooks during static
// initialisation. The bool merely gives that code a variable to hang on.
[[maybe_unused]] const bool kHooks = [] {
    Platform::Engine::AddResetHook([] { Data().Clear(); });
    Platform::Engine::AddBeforeFirstSceneHook([] { TagExtensions::Init(); });
    return true;
}();

// Tells two cases apart: a null tag is a caller's mistake and throws, while a tag nobody has
// registered yields null. The Try lookups go through here too, so they also throw on a null tag.
const TaggedObjectSet* SetOf(const Tag* tag) {
    if (tag == nullptr) throw Platform::NullReferenceError("Trying to find with none tag.");
    const auto it = Data().allObjectsWithTag.find(tag->GetInstanceID());
    return it == Data().allObjectsWithTag.end() ? nullptr : it->second.get();
}

const TaggedObjectSet* SetOf(std::string_view name) {
    if (name.empty()) throw Platform::NullReferenceError("Trying to find with none tag.");
    const auto it = Data().allObjectsWithTag_Names.find(name);
    return it == Data().allObjectsWithTag_Names.end() ? nullptr : it->second.get();
}

[[noreturn]] void ThrowNoObjects(std::string_view name) {
    throw Platform::NullReferenceError("No Game Objects found with tag " + std::string(name) + ".");
}

// The key's type picks the SetOf overload; name is used for the error text alone. A missing set
// and a set without objects end in the same exception.
template <class Key>
Platform::SceneObject& FindFirst(const Key& key, std::string_view name) {
    const TaggedObjectSet* set = SetOf(key);
    Platform::SceneObject* first = set != nullptr ? set->First() : nullptr;
    if (first == nullptr) ThrowNoObjects(name);
    return *first;
}

template <class Key>
const TaggedObjectSet& FindAll(const Key& key, std::string_view name) {
    const TaggedObjectSet* set = SetOf(key);
    // Sets stay in the map after their last object leaves, so finding one is not enough and
    // emptiness has to be tested as well.
    if (set == nullptr || set->Empty()) ThrowNoObjects(name);
    return *set;
}

// Null means the object is null or has no Tags component, which differs from a component whose
// list is empty. HasAllTags depends on that difference.
const std::vector<Platform::Ref<Tag>>* TagsOf(const Platform::SceneObject* object) {
    Tags* component = nullptr;
    if (!TagExtensions::TryGetTagComponent(object, component)) return nullptr;
    return &component->GetTags();
}

bool Carries(const std::vector<Platform::Ref<Tag>>& list, const Tag* tag) {
    // Without this test a null tag would match any empty slot in the list, since such a slot's
    // Get() is null too.
    if (tag == nullptr) return false;
    return std::any_of(list.begin(), list.end(), [&](const Platform::Ref<Tag>& t) { return t.Get() == tag; });
}

bool Carries(const std::vector<Platform::Ref<Tag>>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const Platform::Ref<Tag>& t) {
        const Tag* tag = t.Get();
        // Compares names rather than identity, so two different assets with the same name both
        // match. Empty slots are skipped.
        return tag != nullptr && tag->name() == name;
    });
}

}  // namespace

// ---- the ordered set ----

bool TaggedObjectSet::Add(Platform::SceneObject& object) {
    // Each object has at most one slot. _index maps its id to that slot, so a repeated Add is
    // refused without scanning.
    if (_index.contains(object.GetInstanceID())) return false;
    std::size_t slot;
    if (!_free.empty()) {
        // The most recently freed slot is filled first, so order is not strictly that of
        // insertion: add A, B, C, remove B, add D, and the slots read A, D, C.
        slot = _free.back();
        _free.pop_back();
        _slots[slot] = Platform::Ref<Platform::SceneObject>(&object);
    } else {
        slot = _slots.size();
        _slots.emplace_back(&object);
    }
    _index.emplace(object.GetInstanceID(), slot);
    return true;
}

bool TaggedObjectSet::Remove(Platform::InstanceId id) {
    const auto it = _index.find(id);
    if (it == _index.end()) return false;
    // The slot is emptied instead of erased, because erasing would shift the later entries and
    // make the positions stored in _index wrong.
    _slots[it->second].Reset();
    _free.push_back(it->second);
    _index.erase(it);
    return true;
}

Platform::SceneObject* TaggedObjectSet::First() const {
    // Takes the lowest occupied slot, stepping over those Remove has emptied.
    for (const auto& slot : _slots)
        if (!slot.IsEmpty()) return slot.Get();
    return nullptr;
}

// ---- registration ----

void Tags::Awake() {
    _registeredTags.clear();
    for (const Platform::Ref<Tag>& tag : tags) {
        if (const Tag* t = tag.Get()) {
            TagExtensions::RegisterSceneObjectWithTag(sceneObject(), *t);
            // Records just the tags that were really registered, giving OnDestroy an exact list to
            // undo.
            _registeredTags.push_back(tag);
        } else {
            Platform::Debug::LogWarning("[Tags]: Empty tag slot skipped | object = " + sceneObject().name());
        }
    }
}

void Tags::OnDestroy() {
    // Walks the recorded list, not tags, which SetTags may have replaced since. A tag asset that
    // no longer exists is passed over.
    for (const Platform::Ref<Tag>& tag : _registeredTags)
        if (const Tag* t = tag.Get()) TagExtensions::UnregisterSceneObjectWithTag(sceneObject(), *t);
    _registeredTags.clear();
    // Drops the cached handle along with the component, so entries for destroyed objects do not
    // pile up.
    TagExtensions::ForgetCachedTags(sceneObject().GetInstanceID());
}

// Enters the object in both maps, creating either set on first use. Repeating a call is harmless
// because TaggedObjectSet::Add refuses an id it already holds.
void TagExtensions::RegisterSceneObjectWithTag(Platform::SceneObject& object, const Tag& tag) {
    Registry& data = Data();
    auto& byTag = data.allObjectsWithTag[tag.GetInstanceID()];
    // operator[] has just inserted a null pointer if the tag was new; it must be filled before the
    // Add below.
    if (!byTag) byTag = std::make_unique<TaggedObjectSet>();
    auto byName = data.allObjectsWithTag_Names.find(tag.name());
    if (byName == data.allObjectsWithTag_Names.end())
        byName = data.allObjectsWithTag_Names.emplace(tag.name(), std::make_unique<TaggedObjectSet>()).first;
    byTag->Add(object);
    byName->second->Add(object);
}

// Leaves an emptied set in place, so references handed out earlier stay valid and fill again when
// the tag is next registered.
void TagExtensions::UnregisterSceneObjectWithTag(Platform::SceneObject& object, const Tag& tag) {
    Registry& data = Data();
    if (auto it = data.allObjectsWithTag.find(tag.GetInstanceID()); it != data.allObjectsWithTag.end())
        it->second->Remove(object.GetInstanceID());
    if (auto it = data.allObjectsWithTag_Names.find(tag.name()); it != data.allObjectsWithTag_Names.end())
        it->second->Remove(object.GetInstanceID());
}

void TagExtensions::ForgetCachedTags(Platform::InstanceId objectId) { Data().cachedTags.erase(objectId); }

// Clears the component cache alone; the sets of registered objects are left as they are.
void TagExtensions::Init() { Data().cachedTags.clear(); }

// ---- lookups ----

Platform::SceneObject& TagExtensions::FindWithTag(const Tag* tag) {
    // A null tag has no name to read, so an empty one is passed; SetOf throws on the null tag
    // before that name could be used.
    return FindFirst(tag, tag != nullptr ? std::string_view(tag->name()) : std::string_view());
}
Platform::SceneObject& TagExtensions::FindWithTag(std::string_view tagName) { return FindFirst(tagName, tagName); }
const TaggedObjectSet& TagExtensions::FindAllWithTag(const Tag* tag) {
    return FindAll(tag, tag != nullptr ? std::string_view(tag->name()) : std::string_view());
}
const TaggedObjectSet& TagExtensions::FindAllWithTag(std::string_view tagName) { return FindAll(tagName, tagName); }

bool TagExtensions::TryFindWithTag(const Tag* tag, Platform::SceneObject*& objectWithTag) {
    // Reports an unknown tag or an emptied set as false, with objectWithTag set to null.
    const TaggedObjectSet* set = SetOf(tag);
    objectWithTag = set != nullptr ? set->First() : nullptr;
    return objectWithTag != nullptr;
}
bool TagExtensions::TryFindWithTag(std::string_view tagName, Platform::SceneObject*& objectWithTag) {
    const TaggedObjectSet* set = SetOf(tagName);
    objectWithTag = set != nullptr ? set->First() : nullptr;
    return objectWithTag != nullptr;
}
bool TagExtensions::TryFindAllWithTag(const Tag* tag, const TaggedObjectSet*& objectsLookup) {
    // The pointer can be non-null even when the result is false, namely for a set that has lost
    // all its objects, so callers should go by the return value.
    objectsLookup = SetOf(tag);
    return objectsLookup != nullptr && !objectsLookup->Empty();
}
bool TagExtensions::TryFindAllWithTag(std::string_view tagName, const TaggedObjectSet*& objectsLookup) {
    objectsLookup = SetOf(tagName);
    return objectsLookup != nullptr && !objectsLookup->Empty();
}

// ---- predicates ----

bool TagExtensions::TryGetTagComponent(const Platform::SceneObject* object, Tags*& component) {
    component = nullptr;
    if (object == nullptr) return false;
    Registry& data = Data();
    if (auto it = data.cachedTags.find(object->GetInstanceID()); it != data.cachedTags.end()) {
        if ((component = it->second.Get()) != nullptr) return true;
        // The stale entry has to go before the emplace below, which does not overwrite an existing
        // key and would leave the dead handle in place.
        data.cachedTags.erase(it);
    }
    component = object->GetComponent<Tags>();
    if (component == nullptr) return false;  // a miss is not kept: a Tags added later is found
    data.cachedTags.emplace(object->GetInstanceID(), Platform::Ref<Tags>(component));
    return true;
}

bool TagExtensions::HasTag(const Platform::SceneObject* object, const Tag* tag) {
    const auto* list = TagsOf(object);
    return list != nullptr && Carries(*list, tag);
}
bool TagExtensions::HasTag(const Platform::SceneObject* object, std::string_view tagName) {
    const auto* list = TagsOf(object);
    return list != nullptr && Carries(*list, tagName);
}
bool TagExtensions::HasOnlyTag(const Platform::SceneObject* object, const Tag* tag) {
    const auto* list = TagsOf(object);
    // Counts slots, not distinct tags: a list holding the tag twice, or the tag and an empty slot,
    // has size 2 and fails. The null test stops a single empty slot from matching a null tag.
    return list != nullptr && list->size() == 1 && tag != nullptr && list->front().Get() == tag;
}
bool TagExtensions::HasOnlyTag(const Platform::SceneObject* object, std::string_view tagName) {
    const auto* list = TagsOf(object);
    return list != nullptr && list->size() == 1 && Carries(*list, tagName);
}
// An empty span gives false, since there is nothing to match.
bool TagExtensions::HasAnyTag(const Platform::SceneObject* object, std::span<const Tag* const> tags) {
    const auto* list = TagsOf(object);
    return list != nullptr && std::any_of(tags.begin(), tags.end(), [&](const Tag* t) { return Carries(*list, t); });
}
bool TagExtensions::HasAnyTag(const Platform::SceneObject* object, std::span<const std::string> tagNames) {
    const auto* list = TagsOf(object);
    return list != nullptr &&
           std::any_of(tagNames.begin(), tagNames.end(), [&](const std::string& n) { return Carries(*list, n); });
}
// An empty span gives true for an object with a Tags component and false for one without. A null
// entry in the span makes the result false, because Carries rejects it.
bool TagExtensions::HasAllTags(const Platform::SceneObject* object, std::span<const Tag* const> tags) {
    const auto* list = TagsOf(object);
    return list != nullptr && std::all_of(tags.begin(), tags.end(), [&](const Tag* t) { return Carries(*list, t); });
}
bool TagExtensions::HasAllTags(const Platform::SceneObject* object, std::span<const std::string> tagNames) {
    const auto* list = TagsOf(object);
    return list != nullptr &&
           std::all_of(tagNames.begin(), tagNames.end(), [&](const std::string& n) { return Carries(*list, n); });
}

// Takes handles, the element type of Tags::GetTags(), so one object's tag list can be checked
// directly against another's. An empty handle counts as a tag that is not carried.
bool TagExtensions::HasAllTags(const Platform::SceneObject* object, std::span<const Platform::Ref<Tag>> tags) {
    const auto* list = TagsOf(object);
    return list != nullptr &&
           std::all_of(tags.begin(), tags.end(), [&](const Platform::Ref<Tag>& t) { return Carries(*list, t.Get()); });
}
bool TagExtensions::HasAnyTag(const Platform::SceneObject* object, std::span<const Platform::Ref<Tag>> tags) {
    const auto* list = TagsOf(object);
    return list != nullptr &&
           std::any_of(tags.begin(), tags.end(), [&](const Platform::Ref<Tag>& t) { return Carries(*list, t.Get()); });
}

bool TagExtensions::TryGetRootChildWithTag(const Platform::Transform* transform, const Tag* tag,
                                           Platform::Transform*& child) {
    child = nullptr;
    if (transform == nullptr) return false;
    // Looks at direct children, not deeper descendants, and returns the first match in child
    // order. With a null tag no child matches and the result is false.
    for (Platform::Transform* c : transform->children()) {
        if (HasTag(&c->sceneObject(), tag)) {
            child = c;
            return true;
        }
    }
    return false;
}

KORVANE_REGISTER_DATA_ASSET(Tag, Platform::DataAsset);
KORVANE_REGISTER_COMPONENT(Tags, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Tags
