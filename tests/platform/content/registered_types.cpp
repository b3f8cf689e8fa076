/*
 * Registers Probe and SampleData, the types that test content names.
 */
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {

KORVANE_REGISTER_COMPONENT(Probe, Platform::Behaviour);
KORVANE_REGISTER_DATA_ASSET(SampleData, Platform::DataAsset);

}  // namespace Korvane::Testing
