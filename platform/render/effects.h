// Feedback and decal stand-ins: they record every call (what, where, how strong) so tests can assert on the
// effects a hit or a shot asked for.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

struct FeedbackCall {
    enum class Kind { Play, Stop };
    Kind kind = Kind::Play;
    Vector3 position{0.f};  // the player's own position for the plain Play
    float intensity = 1;
    bool forceRevert = false;
    bool atPosition = false;  // the positional form was used
};

// A bundle of camera shakes, flashes and sounds, played as one.
class FeedbackPlayer final : public Behaviour {
public:
    void PlayFeedbacks();
    void PlayFeedbacks(Vector3 position, float intensity = 1, bool forceRevert = false);
    void StopFeedbacks();
    const std::vector<FeedbackCall>& Calls() const { return _calls; }
    int playCount() const;

    static void Reflect(TypeBuilder<FeedbackPlayer>& type) {
        type.Method("PlayFeedbacks", static_cast<void (FeedbackPlayer::*)()>(&FeedbackPlayer::PlayFeedbacks))
            .Method("StopFeedbacks", &FeedbackPlayer::StopFeedbacks);
    }

private:
    std::vector<FeedbackCall> _calls;
};

struct DecalHit {
    Vector3 position{0.f};
    Quaternion rotation = QuaternionIdentity();
    int priority = 0;
    float pressure = 0;
    bool preview = false;
    int seed = 0;
};

// Paints hits (blood, scorch marks) onto surfaces; headless it keeps the list of hits.
class DecalPainter final : public Behaviour {
public:
    void HandleHit(Vector3 position, Quaternion rotation, int priority, float pressure, bool preview = false,
                   int seed = 0);
    const std::vector<DecalHit>& Hits() const { return _hits; }

    static void Reflect(TypeBuilder<DecalPainter>&) {}

private:
    std::vector<DecalHit> _hits;
};

}  // namespace Korvane::Platform
