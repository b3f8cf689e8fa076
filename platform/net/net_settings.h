// The network sections of project settings ("services.timeServer", "services.probeUrls"). Their typed form
// lives with the other project settings, read once when the settings load.
#pragma once

#include "platform/core/project_settings.h"
