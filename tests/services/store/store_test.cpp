#include <memory>
#include <vector>

#include "services/store/in_app_review.h"
#include "services/store/in_app_update.h"
#include "tests/platform/services/services_fixture.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Testing {
namespace {

using Scripts::Utils::InAppReview;
using Scripts::Utils::InAppUpdate;

class StoreTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        auto update = std::make_unique<Platform::LocalStoreUpdate>();
        auto review = std::make_unique<Platform::LocalStoreReview>();
        // Both raw pointers are read before the moves below, which leave the local unique pointers
        // null.
        store = update.get();
        reviews = review.get();
        Svc().SetStoreUpdate(std::move(update));
        Svc().SetStoreReview(std::move(review));
    }

    Platform::LocalStoreUpdate* store = nullptr;
    Platform::LocalStoreReview* reviews = nullptr;
    std::vector<int> codes;
};

struct UpdateCase {
    Platform::UpdateInfo info;
    int infoCode;
    int starts;    // updates the store was asked to start
    int failures;  // times control came back to the game
};

class ImmediateUpdateTest : public StoreTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(ImmediateUpdateTest, StartsOnlyWhenAnImmediateUpdateIsOnOfferAndReportsEveryReturn) {
    // The answer has to be in place before the check is made, since the check is what asks for it.
    store->SetInfo(GetParam().info, GetParam().infoCode);
    int failures = 0;
    // Start-up's use: on code 0, the immediate update with a failure report.
    InAppUpdate::CheckForUpdateAvailability([&](int code) {
        codes.push_back(code);
        // Started from inside the first callback, so one run of frames carries both the
        // information answer and the return from the update.
        if (code == 0) InAppUpdate::StartImmediateUpdate([&] { ++failures; });
    });
    Frames(6);
    EXPECT_THAT(codes, testing::ElementsAre(GetParam().infoCode));
    EXPECT_EQ(store->StartCount(), GetParam().starts);
    EXPECT_EQ(failures, GetParam().failures);
}

// With code 0 and an immediate update on offer, the store is asked once and control comes back
// once. No update, or one without the immediate kind, starts nothing and reports no failure. With
// code 7 the offer is the same as in the first case, but the callback does not go on to start it.
INSTANTIATE_TEST_SUITE_P(Infos, ImmediateUpdateTest,
                         testing::Values(UpdateCase{{true, true, false}, 0, 1, 1},
                                         UpdateCase{{false, false, false}, 0, 0, 0},
                                         UpdateCase{{true, false, true}, 0, 0, 0},
                                         UpdateCase{{true, true, false}, 7, 0, 0}),
                         CaseNames(
                             [](const UpdateCase& c) {
                                 return CaseName(c.info.updateAvailable ? "Available" : "NoUpdate",
                                                 c.info.immediateAllowed ? "Immediate" : "NotImmediate", "Code",
                                                 c.infoCode);
                             },
                             true));

TEST_F(StoreTest, AFailedReviewRequestLeavesTheLaunchUnprepared) {
    reviews->SetRequestCode(5);
    InAppReview::RequestReview([&](int code) { codes.push_back(code); });
    Frames(4);
    EXPECT_THAT(codes, testing::ElementsAre(5));
    // The flag is static and so not tied to one request object; a failed request must not leave it
    // set for a later launch.
    EXPECT_FALSE(InAppReview::IsReadyForLaunch);
}

struct LaunchCase {
    int launchCode;
};

class ReviewLaunchTest : public StoreTest, public testing::WithParamInterface<LaunchCase> {};

TEST_P(ReviewLaunchTest, ALaunchClearsTheReadinessWhateverItsResult) {
    reviews->SetLaunchCode(GetParam().launchCode);
    InAppReview::RequestReview([&](int code) { codes.push_back(code); });
    Frames(4);
    // An assertion that stops the test, because without a prepared review the launch below would
    // check a different path.
    ASSERT_TRUE(InAppReview::IsReadyForLaunch);
    InAppReview::LaunchReview([&](int code) { codes.push_back(code); });
    Frames(4);
    // The 0 comes from the request and the second code from the launch, so a failing launch is
    // passed on unchanged, for example as 0 then 9.
    EXPECT_THAT(codes, testing::ElementsAre(0, GetParam().launchCode));
    EXPECT_FALSE(InAppReview::IsReadyForLaunch);
    // The prepared prompt went with the launch: launching again is refused.
    InAppReview::LaunchReview([&](int code) { codes.push_back(code); });
    Frames(4);
    EXPECT_EQ(codes.back(), Platform::kStoreErrorInvalidRequest);
    // Still 1 after two launch calls: the refusal is answered before the store is reached.
    EXPECT_EQ(reviews->LaunchCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, ReviewLaunchTest, testing::Values(LaunchCase{0}, LaunchCase{9}),
                         CaseNames([](const LaunchCase& c) { return CaseName("Code", c.launchCode); }));

TEST_F(StoreTest, ALaunchWithoutARequestAnswersANonZeroCodeWithoutAskingTheStore) {
    InAppReview::LaunchReview([&](int code) { codes.push_back(code); });
    // Even the refusal is awaited over frames, so callers can treat it like an answer from the
    // store.
    Frames(4);
    EXPECT_THAT(codes, testing::ElementsAre(Platform::kStoreErrorInvalidRequest));
    EXPECT_EQ(reviews->ShownCount(), 0);
    EXPECT_EQ(reviews->LaunchCount(), 0);
}

}  // namespace
}  // namespace Korvane::Testing
