/*
 * Keeps an object's place in the hierarchy and converts between local and world space. Only local
 * position, rotation and scale are stored; world values are computed on demand by walking up the
 * parents, so moving a parent needs no update of its children. World setters convert their input
 * into the parent's space, store it and mark the change. Reparenting also keeps the child lists,
 * the scene's root list and each object's scene pointer in step, then has the engine refresh
 * activation.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"

namespace Korvane::Platform {

// Marks this transform alone. Descendants are not visited; they show a parent's change through
// Version, which adds up the whole chain.
void Transform::Touch() {
    ++_version;
    hasChanged = true;
}

std::uint64_t Transform::Version() const {
    // Versions only grow, so the sum grows whenever this transform or any parent changes.
    std::uint64_t sum = 0;
    for (const Transform* t = this; t != nullptr; t = t->_parent) sum += t->_version;
    return sum;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    // Read right to left: scale applies first, then rotation, then translation, and the parent's
    // matrix last of all. The chain is rebuilt on each call, so the cost grows with depth.
    Matrix4x4 local = glm::translate(Matrix4x4(1.f), _localPosition) * glm::mat4_cast(_localRotation) *
                      glm::scale(Matrix4x4(1.f), _localScale);
    return _parent != nullptr ? _parent->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    return _parent != nullptr ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 position) {
    // The stored value is relative to the parent. Under an unrotated, unscaled parent at (10, 0,
    // 0), world (12, 0, 0) is stored as (2, 0, 0).
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(position) : position;
    Touch();
}

Quaternion Transform::rotation() const {
    return _parent != nullptr ? _parent->rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(Quaternion rotation) {
    // The inverse undoes the parent's rotation, so that rotation() multiplies back to the
    // requested value. Normalizing keeps rounding errors from building up over repeated sets.
    _localRotation = glm::normalize(_parent != nullptr ? glm::inverse(_parent->rotation()) * rotation : rotation);
    Touch();
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::SetEulerAngles(Vector3 degrees) { SetRotation(Euler(degrees.x, degrees.y, degrees.z)); }

void Transform::SetLocalPosition(Vector3 position) {
    _localPosition = position;
    Touch();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    _localRotation = glm::normalize(rotation);
    Touch();
}

Vector3 Transform::localEulerAngles() const { return EulerAngles(_localRotation); }
void Transform::SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Euler(degrees.x, degrees.y, degrees.z)); }

void Transform::SetLocalScale(Vector3 scale) {
    _localScale = scale;
    Touch();
}

Vector3 Transform::lossyScale() const {
    // Scales multiply axis by axis and ignore rotation: parent 2 and local 3 give 6. Under a
    // rotated parent with uneven scale the result is only an approximation.
    return _parent != nullptr ? _parent->lossyScale() * _localScale : _localScale;
}

Vector3 Transform::forward() const { return rotation() * kVectorForward; }
Vector3 Transform::right() const { return rotation() * kVectorRight; }
Vector3 Transform::up() const { return rotation() * kVectorUp; }
void Transform::SetForward(Vector3 direction) { SetRotation(LookRotation(direction, kVectorUp)); }

Vector3 Transform::TransformPoint(Vector3 point) const {
    return Vector3(localToWorldMatrix() * Vector4(point, 1.f));
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    return Vector3(worldToLocalMatrix() * Vector4(point, 1.f));
}

Vector3 Transform::TransformDirection(Vector3 direction) const { return rotation() * direction; }
Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
    return glm::inverse(rotation()) * direction;
}
// A w of 0 drops the translation but keeps rotation and scale. TransformPoint uses 1 to keep all
// three, while TransformDirection applies rotation alone and so preserves length.
Vector3 Transform::TransformVector(Vector3 vector) const { return Vector3(localToWorldMatrix() * Vector4(vector, 0.f)); }
Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    return Vector3(worldToLocalMatrix() * Vector4(vector, 0.f));
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    const Vector3 direction = worldPoint - position();
    // The limit is on the squared length, so a target closer than about 0.00001 units leaves the
    // rotation as it was; so short a direction cannot be aimed along reliably.
    if (SqrMagnitude(direction) < 1e-10f) return;
    SetRotation(LookRotation(direction, worldUp));
}

void Transform::Translate(Vector3 translation, bool relativeToSelf) {
    SetPosition(position() + (relativeToSelf ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulerDegrees, bool relativeToSelf) {
    const Quaternion delta = Euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z);
    if (relativeToSelf) {
        // The side of the multiplication picks the axes: delta on the right turns about the
        // object's own axes, delta on the left about the world's.
        SetLocalRotation(_localRotation * delta);
    } else {
        SetRotation(delta * rotation());
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // IsChildOf counts the transform itself, so an attempt to become its own parent ends here too.
    if (parent != nullptr && parent->IsChildOf(*this)) return;  // a cycle would orphan the subtree
    // World values must be read before Reattach, because they are computed through the parent link
    // that it replaces.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    Reattach(parent, parent != nullptr ? parent->childCount() : -1);
    // Without this flag the local values stay untouched, so the object shifts to the same offset
    // under its new parent.
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = parent != nullptr ? parent->lossyScale() : kVectorOne;
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is practically zero, the world value is kept to avoid a division by zero.
        auto safeDiv = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        _localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
    }
    Touch();
}

// Changes the links only; local values and the version are left to the caller. The index matters
// only with a parent, where it is clamped to the child list; a new root goes to the end of the
// scene's roots.
void Transform::Reattach(Transform* parent, int index) {
    SceneObject& self = sceneObject();
    if (_parent != nullptr) {
        std::erase(_parent->_children, this);
    } else if (self._scene != nullptr) {
        std::erase(self._scene->_roots, &self);
    }
    _parent = parent;
    // A detached object stays in the scene it was in; an attached one takes its parent's.
    Scene* scene = parent != nullptr ? parent->sceneObject()._scene : self._scene;
    if (parent != nullptr) {
        parent->_children.insert(parent->_children.begin() + std::clamp(index, 0, parent->childCount()), this);
    } else if (scene != nullptr) {
        scene->_roots.push_back(&self);
    }
    // Descendants carry their own scene pointer, so the whole subtree is updated, not just the
    // moved object.
    self.ForEachInSubtree([&](SceneObject& o) { o._scene = scene; });
    // Moving under an inactive parent deactivates, under an active one may activate.
    Engine::Current().RefreshActivation(self);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent != nullptr) t = t->_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent)
        if (t == &other) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

// Each path part is matched against direct children only, and the first child with that name is
// followed without backtracking. For "Arm/Hand", "Arm" is matched first, four characters are
// removed, and "Hand" is then sought under it. An empty path gives null.
Transform* Transform::Find(std::string_view nameOrPath) const {
    const Transform* current = this;
    while (!nameOrPath.empty()) {
        const std::size_t slash = nameOrPath.find('/');
        const std::string_view part = nameOrPath.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children)
            if (child->sceneObject().name() == part) {
                next = child;
                break;
            }
        if (next == nullptr) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        nameOrPath.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = _parent != nullptr ? _parent->_children : std::vector<Transform*>{};
    // Roots have no parent list, so their position comes from the scene's root list; an object in
    // no scene reports 0.
    if (_parent == nullptr) {
        const Scene* scene = sceneObject().scene();
        if (scene == nullptr) return 0;
        const auto& roots = scene->roots();
        auto it = std::find(roots.begin(), roots.end(), &sceneObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (_parent == nullptr) {
        Scene* scene = sceneObject().scene();
        if (scene == nullptr) return;
        auto& roots = scene->_roots;
        std::erase(roots, &sceneObject());
        roots.insert(roots.begin() + std::clamp(index, 0, static_cast<int>(roots.size())), &sceneObject());
        return;
    }
    auto& siblings = _parent->_children;
    // Removal comes first, so the index refers to the list without this transform. In A, B, C,
    // moving A to 2 gives B, C, A, and a larger index is clamped to the same place.
    std::erase(siblings, this);
    siblings.insert(siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size())), this);
}

void Transform::SetAsLastSibling() {
    // The count still includes this transform, so it is one past the last valid place;
    // SetSiblingIndex clamps it after the removal.
    SetSiblingIndex(_parent != nullptr ? _parent->childCount() : sceneObject().scene()->rootCount());
}

void Transform::DetachChildren() {
    // The loop runs over a copy because SetParent erases each child from _children as it goes. The
    // children become scene roots and keep their world placement.
    for (Transform* child : std::vector<Transform*>(_children)) child->SetParent(nullptr, true);
}

}  // namespace Korvane::Platform
