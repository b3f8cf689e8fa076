// The one way a stand-in answers: later, on the main thread, and only while both sides still exist. An answer
// inside the request call would reach a caller that has not stored its callback yet, and an answer after the
// engine (or the asking object) went away would run against state that is gone.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace Korvane::Platform {

class HandOver {
public:
    HandOver() = default;
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Runs `work` at the hand-over of a later frame: the next one, or `extraFrames` after it. Dropped when
    // this HandOver (its service) is destroyed first, or when a non-empty `requester` is dead by then.
    void Post(std::function<void()> work, Ref<Object> requester = {}, int extraFrames = 0) const;

    // Answers already posted are dropped from now on; later posts go through.
    void DropPending() { _alive = std::make_shared<int>(0); }

private:
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace Korvane::Platform
