// The hand-over from other threads: work posted from anywhere runs on the main thread at the start of the
// next frame, in post order.
#pragma once

#include <functional>

namespace Korvane::Platform {

class MainThreadDispatcher {
public:
    static void Post(std::function<void()> work);  // any thread
    static void Drain();                           // main thread, once per frame
    static std::size_t PendingCount();
    static void Clear();
};

}  // namespace Korvane::Platform
