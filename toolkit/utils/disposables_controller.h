// Cancellable subscriptions kept under a string tag: starting something under a tag again cancels what ran
// under it before. Main thread only.
#pragma once

#include <string>

#include "platform/streams/disposable.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class DisposablesController final {
public:
    DisposablesController() = delete;

    // Cancels the subscription held under the tag, keeps this one there, and hands it back to the caller's
    // view (the registry owns the handle; the returned reference is valid until the tag is reused).
    static Platform::Disposable& TagDisposable(Platform::Disposable subscription, const std::string& tag);
    static void DisposeByTag(const std::string& tag);
    static bool HasTag(const std::string& tag);
};

// A touch test no code uses: every touch starts off the interface.
struct TouchExtension final {
    TouchExtension() = delete;
    static bool IsTouchStartOverUI(int /*touchId*/) { return false; }
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
