// The start-up sequence of the start scene: store update check, trusted clock and analytics start without
// being waited for; then, once the inventory manager and the asset container exist, the catalogues, the free
// items and the saved loadout and switches; then the end event.
#pragma once

#include <string>

#include "game_data/hero_info.h"
#include "game_data/player_info.h"
#include "game_data/weapon_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"
#include "platform/streams/disposable.h"

namespace Korvane::Scripts::Game {

class Initializer final : public Platform::Behaviour {
public:
    // The selection that a renamed hero was saved under; its owner gets the hero whose name contains kKickHero.
    static constexpr const char* kRenamedHeroName = "RudOzivIva";
    static constexpr const char* kKickHero = "Kick";
    static constexpr int kTutorialsSeenFromLevel = 8;

    static void Reflect(Platform::TypeBuilder<Initializer>& type);

    void SetDefaultItems();
    void LoadSaves();

    bool IsComplete() const { return _complete; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static bool DependenciesReady();
    void CompleteInitialization();
    void MigrateRenamedHero();

    Platform::SceneEvent<> _onInitializationEnd;
    Platform::Ref<DataAssets::HeroInfos> _heroInfos;
    Platform::Ref<DataAssets::WeaponInfos> _weaponInfos;
    Platform::Ref<DataAssets::PlayerInfo> _playerInfo;

    Platform::Disposable _waitForDependencies;
    bool _complete = false;
};

}  // namespace Korvane::Scripts::Game
