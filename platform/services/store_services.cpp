/*
 * Answers store calls from scripted codes. Each method works out its result at the call, then
 * posts a lambda holding copies to _handOver, so a setter used before delivery changes only later
 * calls. An empty answer posts nothing.
 */
#include "platform/services/store_services.h"

namespace Korvane::Platform {

void LocalStoreUpdate::GetUpdateInfo(std::function<void(int, const UpdateInfo&)> answer,
                                     Ref<Object> requester) {
    if (!answer) return;
    _handOver.Post([answer = std::move(answer), code = _infoCode, info = _info] { answer(code, info); },
                   requester);
}

void LocalStoreUpdate::StartUpdate(const UpdateInfo& info, bool /*immediate*/,
                                   std::function<void(int)> answer, Ref<Object> requester) {
    // Counted before the offer is checked, so a refused start counts too.
    ++_starts;
    // Starting without an update on offer is the store's refusal, not a silent success.
    const int code = !info.updateAvailable ? kStoreErrorNotAvailable : _startCode;
    if (answer) _handOver.Post([answer = std::move(answer), code] { answer(code); }, requester);
}

void LocalStoreUpdate::CompleteUpdate(std::function<void(int)> answer, Ref<Object> requester) {
    if (answer)
        _handOver.Post([answer = std::move(answer), code = _completeCode] { answer(code); }, requester);
}

void LocalStoreReview::RequestReviewFlow(std::function<void(int, ReviewInfo)> answer, Ref<Object> requester) {
    const int code = _requestCode;
    // Successful requests get ids 1, 2, 3 and so on; a failed one gets 0, which IsValid rejects,
    // and uses up no id.
    const ReviewInfo info{code == kStoreNoError ? _nextInfo++ : 0};
    if (answer) _handOver.Post([answer = std::move(answer), code, info] { answer(code, info); }, requester);
}

void LocalStoreReview::LaunchReviewFlow(ReviewInfo info, std::function<void(int)> answer,
                                        Ref<Object> requester) {
    ++_launches;
    // An invalid token overrides the scripted launch code, so _launches rises but _shown does not.
    const int code = info.IsValid() ? _launchCode : kStoreErrorInvalidRequest;
    if (code == kStoreNoError) ++_shown;
    if (answer) _handOver.Post([answer = std::move(answer), code] { answer(code); }, requester);
}

}  // namespace Korvane::Platform
