// One asynchronous answer of a store service, awaited by a routine. Keep the awaitable in a named local:
// this compiler destroys a temporary awaitable with a non-trivial member twice when the frame is destroyed
// while suspended.
#pragma once

#include <memory>

#include "platform/routines/routine.h"

namespace Korvane::Scripts::Utils {

template <class Result>
struct StoreOperation {
    bool isDone = false;
    int errorCode = 0;
    Result result{};
};

template <class Result>
using StoreOperationPtr = std::shared_ptr<StoreOperation<Result>>;

template <class Result>
Platform::WaitUntil UntilDone(const StoreOperationPtr<Result>& operation) {
    return Platform::WaitUntil{[operation] { return operation->isDone; }};
}

}  // namespace Korvane::Scripts::Utils
