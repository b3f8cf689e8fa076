// The engine's own types that content names, and the clone hooks that copy registered fields.
#include "platform/core/instantiate.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/builtin_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

namespace {


void ReflectSceneObject(TypeBuilder<SceneObject>& type) {
    type.Method("SetActive", &SceneObject::SetActive);
}

void ReflectBehaviour(TypeBuilder<Behaviour>& type) {
    type.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled).Method("SetEnabled", &Behaviour::SetEnabled);
}

// Both objects must be of the given registered type, because the field functions receive bare void
// pointers and cannot check. The pointers are made from Object references, so that is the address
// those functions start from.
void CopyFields(const TypeInfo& type, Object& dst, const Object& src) {
    type.ForEachField([&](const FieldDesc& f) { f.copy(static_cast<void*>(&dst), static_cast<const void*>(&src)); });
}

// Null when the source's type is unregistered, has no factory, or makes something that is not a
// Component; in the last case the unique_ptr still owns the object and destroys it. Ownership
// moves to the clone only after the cast succeeds. The name is copied separately from the
// registered fields.
std::unique_ptr<Component> CloneComponent(const Component& source) {
    const TypeInfo* type = TypeRegistry::TypeOf(source);
    if (type == nullptr || !type->create) return nullptr;
    std::unique_ptr<Object> made = type->Create();
    auto* component = dynamic_cast<Component*>(made.get());
    if (component == nullptr) return nullptr;
    made.release();
    std::unique_ptr<Component> clone(component);
    CopyFields(*type, *clone, source);
    clone->SetName(source.name());
    return clone;
}

// Only a registered subclass with a factory is created through reflection and gets its fields
// copied. A plain Transform, or a type that cannot be created, yields a default Transform whose
// pose is not copied here.
std::unique_ptr<Transform> CloneTransform(const Transform& source) {
    const TypeInfo* type = TypeRegistry::TypeOf(source);
    if (type != nullptr && type->create && type->cppType != std::type_index(typeid(Transform))) {
        std::unique_ptr<Object> made = type->Create();
        if (auto* transform = dynamic_cast<Transform*>(made.get())) {
            made.release();
            std::unique_ptr<Transform> clone(transform);
            CopyFields(*type, *clone, source);
            return clone;
        }
    }
    auto clone = std::make_unique<Transform>();
    if (const TypeInfo* plain = TypeRegistry::Find(typeid(Transform))) clone->SetType(plain);
    return clone;
}

void RemapClone(Component& clone, const CloneMap& map) {
    const TypeInfo* type = TypeRegistry::TypeOf(clone);
    if (type == nullptr) return;
    // Going through Object first gives the same address CopyFields passes; a void pointer taken
    // straight from Component could differ.
    type->ForEachField([&](const FieldDesc& f) { f.remap(static_cast<void*>(static_cast<Object*>(&clone)), map); });
}

}  // namespace

bool RegisterBuiltinTypes() {
    // A function-local static runs the lambda once, however many callers there are. Each base is
    // registered before the types that name it as their base.
    static const bool done = [] {
        Detail::RegisterType<Object, void>("Object", TypeKind::Object);
        Detail::RegisterType<Component, Object>("Component", TypeKind::Component);
        TypeInfo& behaviour = TypeRegistry::Entry(typeid(Behaviour));
        Detail::RegisterType<Behaviour, Component>("Behaviour", TypeKind::Component);
        TypeBuilder<Behaviour> behaviourBuilder(behaviour);
        ReflectBehaviour(behaviourBuilder);
        Detail::RegisterType<Transform, Component>("Transform", TypeKind::Component);
        TypeInfo& sceneObject = TypeRegistry::Entry(typeid(SceneObject));
        Detail::RegisterType<SceneObject, Object>("SceneObject", TypeKind::SceneObject);
        TypeBuilder<SceneObject> sceneObjectBuilder(sceneObject);
        ReflectSceneObject(sceneObjectBuilder);

        // These functions are local to this file, so the hooks are the way other code reaches
        // them.
        CloneHooks& hooks = CloneHooks::Current();
        hooks.cloneComponent = CloneComponent;
        hooks.cloneTransform = CloneTransform;
        hooks.remap = RemapClone;
        return true;
    }();
    return done;
}

namespace {
// Nothing reads the variable; its initialiser is there to run the registration.
[[maybe_unused]] const bool kBuiltinsRegistered = RegisterBuiltinTypes();
}

}  // namespace Korvane::Platform
