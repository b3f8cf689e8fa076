/*
 * Keeps a list of characters in step with the colliders that enter and leave a volume, and with
 * deaths. Entering adds one entry per collider and leaving removes one, so a character with two
 * colliders is listed twice until one of them leaves. The first entry also subscribes to the
 * character's death, which clears all its entries at once.
 */
#include "characters/trigger_characters_container.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::Characters {

void TriggerCharactersContainer::Reflect(Platform::TypeBuilder<TriggerCharactersContainer>& type) {
    ReflectContainer(type);
}
KORVANE_REGISTER_COMPONENT(TriggerCharactersContainer, Platform::Behaviour);

// Compares by address; a watch whose character is gone yields null and matches nothing.
bool TriggerCharactersContainer::Watches(const MainCharacterController& character) const {
    return std::any_of(_deathWatches.begin(), _deathWatches.end(),
                       [&](const DeathWatch& watch) { return watch.character.Get() == &character; });
}

void TriggerCharactersContainer::OnOnTriggerEnter(Platform::Collider& other) {
    MainCharacterController* character = other.GetComponent<MainCharacterController>();
    if (character == nullptr) {
        // The base listed it already; a volume of characters keeps characters only.
        _colliders.pop_back();
        Platform::Debug::LogWarning(
            fmt::format("[TriggerCharactersContainer]: Ignored a collider without a character | container = "
                        "{0}, collider = {1}",
                        sceneObject().name(), other.sceneObject().name()));
        return;
    }
    _objects.emplace_back(character);
    // Drop watches of characters already gone, so the list holds only what may still die.
    std::erase_if(_deathWatches, [](const DeathWatch& watch) { return !watch.character; });
    // The watch outlives an exit, so a character that comes back is not subscribed twice and its
    // death is handled once.
    if (!Watches(*character)) {
        Platform::Connection c = character->OnDeath.Add(this, &TriggerCharactersContainer::OnCharacterDeath);
        _deathWatches.push_back(DeathWatch{Platform::Ref<MainCharacterController>(character),
                                           Platform::ScopedConnection(character->OnDeath, c)});
    }
}

void TriggerCharactersContainer::OnOnTriggerExit(Platform::Collider& other) {
    MainCharacterController* character = other.GetComponent<MainCharacterController>();
    if (character == nullptr) return;
    auto it =
        std::find_if(_objects.begin(), _objects.end(),
                     [&](const Platform::Ref<MainCharacterController>& o) { return o.Get() == character; });
    // After a death the entries are already gone, so a late exit finds nothing and changes
    // nothing.
    if (it != _objects.end()) _objects.erase(it);
}

void TriggerCharactersContainer::OnCharacterDeath(MainCharacterController* character) {
    if (character == nullptr) return;
    std::erase_if(_objects,
                  [&](const Platform::Ref<MainCharacterController>& o) { return o.Get() == character; });
    std::erase_if(_colliders, [&](const Platform::Ref<Platform::Collider>& collider) {
        // A reference to a destroyed collider is tested first and stays listed, as it can no
        // longer be asked for its character.
        return collider && collider->GetComponent<MainCharacterController>() == character;
    });
}

}  // namespace Korvane::Scripts::Characters
