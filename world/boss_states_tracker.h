// Feeds the boss HUD over the bus: the boss's name once, then phase by phase the label of the attribute being
// worn down and, every frame, its value and maximum. A phase ends when its attribute reaches 0 (a last message
// with maximum 0 empties that bar); after the last phase the tracker falls silent. It does not watch the
// boss's death or the level's end.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::Characters {
class Attributes;
}

namespace Korvane::Scripts::World {

class BossStatesTracker final : public Platform::Behaviour {
public:
    // One phase, in the order the phases are worn down.
    struct LocalizedState {
        HelpfulScripts::DataAssets::AttributeNames _attributeName = HelpfulScripts::DataAssets::AttributeNames::None;
        Platform::LocalizedString _localizedString;

        HelpfulScripts::DataAssets::AttributeNames AttributeName() const { return _attributeName; }
        const Platform::LocalizedString& LocalizedString() const { return _localizedString; }

        static void Reflect(Platform::TypeBuilder<LocalizedState>& type) {
            type.Field("_attributeName", &LocalizedState::_attributeName)
                .Field("_localizedString", &LocalizedState::_localizedString);
        }
    };

    static void Reflect(Platform::TypeBuilder<BossStatesTracker>& type);

    // Held weakly: the boss's body may be cleaned up while a tracker next to it lives on, and the tracking
    // stops once the set is gone.
    Platform::Ref<Characters::Attributes> _attributes;
    Platform::LocalizedString _bossName;
    std::vector<LocalizedState> _localizedStates;

protected:
    void Start() override;

private:
    static Platform::Routine TrackStates(Platform::Ref<BossStatesTracker> self);
    void SendAttributeName(std::size_t phase) const;
    void SendAttribute(std::size_t phase, float value, float max) const;
};

}  // namespace Korvane::Scripts::World
