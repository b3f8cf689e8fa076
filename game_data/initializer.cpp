#include "game_data/initializer.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "game_data/startup_services.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/inventory/inventory_manager.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "platform/streams/stream.h"
#include "toolkit/utils/internet_time.h"
#include "toolkit/utils/sound_manager.h"

namespace Korvane::Scripts::Game {

namespace {

using Platform::SaveStore;
using Utils::GameValues;
using Keys = Utils::GameValuesKeys;
using Utils::Helpers;

// The first live entry of a catalogue list whose name contains `part` (saves and migrations match by name
// part), or null.
template <class Ref, class Name>
auto FirstWithNamePart(const std::vector<Ref>& list, std::string_view part, Name name) -> decltype(list.front().Get()) {
    // The catalogue name has to contain the text, not the other way round: "Kick" finds
    // "KickMaster", but "KickMaster" does not find "Kick". When several names contain it the
    // earliest entry wins, so catalogue order matters. An empty text is contained in any name and
    // would return the first live entry.
    for (const Ref& entry : list)
        if (entry && std::string_view(name(*entry)).find(part) != std::string_view::npos) return entry.Get();
    return nullptr;
}
const std::string& HeroName(const DataAssets::HeroInfo& hero) { return hero.HeroName; }
const std::string& WeaponName(const DataAssets::WeaponInfo& weapon) { return weapon.WeaponName; }

}  // namespace

void Initializer::Reflect(Platform::TypeBuilder<Initializer>& type) {
    // The two steps are registered by name, so they can be run apart from CompleteInitialization;
    // that is why they check their references themselves.
    type.Field("_onInitializationEnd", &Initializer::_onInitializationEnd)
        .Method("SetDefaultItems", &Initializer::SetDefaultItems)
        .Method("LoadSaves", &Initializer::LoadSaves)
        .ExecutionOrder(-100);
}

void Initializer::Awake() {
    const StartupServices& services = StartupServices::Current();
    // Each service hook is optional and is tested before it is called, so start-up goes on without
    // it.
    if (Platform::Application::IsAndroid() && services.checkForUpdateAvailability) {
        services.checkForUpdateAvailability([](int errorCode) {
            // Fetched again because this callback may run well after Awake, when the hooks may
            // differ from those seen there.
            const StartupServices& current = StartupServices::Current();
            if (errorCode != 0 || !current.startImmediateUpdate) return;
            // The store's side starts the flow only when an immediate update is on offer.
            current.startImmediateUpdate([] {
                if (const auto& send = StartupServices::Current().sendErrorEvent) send("InAppUpdateStartError");
            });
        });
    }
    // Starts the clock that the daily-reward helpers read when they are called without a time.
    HelpfulScripts::Utils::InternetTime::InitializeTime();
    if (services.initializeAnalytics) {
        services.initializeAnalytics([] {
            if (const auto& setId = StartupServices::Current().setAnalyticsCustomId)
                setId(Platform::SystemInfo::deviceUniqueIdentifier(), "");
        });
    }

    // The callback holds a Ref and tests it instead of using a bare this, because it can fire many
    // updates later.
    Platform::Ref<Initializer> self(this);
    // Readiness is tested on each update, and First ends the stream at the first success, so one
    // Awake leads to at most one completion.
    _waitForDependencies = Platform::Streams::UpdateOf(Platform::Ref<Platform::Object>(this), Platform::StreamGate::Always)
                               .Where([](const Platform::Unit&) { return DependenciesReady(); })
                               .First()
                               .Subscribe([self](const Platform::Unit&) {
                                   if (Initializer* initializer = self.Get()) initializer->CompleteInitialization();
                               });
}

// Drops a wait that is still pending, so an object destroyed early does not complete start-up.
void Initializer::OnDestroy() { _waitForDependencies.Dispose(); }

bool Initializer::DependenciesReady() {
    return Platform::InventoryManager::Exists() && AssetContainer::Instance() != nullptr;
}

void Initializer::CompleteInitialization() {
    AssetContainer* container = AssetContainer::Instance();
    // Leaves _complete unset and the event unsent; the wait has ended by now, so there is no
    // second try.
    if (container == nullptr) return;
    _weaponInfos = Platform::Ref<DataAssets::WeaponInfos>(container->WeaponInfos());
    _heroInfos = Platform::Ref<DataAssets::HeroInfos>(container->HeroInfos());
    _playerInfo = Platform::Ref<DataAssets::PlayerInfo>(container->PlayerInfo());
    {
        // One write of the save file for everything start-up restores, instead of one per key.
        auto batch = SaveStore::BeginBatch();
        // Free items come first because LoadSaves counts the opened heroes and weapons when it
        // decides about the tutorials.
        SetDefaultItems();
        LoadSaves();
    }
    // Set before the event so that a listener that looks at the flag finds it true. The batch
    // scope above has closed by this point too.
    _complete = true;
    _onInitializationEnd.Invoke();
}

void Initializer::SetDefaultItems() {
    if (const DataAssets::HeroInfos* heroes = _heroInfos.Get())
        for (const auto& hero : heroes->HeroesInfos())
            if (hero && Helpers::IsFree(hero->CurrencyType, hero->PriceAmount)) Helpers::SaveOpenedHero(*hero);
    if (const DataAssets::WeaponInfos* weapons = _weaponInfos.Get())
        for (const auto& weapon : weapons->WeaponsInfos())
            if (weapon && Helpers::IsFree(weapon->CurrencyType, weapon->PriceAmount))
                Helpers::SaveOpenedWeapon(*weapon);
}

// Opens the first hero whose name contains kKickHero and leaves the selection to LoadSaves. The
// old purchase flag is not cleared here, so a later start may repeat this; writing the same true
// again changes nothing.
void Initializer::MigrateRenamedHero() {
    const DataAssets::HeroInfos* heroes = _heroInfos.Get();
    if (heroes == nullptr) return;
    if (const DataAssets::HeroInfo* hero = FirstWithNamePart(heroes->HeroesInfos(), kKickHero, HeroName)) {
        Helpers::SaveOpenedHero(*hero);
        return;
    }
    Platform::Debug::LogError(fmt::format(
        "[Initializer]: No hero to migrate the renamed hero to | renamed = {0} | expected name part = {1}",
        kRenamedHeroName, kKickHero));
}

void Initializer::LoadSaves() {
    DataAssets::PlayerInfo* player = _playerInfo.Get();
    const DataAssets::HeroInfos* heroes = _heroInfos.Get();
    const DataAssets::WeaponInfos* weapons = _weaponInfos.Get();
    if (player == nullptr || heroes == nullptr || weapons == nullptr) {
        Platform::Debug::LogError("[Initializer]: The catalogues are missing, saved progress not loaded");
        return;
    }

    // a, b: the selected hero, matched by name part.
    const auto& heroList = heroes->HeroesInfos();
    DataAssets::HeroInfo* firstHero = heroList.empty() ? nullptr : heroList.front().Get();
    if (firstHero == nullptr) {
        Platform::Debug::LogError("[Initializer]: The hero catalogue is empty");
    } else {
        const std::string selected =
            SaveStore::LoadString(Keys::Key(GameValues::SelectedHero), firstHero->HeroName);
        DataAssets::HeroInfo* match = FirstWithNamePart(heroList, selected, HeroName);
        // The purchase of the renamed hero is kept whether or not it was the selection.
        const bool ownedRenamed =
            SaveStore::LoadBool(Keys::Key(GameValues::IsHeroPurchased, std::string_view(kRenamedHeroName)), false);
        if (match != nullptr) {
            if (ownedRenamed) MigrateRenamedHero();
            player->SetPlayerHeroInfo(match);
        } else {
            if (selected == kRenamedHeroName || ownedRenamed) MigrateRenamedHero();
            player->SetPlayerHeroInfo(firstHero);
            // A failed write is logged by the store; the hero stays selected for this session either way.
            static_cast<void>(SaveStore::SaveString(Keys::Key(GameValues::SelectedHero), firstHero->HeroName));
        }
    }

    // c, d: the weapon slots; a saved name that matches nothing leaves its slot empty.
    const auto& weaponList = weapons->WeaponsInfos();
    if (weaponList.empty()) {
        Platform::Debug::LogError("[Initializer]: The weapon catalogue is empty");
    } else {
        player->SetWeaponInfo(0, weaponList.front().Get());
    }
    for (int slot = 0; slot < DataAssets::PlayerInfo::kMinimumSlots; ++slot) {
        const std::string saved = SaveStore::LoadString(Keys::Key(GameValues::SelectedWeapon, slot), "");
        if (saved.empty()) continue;
        player->SetWeaponInfo(slot, FirstWithNamePart(weaponList, saved, WeaponName));
    }

    // e: the two sound switches.
    const bool music = SaveStore::LoadBool(Keys::Key(GameValues::IsMusicEnabled), true);
    const bool sfx = SaveStore::LoadBool(Keys::Key(GameValues::IsSFXEnabled), true);
    // The engine's flags carry the switches to every other source, in every scene from here on.
    Platform::Audio::SetEffectsMuted(!sfx);
    Platform::Audio::SetGroupMute(Platform::AudioGroup::Music, !music);
    if (auto* sound = HelpfulScripts::Utils::SoundManager::Instance()) {
        sound->SwitchMusic(music);
        sound->SwitchSFX(sfx);
    } else {
        Platform::Debug::LogError("[Initializer]: There is no sound manager, sound switches not restored");
    }

    // f: a player past the first steps has seen both tutorials.
    const bool firstSteps = Helpers::GetListOfOpenedWeapons().size() <= 1 &&
                            Helpers::GetListOfOpenedHeroes().size() <= 1 &&
                            SaveStore::LoadInt(Keys::Key(GameValues::LastOpenedLevelID), 0) < kTutorialsSeenFromLevel;
    if (!firstSteps) {
        // A failed write is logged by the store; the tutorials then show once more on the next start.
        auto batch = SaveStore::BeginBatch();
        static_cast<void>(SaveStore::SaveBool(Keys::Key(GameValues::IsShopTutorialCompleted), true));
        static_cast<void>(SaveStore::SaveBool(Keys::Key(GameValues::IsWeaponChangeTutorialCompleted), true));
    }
}

KORVANE_REGISTER_COMPONENT(Initializer, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
