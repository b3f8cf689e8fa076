// The store's in-app update and review services. Each call answers once, on the main thread at a later
// frame, with the store's error code (0 = no error); an answer to a requester that died first is dropped.
//
// Stand-ins: LocalStoreUpdate (no update available; scriptable) and LocalStoreReview (the prompt is "shown":
// request and launch answer 0; scriptable).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/ref.h"
#include "platform/services/hand_over.h"

namespace Korvane::Platform {

// Error codes of the stand-ins; a real store has its own non-zero codes, callers only compare with 0.
inline constexpr int kStoreNoError = 0;
inline constexpr int kStoreErrorNotAvailable = -3;    // start asked while no update is on offer
inline constexpr int kStoreErrorInvalidRequest = -2;  // launch asked without a successful request

struct UpdateInfo {
    bool updateAvailable = false;
    bool immediateAllowed = false;
    bool flexibleAllowed = false;
};

class IStoreUpdate {
public:
    virtual ~IStoreUpdate() = default;
    virtual void GetUpdateInfo(std::function<void(int errorCode, const UpdateInfo&)> answer,
                               Ref<Object> requester = {}) = 0;
    // The answer is the moment control returns to the game (an update that ran would have ended it).
    virtual void StartUpdate(const UpdateInfo& info, bool immediate,
                             std::function<void(int errorCode)> answer, Ref<Object> requester = {}) = 0;
    virtual void CompleteUpdate(std::function<void(int errorCode)> answer, Ref<Object> requester = {}) = 0;
};

// The token of a prepared review prompt; valid only when the request answered 0.
struct ReviewInfo {
    std::uint64_t id = 0;
    bool IsValid() const { return id != 0; }
};

class IStoreReview {
public:
    virtual ~IStoreReview() = default;
    virtual void RequestReviewFlow(std::function<void(int errorCode, ReviewInfo)> answer,
                                   Ref<Object> requester = {}) = 0;
    virtual void LaunchReviewFlow(ReviewInfo info, std::function<void(int errorCode)> answer,
                                  Ref<Object> requester = {}) = 0;
};

class LocalStoreUpdate final : public IStoreUpdate {
public:
    void GetUpdateInfo(std::function<void(int, const UpdateInfo&)> answer,
                       Ref<Object> requester = {}) override;
    void StartUpdate(const UpdateInfo& info, bool immediate, std::function<void(int)> answer,
                     Ref<Object> requester = {}) override;
    void CompleteUpdate(std::function<void(int)> answer, Ref<Object> requester = {}) override;

    void SetInfo(UpdateInfo info, int errorCode = kStoreNoError) {
        _info = info;
        _infoCode = errorCode;
    }
    void SetStartCode(int errorCode) { _startCode = errorCode; }
    void SetCompleteCode(int errorCode) { _completeCode = errorCode; }
    int StartCount() const { return _starts; }

private:
    HandOver _handOver;
    UpdateInfo _info;
    int _infoCode = kStoreNoError;
    int _startCode = kStoreNoError;
    int _completeCode = kStoreNoError;
    int _starts = 0;
};

class LocalStoreReview final : public IStoreReview {
public:
    void RequestReviewFlow(std::function<void(int, ReviewInfo)> answer, Ref<Object> requester = {}) override;
    void LaunchReviewFlow(ReviewInfo info, std::function<void(int)> answer,
                          Ref<Object> requester = {}) override;

    void SetRequestCode(int errorCode) { _requestCode = errorCode; }
    void SetLaunchCode(int errorCode) { _launchCode = errorCode; }
    int ShownCount() const { return _shown; }
    int LaunchCount() const { return _launches; }  // every launch asked for, shown or refused

private:
    HandOver _handOver;
    int _requestCode = kStoreNoError;
    int _launchCode = kStoreNoError;
    std::uint64_t _nextInfo = 1;
    int _shown = 0;
    int _launches = 0;
};

}  // namespace Korvane::Platform
