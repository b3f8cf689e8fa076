// The network tests' fixture: an engine whose frames are stepped until the worker's answer arrived.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/engine_test.h"

namespace Korvane::Testing {

class NetTest : public EngineTest {
protected:
    // Steps frames with a short pause between them until the condition holds; false if it never did.
    // The bound only keeps a broken client from hanging the run.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 1500) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Waits (without frames) until the worker handed something to the main thread.
    static bool WaitForHandOver(const std::function<bool()>& done, int maxPolls = 1500) {
        for (int poll = 0; poll < maxPolls && !done(); ++poll)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }
};

}  // namespace Korvane::Testing
