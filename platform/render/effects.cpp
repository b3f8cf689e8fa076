/*
 * Appends each play, stop and decal call to a list on its component, so the lists hold calls in
 * the order they were made. Light is registered here too, as its class is complete in its header.
 */
#include "platform/render/effects.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/render/light.h"

namespace Korvane::Platform {

void FeedbackPlayer::PlayFeedbacks() {
    // The last false tells this form from a positional call that happens to name the same place.
    _calls.push_back({FeedbackCall::Kind::Play, transform().position(), 1, false, false});
}

void FeedbackPlayer::PlayFeedbacks(Vector3 position, float intensity, bool forceRevert) {
    _calls.push_back({FeedbackCall::Kind::Play, position, intensity, forceRevert, true});
}

void FeedbackPlayer::StopFeedbacks() { _calls.push_back({FeedbackCall::Kind::Stop, transform().position(), 0, false, false}); }

int FeedbackPlayer::playCount() const {
    // Stops share the list, so its size will not do: Play, Stop, Play counts 2.
    return static_cast<int>(std::count_if(_calls.begin(), _calls.end(),
                                          [](const FeedbackCall& c) { return c.kind == FeedbackCall::Kind::Play; }));
}

void DecalPainter::HandleHit(Vector3 position, Quaternion rotation, int priority, float pressure, bool preview,
                             int seed) {
    _hits.push_back({position, rotation, priority, pressure, preview, seed});
}

KORVANE_REGISTER_COMPONENT(FeedbackPlayer, Behaviour);
KORVANE_REGISTER_COMPONENT(DecalPainter, Behaviour);
KORVANE_REGISTER_COMPONENT(Light, Behaviour);

}  // namespace Korvane::Platform
