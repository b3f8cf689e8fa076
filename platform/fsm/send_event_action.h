// The runtime's one stock action: sends an event at enter, or once `delay` seconds of game time have passed,
// then finishes.
#pragma once

#include "platform/fsm/fsm_action.h"

namespace Korvane::Platform {

class SendEventAction final : public FsmAction {
public:
    static void Reflect(TypeBuilder<SendEventAction>& type);

    FsmEvent sendEvent;
    FsmFloat delay = 0.f;  // scaled seconds; 0 or less (or None) sends at enter

protected:
    void OnEnter() override;
    void OnUpdate() override;

private:
    float _elapsed = 0;
};

}  // namespace Korvane::Platform
