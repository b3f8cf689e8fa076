// Fires designer events when enabled, each row only while all of its world-state conditions hold. A row
// without conditions never fires. Stateless: every enable looks again.
#pragma once

#include <string>
#include <vector>

#include "game_data/world_state.h"
#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::World {

struct ProducerEventsTable {
    std::string Name;  // a label for designers
    std::vector<DataAssets::WorldStateCheck> StateChecks;
    Platform::SceneEvent<> Event;

    bool Holds() const;
    static void Reflect(Platform::TypeBuilder<ProducerEventsTable>& type);
};

class Producer final : public Platform::Behaviour {
public:
    using EventsTable = ProducerEventsTable;

    static void Reflect(Platform::TypeBuilder<Producer>& type);

    std::vector<EventsTable> _eventsTable;

protected:
    void OnEnable() override;
};

}  // namespace Korvane::Scripts::World
