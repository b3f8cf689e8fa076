// The coins that fly to a currency plate of the HUD when currency is granted.
#pragma once

namespace Korvane::Platform {
class ParticleSystem;
}

namespace Korvane::Scripts::UI {

// Aims the burst at the object registered under plateTag (its force field and collider) and plays it. A scene
// without the plate still gets its burst, untargeted: a grant never stops halfway for want of a plate.
void PlayCurrencyBurst(Platform::ParticleSystem* particles, const char* plateTag);

}  // namespace Korvane::Scripts::UI
