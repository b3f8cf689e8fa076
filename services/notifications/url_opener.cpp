/*
 * Hands the address, unchanged, to the URL opener of whichever platform services are current at
 * the call.
 */
#include "services/notifications/url_opener.h"

#include "platform/services/services.h"

namespace Korvane::Scripts::Utils {

void URLOpener::OpenURL(const std::string& url) {
    Platform::Services::Current().UrlOpener().Open(url);
}

KORVANE_REGISTER_COMPONENT(URLOpener, Platform::Behaviour);

}  // namespace Korvane::Scripts::Utils
