// The characters inside a trigger volume (the player's aim zone, the mass-throw area). A character leaves the
// list when it leaves the volume or dies inside it; a collider without a character is not listed.
#pragma once

#include <vector>

#include "characters/main_character_controller.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/triggers/trigger_colliders_container.h"

namespace Korvane::Scripts::Characters {

class TriggerCharactersContainer final
    : public HelpfulScripts::Triggers::TriggerCollidersContainer<MainCharacterController> {
public:
    static void Reflect(Platform::TypeBuilder<TriggerCharactersContainer>& type);

    // Drops every entry of the character and every listed collider of its object.
    void OnCharacterDeath(MainCharacterController* character);

protected:
    void OnOnTriggerEnter(Platform::Collider& other) override;
    void OnOnTriggerExit(Platform::Collider& other) override;

private:
    struct DeathWatch {
        Platform::Ref<MainCharacterController> character;
        Platform::ScopedConnection connection;
    };
    bool Watches(const MainCharacterController& character) const;

    // One death subscription per character, dropped with the container.
    std::vector<DeathWatch> _deathWatches;
};

}  // namespace Korvane::Scripts::Characters
