// Position, rotation and scale in a hierarchy. World values are computed from the parents on demand.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

class Transform : public Component {
public:
    Transform() : Component(ObjectKind::Transform) {}
    Vector3 position() const;
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    Vector3 eulerAngles() const;  // degrees, each in [0, 360)
    void SetEulerAngles(Vector3 degrees);

    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 position);
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 scale);
    Vector3 lossyScale() const;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(Vector3 direction);

    Vector3 TransformPoint(Vector3 point) const;
    Vector3 InverseTransformPoint(Vector3 point) const;
    Vector3 TransformDirection(Vector3 direction) const;  // rotation only
    Vector3 InverseTransformDirection(Vector3 direction) const;
    Vector3 TransformVector(Vector3 vector) const;  // rotation and scale
    Vector3 InverseTransformVector(Vector3 vector) const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    void LookAt(Vector3 worldPoint, Vector3 worldUp = kVectorUp);
    void Translate(Vector3 translation, bool relativeToSelf = true);
    void Rotate(Vector3 eulerDegrees, bool relativeToSelf = true);

    Transform* parent() const { return _parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    bool IsChildOf(const Transform& other) const;  // true for itself too
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return _children; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view nameOrPath) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    // Bumped on every change to this transform or any parent; physics and renderers push on change.
    std::uint64_t Version() const;
    bool hasChanged = false;

private:
    friend class SceneObject;
    friend class Engine;
    void Touch();
    void Reattach(Transform* parent, int index);

    Vector3 _localPosition{0.f};
    Quaternion _localRotation = QuaternionIdentity();
    Vector3 _localScale{1.f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    std::uint64_t _version = 1;
};

}  // namespace Korvane::Platform
