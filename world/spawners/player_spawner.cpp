/*
 * Both bus messages end in SpawnPlayerAtPoint: SpawnPlayer passes it the spawn point's pose,
 * RevivePlayer a pose searched for around _lastPlayerPosition. That step loads the hero, stores it
 * in _player and _playerController, gives it weapons and abilities, and starts the tracking that
 * keeps _lastPlayerPosition current for the next revive. GiveWeapons and GiveAbilities read the
 * stored members rather than fetching them, so they work only after the player info has been
 * fetched and the controller stored.
 */
#include "world/spawners/player_spawner.h"

#include <vector>

#include <fmt/format.h>

#include "characters/abilities/character_ability.h"
#include "characters/main_character_controller.h"
#include "game_data/asset_container.h"
#include "game_data/player_info.h"
#include "platform/assets/assets.h"
#include "platform/core/instantiate.h"
#include "platform/inventory/inventory.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/reflect/type_info.h"
#include "platform/streams/stream.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/utils/helpers_and_extensions.h"

namespace Korvane::Scripts::World {

using Characters::MainCharacterController;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using namespace Platform;

namespace {

// Hands an ability its owner and slot. Ability templates are kept inactive as prototypes, so the copy is
// switched on before it is given its owner.
void InitializeAbility(SceneObject& ability, MainCharacterController* owner, int slot) {
    ability.SetActive(true);
    // An ability object without the component is only logged: it stays on the hero, switched on,
    // but gets no owner or slot.
    if (auto* component = ability.GetComponent<Characters::Abilities::CharacterAbility>()) {
        component->InitializeAbility(owner, slot);
        return;
    }
    Debug::LogError(
        fmt::format("[PlayerSpawner]: The ability has no CharacterAbility to initialise | object = {0} | "
                    "slot = {1}",
                    ability.name(), slot));
}

}  // namespace

void PlayerSpawner::Reflect(TypeBuilder<PlayerSpawner>& type) {
    type.Field("_spawnPoint", &PlayerSpawner::_spawnPoint)
        .Field("_onPlayerSpawned", &PlayerSpawner::_onPlayerSpawned)
        .Method("SpawnPlayer", &PlayerSpawner::SpawnPlayer)
        .Method("RevivePlayer", &PlayerSpawner::RevivePlayer);
}

void PlayerSpawner::OnEnable() {
    EventController::Subscribe<EventMessage::SpawnPlayer>(this, &PlayerSpawner::SpawnPlayer);
    EventController::Subscribe<EventMessage::RevivePlayer>(this, &PlayerSpawner::RevivePlayer);
}

void PlayerSpawner::OnDisable() {
    EventController::Unsubscribe<EventMessage::SpawnPlayer>(this, &PlayerSpawner::SpawnPlayer);
    EventController::Unsubscribe<EventMessage::RevivePlayer>(this, &PlayerSpawner::RevivePlayer);
}

void PlayerSpawner::Start() {
    (void)FetchPlayerInfo();
}

// Looks the player info up once and keeps it. If the container was not there at Start, the next
// spawn tries again, which is why SpawnPlayerAtPoint calls this and does not rely on Start.
DataAssets::PlayerInfo* PlayerSpawner::FetchPlayerInfo() {
    if (!_playerInfo)
        if (Game::AssetContainer* container = Game::AssetContainer::Instance())
            _playerInfo = Ref<DataAssets::PlayerInfo>(container->PlayerInfo());
    return _playerInfo.Get();
}

// Without a spawn point the hero stands at the spawner's own position and rotation.
void PlayerSpawner::SpawnPlayer() {
    const Transform* point = _spawnPoint.Get();
    (void)SpawnPlayerAtPoint(point != nullptr ? point->position() : transform().position(),
                             point != nullptr ? point->rotation() : transform().rotation());
}

bool PlayerSpawner::SpawnPlayerAtPoint(Vector3 position, Quaternion rotation) {
    DataAssets::PlayerInfo* info = FetchPlayerInfo();
    DataAssets::HeroInfo* heroInfo = info != nullptr ? info->PlayerHeroInfo() : nullptr;
    if (heroInfo == nullptr) {
        Debug::LogError("[PlayerSpawner]: No hero is selected, nothing spawned");
        return false;
    }
    AssetHandle<SceneObject> handle = Assets::InstantiateAsync(heroInfo->AssetReferenceTemplate());
    // The load is waited for, so callers get a final answer: on true the new hero is already in
    // _player and _playerController, on false both still hold what they held before.
    handle.WaitForCompletion();
    SceneObject* hero = handle.Result().Get();
    auto* controller = hero != nullptr ? hero->GetComponent<MainCharacterController>() : nullptr;
    if (controller == nullptr) {
        Debug::LogError(fmt::format(
            "[PlayerSpawner]: Failed to spawn the hero | hero = {0} | asset = {1} | "
            "error = {2}",
            heroInfo->HeroName, heroInfo->AssetReferenceTemplate().guid, handle.OperationException()));
        // An object that loaded but has no controller cannot serve as the hero, so the instance is
        // released rather than left in the scene.
        if (hero != nullptr) Assets::ReleaseInstance(handle);
        return false;
    }
    hero->transform().SetPositionAndRotation(position, rotation);
    _player = Ref<SceneObject>(hero);
    // Must be set before GiveAbilities, which reads the owner from this member.
    _playerController = Ref<MainCharacterController>(controller);

    GiveWeapons(*hero);
    GiveAbilities(*hero);

    // Follows the newest hero only: the previous hero's subscription ends here.
    _positionTracking.Dispose();
    Ref<PlayerSpawner> self(this);
    Ref<MainCharacterController> tracked(controller);
    _positionTracking =
        Streams::UpdateOf(Ref<Object>(hero), StreamGate::Always).Subscribe([self, tracked](const Unit&) {
            PlayerSpawner* spawner = self.Get();
            MainCharacterController* character = tracked.Get();
            if (spawner == nullptr || character == nullptr) return;
            // Only standing on ground while alive counts, so a jump, a fall or death leaves the
            // last good position in place for the revive search.
            if (character->IsGrounded() && character->Health() > 0.f)
                spawner->_lastPlayerPosition = character->transform().position();
        });
    // Comes last, so listeners receive a hero that is already placed and equipped.
    _onPlayerSpawned.Invoke(controller);
    return true;
}

void PlayerSpawner::GiveWeapons(SceneObject& hero) {
    auto* inventory = hero.GetComponent<Inventory>();
    DataAssets::PlayerInfo* info = _playerInfo.Get();
    if (info == nullptr) return;
    for (int slot = 0; slot < info->GetInventorySize(); ++slot) {
        DataAssets::WeaponInfo* weapon = info->GetWeaponInfo(slot);
        // An empty slot is normal and passes silently. A missing inventory is therefore reported
        // only when there is a weapon to put into it, once per weapon, and the hero is still
        // spawned.
        if (weapon == nullptr) continue;
        ItemDefinition* definition = weapon->ItemDefinition();
        if (inventory == nullptr || definition == nullptr) {
            Debug::LogError(
                fmt::format("[PlayerSpawner]: The weapon cannot go into the hero's inventory | "
                            "weapon = {0} | slot = {1} | inventory = {2}",
                            weapon->WeaponName, slot, inventory != nullptr));
            continue;
        }
        inventory->MainItemCollection().AddItem(Ref<ItemDefinition>(definition), 1);
    }
}

void PlayerSpawner::GiveAbilities(SceneObject& hero) {
    MainCharacterController* controller = _playerController.Get();
    const DataAssets::PlayerInfo* info = _playerInfo.Get();
    if (info == nullptr || controller == nullptr) return;
    int slot = 0;
    for (const Ref<SceneObject>& original : info->GetMainAbilities()) {
        // The slot number moves on before the null check, so an empty entry keeps its place: with
        // {null, A} ability A gets slot 1, not 0.
        const int k = slot++;
        const SceneObject* source = original.Get();
        if (source == nullptr) continue;
        if (SceneObject* ability = Instantiate(*source, &hero.transform()))
            InitializeAbility(*ability, controller, k);
    }
    const DataAssets::HeroInfo* heroInfo = info->PlayerHeroInfo();
    // A hero without an ability of its own has no valid key here, which is not an error.
    if (heroInfo == nullptr || !heroInfo->AssetReferenceAbilityTemplate().RuntimeKeyIsValid()) return;
    AssetHandle<SceneObject> handle = Assets::InstantiateAsync(heroInfo->AssetReferenceAbilityTemplate(),
                                                               Ref<Transform>(&hero.transform()));
    handle.WaitForCompletion();
    if (SceneObject* ability = handle.Result().Get()) {
        // The slot is fixed and not counted on from the shared list, so the hero's own ability
        // lands in slot 2 even when that list is shorter.
        InitializeAbility(*ability, controller, 2);
    } else {
        Debug::LogError(
            fmt::format("[PlayerSpawner]: Failed to load the hero's ability | hero = {0} | asset = {1}",
                        heroInfo->HeroName, heroInfo->AssetReferenceAbilityTemplate().guid));
    }
}

// Tries random points within 3 units of the last grounded position, drops a ray through each, and
// keeps the tagged surfaces it meets. All 100 draws are made before choosing, so the result is the
// closest candidate, not the first one found.
void PlayerSpawner::FindRevivePose(Vector3& position, Quaternion& rotation) {
    std::vector<Vector3> candidates;
    const LayerMask ground = Physics::GetMask({"Static"});
    for (int draw = 0; draw < _maxSearchPositionRetryCount; ++draw) {
        const Vector3 p =
            _lastPlayerPosition + Random::insideUnitSphere() * static_cast<float>(_searchDistance);
        // The ray starts 100 above the drawn point and is 200 long, so it covers 100 above and 100
        // below it. A point at height 6 is probed from 106 down to -94.
        const Vector3 origin = p + Vector3(0.f, kProbeHeight, 0.f);
        // GetNearestHit receives the whole buffer without the count, so hits left from an earlier
        // draw could otherwise win.
        for (RaycastHit& hit : _hits) hit.Reset();
        const int count =
            Physics::RaycastNonAlloc(origin, Vector3(0.f, -1.f, 0.f), _hits, kProbeLength, ground);
        if (count <= 0) continue;
        // Nearest to the origin means the topmost of the hits. If that one is not tagged as
        // ground, such as a roof, the draw is rejected even when tagged ground lies beneath it.
        const RaycastHit nearest = HelpfulScripts::Utils::HelpersAndExtensions::GetNearestHit(_hits, origin);
        const Collider* collider = nearest.collider.Get();
        if (collider != nullptr &&
            HelpfulScripts::Tags::TagExtensions::HasTag(&collider->sceneObject(), kGroundTag))
            candidates.push_back(nearest.point);
    }
    Vector3 nearest{0.f};
    if (HelpfulScripts::Utils::HelpersAndExtensions::GetNearestPoint(candidates, _lastPlayerPosition,
                                                                     nearest)) {
        position = nearest;
        rotation = QuaternionIdentity();
        return;
    }
    // No candidate was found, so the hero returns to the exact spot where it last stood.
    position = _lastPlayerPosition;
    const Transform* point = _spawnPoint.Get();
    rotation = point != nullptr ? point->rotation() : QuaternionIdentity();
}

void PlayerSpawner::RevivePlayer() {
    // A revive is for a dead hero only: a second offer while the hero lives would make two live heroes.
    if (_player.IsEmpty()) {
        Debug::LogWarning("[PlayerSpawner]: RevivePlayer before any hero was spawned, ignored");
        return;
    }
    // A controller that no longer exists counts as dead here, so the revive goes ahead when the
    // old hero's object is already gone.
    if (const MainCharacterController* current = _playerController.Get();
        current != nullptr && !current->IsDead()) {
        Debug::LogWarning("[PlayerSpawner]: RevivePlayer while the hero lives, ignored");
        return;
    }
    Vector3 position{0.f};
    Quaternion rotation = QuaternionIdentity();
    FindRevivePose(position, rotation);
    if (!SpawnPlayerAtPoint(position, rotation)) return;
    // A true result means the controller was just stored, so it is used without a check. Listeners
    // of _onPlayerSpawned have already run by now and do not see the flag set.
    _playerController->IsInvincible = true;
    // The flicker gets the same duration as the invincibility, so the player can see when it runs
    // out.
    EventController::Raise<EventMessage::StartPlayerMeshFlickering>(_invincibilityTime);
    Ref<PlayerSpawner> self(this);
    Streams::Timer(_invincibilityTime, Clock::Scaled)
        .Subscribe([self](const std::int64_t&) {
            // The controller is looked up when the timer fires, so the flag is cleared on the hero
            // that is current then. Either reference may be gone by that time.
            if (PlayerSpawner* spawner = self.Get())
                if (MainCharacterController* controller = spawner->_playerController.Get())
                    controller->IsInvincible = false;
        })
        .AddTo(Ref<Object>(this));
}

KORVANE_REGISTER_COMPONENT(PlayerSpawner, Platform::Behaviour);

}  // namespace Korvane::Scripts::World
