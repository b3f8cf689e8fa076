// The procedural lean's inputs and weights, held for game code and tests; nothing is posed.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class LeaningAnimator final : public Behaviour {
public:
    float rootWeight = 1.f;
    float spineWeight = 1.f;
    float armsWeight = 1.f;
    bool isAccelerating = false;
    bool isGrounded = true;

    static void Reflect(TypeBuilder<LeaningAnimator>& type) {
        type.Field("rootWeight", &LeaningAnimator::rootWeight)
            .Field("spineWeight", &LeaningAnimator::spineWeight)
            .Field("armsWeight", &LeaningAnimator::armsWeight)
            .Field("isAccelerating", &LeaningAnimator::isAccelerating)
            .Field("isGrounded", &LeaningAnimator::isGrounded);
    }
};

}  // namespace Korvane::Platform
