#include "world/dynamic_object.h"

#include <cmath>

#include "platform/assets/assets.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/save/save_store.h"

namespace Korvane::Scripts::World {

using namespace Platform;

KORVANE_REGISTER_COMPONENT(DynamicObject, Platform::Behaviour);

void DynamicObject::Awake() {
    // The lists' engine state must exist before the engine closes, so that the last destroys see it closing.
    (void)DynamicObjectsData::IsClosing();
}

void DynamicObject::Start() { FindPlayer(); }

void DynamicObject::FindPlayer() {
    if (const VariableSceneObject* player = Player.Get())
        if (SceneObject* object = player->Value().Get()) _playerTransform = Ref<Transform>(&object->transform());
}

void DynamicObject::Update() {
    if (_released) return;
    if (_framesPassed < _framesToPass) {
        ++_framesPassed;
        return;
    }
    // A player spawned after this prop, or a new player object, is picked up as soon as it is there.
    if (!_playerTransform) FindPlayer();
    const Vector3 position = transform().position();
    const Transform* player = _playerTransform.Get();
    const bool far = player != nullptr && Distance(position, player->position()) > kReleaseDistance;
    if (far || position.y <= kFallHeight) ReleaseOutOfRange();
}

void DynamicObject::ReleaseOutOfRange() {
    _released = true;
    if (_trackObject) {
        (void)SaveDynamicObjectState();
        DynamicObjectsData::RemoveFromExistingDynamicObjectList(Id());
    }
    // A prop placed in a scene is not the loader's to release; destroying it keeps the release to one.
    Ref<SceneObject> self(&sceneObject());
    if (!Assets::ReleaseInstance(self)) Object::Destroy(&sceneObject());
}

DynamicObjectDataToSave DynamicObject::Record() const {
    DynamicObjectDataToSave record;
    record.DynamicObjectReference = _dynamicObjectAssetReference;
    record.DynamicObjectPosition = transform().position();
    if (record.DynamicObjectPosition.y <= 0.f) record.DynamicObjectPosition.y += kRaise;
    record.DynamicObjectRotation = transform().rotation();
    return record;
}

bool DynamicObject::SaveDynamicObjectState() {
    if (const auto* stop = _stateToStopSpawning.WorldState.Get(); _useStateToStopSpawning && stop && stop->Completed())
        return false;
    const Vector3 position = transform().position();
    const auto sector = DynamicObjectsData::SectorOf(position);
    if (!sector || !std::isfinite(position.y)) {
        Debug::LogError("[DynamicObject]: Position has no sector, nothing saved | Object = " + sceneObject().name() +
                        " | AssetGUID = " + Id() + " | Position = (" + std::to_string(position.x) + ", " +
                        std::to_string(position.y) + ", " + std::to_string(position.z) + ")");
        return false;
    }
    return SaveStore::Save(Id(), Record(), DynamicObjectsData::SectorFilePath(*sector));
}

void DynamicObject::OnApplicationPause(bool paused) {
    if (paused && _trackObject && !_released) (void)SaveDynamicObjectState();
}

void DynamicObject::OnDestroy() {
    // A scene unload (a mission loaded over the map) would otherwise lose the prop: its id would stay in the
    // present list with no sector entry, so neither a spawner nor a restore would bring it back.
    if (_released || !_trackObject || DynamicObjectsData::IsClosing()) return;
    const Scene* scene = sceneObject().scene();
    if (scene == nullptr || !scene->isUnloading()) return;
    _released = true;
    (void)SaveDynamicObjectState();
    DynamicObjectsData::RemoveFromExistingDynamicObjectList(Id());
}

}  // namespace Korvane::Scripts::World
