/*
 * Start raises the boss's name and launches one coroutine, which samples the current phase's
 * attribute each frame and turns it into bus messages. The phase index lives in the coroutine
 * alone. The coroutine is static and holds a Ref to its component, looking everything up again
 * after each wait.
 */
#include "world/boss_states_tracker.h"

#include <string>

#include "characters/attributes.h"
#include "platform/loc/string_tables.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::World {

using HelpfulScripts::DataAssets::AttributeNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void BossStatesTracker::Reflect(Platform::TypeBuilder<BossStatesTracker>& type) {
    type.Field("_attributes", &BossStatesTracker::_attributes)
        .Field("_bossName", &BossStatesTracker::_bossName)
        .Field("_localizedStates", &BossStatesTracker::_localizedStates);
}
KORVANE_REGISTER_COMPONENT(BossStatesTracker, Platform::Behaviour);
KORVANE_REGISTER_RECORD(BossStatesTracker::LocalizedState);

void BossStatesTracker::Start() {
    EventController::Raise<EventMessage::SetBossName>(Platform::Localization::GetString(_bossName));
    StartCoroutine(TrackStates(Platform::Ref<BossStatesTracker>(this)));
}

void BossStatesTracker::SendAttributeName(std::size_t phase) const {
    EventController::Raise<EventMessage::SetBossAttributeName>(
        Platform::Localization::GetString(_localizedStates[phase].LocalizedString()));
}

// Health has its own message; every other attribute name, None included, goes out as the shield
// message.
void BossStatesTracker::SendAttribute(std::size_t phase, float value, float max) const {
    if (_localizedStates[phase].AttributeName() == AttributeNames::Health)
        EventController::Raise<EventMessage::SetBossAttributeHealth>(value, max);
    else
        EventController::Raise<EventMessage::SetBossAttributeShield>(value, max);
}

Platform::Routine BossStatesTracker::TrackStates(Platform::Ref<BossStatesTracker> self) {
    // SendAttributeName indexes the list without a bounds check, so an empty list has to stop
    // here.
    if (self.Get()->_localizedStates.empty()) co_return;
    for (std::size_t phase = 0;;) {
        self.Get()->SendAttributeName(phase);
        for (;;) {
            BossStatesTracker* tracker = self.Get();
            Characters::Attributes* attributes = tracker->_attributes.Get();
            if (attributes == nullptr) co_return;
            const AttributeNames name = tracker->_localizedStates[phase].AttributeName();
            tracker->SendAttribute(phase, attributes->GetAttributeValue(name), attributes->GetAttributeMaxValue(name));
            co_await Platform::NextFrame{};
            // The tracker or its attributes may be gone after the wait, so pointers fetched before
            // it must not be reused.
            tracker = self.Get();
            if (tracker == nullptr) co_return;
            attributes = tracker->_attributes.Get();
            if (attributes == nullptr) co_return;
            const float value = attributes->GetAttributeValue(name);
            // The test comes only after a frame's wait, so a phase that starts at 0 still sends
            // its label and one sample.
            if (value > 0) continue;
            tracker->SendAttribute(phase, value, 0);
            break;
        }
        // With two phases the index runs 0, 1 and the routine ends at 2; a following phase sends
        // its label without another wait.
        if (++phase >= self.Get()->_localizedStates.size()) co_return;
    }
}

}  // namespace Korvane::Scripts::World
