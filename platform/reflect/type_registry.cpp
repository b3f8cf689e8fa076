/*
 * Keeps a single table of type descriptions, reachable by C++ type and by content name, and
 * answers inheritance, field and method questions by walking the chain of bases. An entry is made
 * empty on first mention and named later; until then the lookups by name and by type, and the full
 * listing, pass over it. Create stamps each new object with its entry, and TypeOf falls back to
 * the C++ class for objects that carry none.
 */
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Platform {

namespace {

struct RegistryData {
    // Owns the entries. The unique_ptr keeps each TypeInfo at one address while the map rehashes,
    // so base pointers, the name index and the types held by objects stay valid.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    // The transparent comparison lets Find search with a string_view without building a string.
    std::map<std::string, TypeInfo*, std::less<>> byName;
    // Entries in order of first mention, named or not, which gives All a sequence that does not
    // depend on hashing.
    std::vector<TypeInfo*> order;
};

// Function-local: registrations run from static initialisers of any translation unit, in any order.
RegistryData& Data() {
    static RegistryData data;
    return data;
}

}  // namespace

const char* ArgKindName(ArgKind kind) {
    // Indexed by the enum's value, so the names must follow the order of ArgKind and a new kind
    // needs a name here.
    static constexpr const char* kNames[] = {"none",    "bool",    "int",   "float",  "string",
                                             "object",  "Vector2", "Vector3", "Color", "dynamic"};
    return kNames[static_cast<int>(kind)];
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        if (t == &other) return true;
    return false;
}

bool TypeInfo::IsA(std::string_view typeName) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        if (t->name == typeName) return true;
    return false;
}

const FieldDesc* TypeInfo::FindField(std::string_view fieldName) const {
    // The nearest class is searched first, so a derived field hides a base field of the same name;
    // ForEachField still visits both.
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        for (const FieldDesc& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

// An exact match anywhere in the chain beats a widened one. For a single Int argument, a Float
// overload in the derived class is only remembered, and an Int overload found later in a base is
// returned instead.
const MethodDesc* TypeInfo::FindMethod(std::string_view methodName, std::span<const ArgKind> args) const {
    const MethodDesc* widened = nullptr;
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        for (const MethodDesc& m : t->methods) {
            if (m.name != methodName || m.params.size() != args.size()) continue;
            // The sizes were compared above, so reading args from its beginning cannot run past
            // its end.
            if (std::equal(m.params.begin(), m.params.end(), args.begin())) return &m;
            bool fits = true;
            for (std::size_t i = 0; i < args.size(); ++i)
                fits = fits && (m.params[i] == args[i] || (args[i] == ArgKind::Int && m.params[i] == ArgKind::Float));
            // Keeps the first fit, so among widened matches the most derived class wins, then the
            // earliest registered.
            if (fits && widened == nullptr) widened = &m;
        }
    }
    return widened;
}

bool TypeInfo::HasMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        for (const MethodDesc& m : t->methods)
            if (m.name == methodName) return true;
    return false;
}

std::unique_ptr<Object> TypeInfo::Create() const {
    if (!create) return nullptr;
    std::unique_ptr<Object> object = create();
    object->SetType(this);
    // The kind check is what makes the static_cast below valid.
    if (object->Kind() == ObjectKind::Behaviour) {
        auto* behaviour = static_cast<Behaviour*>(object.get());
        behaviour->SetExecutionOrder(executionOrder);
        behaviour->SetPerFrameCalls(perFrameCalls);
    }
    return object;
}

void TypeInfo::ForEachField(const std::function<void(const FieldDesc&)>& visit) const {
    // Recursing before the loop puts the root's fields first and this class's last.
    if (base != nullptr) base->ForEachField(visit);
    for (const FieldDesc& f : fields) visit(f);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& byName = Data().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& byType = Data().byType;
    auto it = byType.find(type);
    // An entry that was mentioned but not yet named counts as unknown.
    return it == byType.end() || !it->second->IsRegistered() ? nullptr : it->second.get();
}

bool TypeRegistry::IsDerived(std::string_view derived, std::string_view base) {
    const TypeInfo* d = Find(derived);
    const TypeInfo* b = Find(base);
    // IsA starts at the type itself, so a registered class counts as derived from itself.
    return d != nullptr && b != nullptr && d->IsA(*b);
}

const TypeInfo* TypeRegistry::TypeOf(const Object& object) {
    if (object.Type() != nullptr) return object.Type();
    // typeid on a reference to a polymorphic object gives its dynamic class, not Object.
    if (const TypeInfo* exact = Find(typeid(object))) return exact;
    // Engine-made objects that content never created: the nearest built-in.
    if (dynamic_cast<const SceneObject*>(&object) != nullptr) return Find(typeid(SceneObject));
    if (dynamic_cast<const Transform*>(&object) != nullptr) return Find(typeid(Transform));
    if (dynamic_cast<const Behaviour*>(&object) != nullptr) return Find(typeid(Behaviour));
    // Tried after Transform and Behaviour so that the more specific answer wins.
    if (dynamic_cast<const Component*>(&object) != nullptr) return Find(typeid(Component));
    return Find(typeid(Object));
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (TypeInfo* t : Data().order)
        if (t->IsRegistered()) out.push_back(t);
    return out;
}

TypeInfo& TypeRegistry::Entry(std::type_index type) {
    auto& data = Data();
    auto& slot = data.byType[type];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->cppType = type;
        data.order.push_back(slot.get());
    }
    return *slot;
}

void TypeRegistry::Name(TypeInfo& info, std::string name) {
    auto& byName = Data().byName;
    // Naming the same entry again passes; on a clash with another entry the first owner keeps the
    // name and info is left unchanged.
    if (auto it = byName.find(name); it != byName.end() && it->second != &info) {
        Debug::LogError("[TypeRegistry]: two classes registered under one name | name = " + name);
        return;
    }
    // Drops the old key on a rename, or the former name would still find this entry.
    if (info.IsRegistered()) byName.erase(info.name);
    info.name = name;
    byName[std::move(name)] = &info;
}

}  // namespace Korvane::Platform
