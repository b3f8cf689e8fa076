/*
 * Passes the proxy's engine steps on to its parent, looking the target up anew on each call.
 */
#include "toolkit/utils/singleton_data_asset.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

IBehaviour* BehaviourProxy::Target() const { return dynamic_cast<IBehaviour*>(Parent.Get()); }

// Parent must be set before this runs, or BehaviourAwake is skipped; SingletonDataAsset::Instance
// therefore sets it while the holder is inactive.
void BehaviourProxy::Awake() {
    if (IBehaviour* target = Target()) target->BehaviourAwake();
}
void BehaviourProxy::Start() {
    if (IBehaviour* target = Target()) target->BehaviourStart();
}
void BehaviourProxy::Update() {
    if (IBehaviour* target = Target()) target->BehaviourUpdate();
}
void BehaviourProxy::FixedUpdate() {
    if (IBehaviour* target = Target()) target->BehaviourFixedUpdate();
}

KORVANE_REGISTER_COMPONENT(BehaviourProxy, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
