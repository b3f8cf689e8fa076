/*
 * Walks the table in order at each enable and tests a row right before its event, so an event that
 * changes the world state can affect the rows after it.
 */
#include "world/spawners/producer.h"

#include <algorithm>

namespace Korvane::Scripts::World {

bool ProducerEventsTable::Holds() const {
    // all_of is true for an empty list, so the emptiness check is what keeps rows without
    // conditions silent.
    return !StateChecks.empty() &&
           std::all_of(StateChecks.begin(), StateChecks.end(),
                       [](const DataAssets::WorldStateCheck& check) { return check.Holds(); });
}

void ProducerEventsTable::Reflect(Platform::TypeBuilder<ProducerEventsTable>& type) {
    type.Field("Name", &ProducerEventsTable::Name)
        .Field("StateChecks", &ProducerEventsTable::StateChecks)
        .Field("Event", &ProducerEventsTable::Event);
}

void Producer::Reflect(Platform::TypeBuilder<Producer>& type) {
    type.Field("_eventsTable", &Producer::_eventsTable);
}

void Producer::OnEnable() {
    for (const EventsTable& row : _eventsTable)
        if (row.Holds()) row.Event.Invoke();
}

KORVANE_REGISTER_RECORD(ProducerEventsTable);
KORVANE_REGISTER_COMPONENT(Producer, Platform::Behaviour);

}  // namespace Korvane::Scripts::World
