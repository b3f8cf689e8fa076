// Shop offers on a canvas over the game-data content: catalogues of three heroes and three weapons, a scripted
// advertising network, a fixed device clock, and the bus messages an offer raises, recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/services/ads_network.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_harness.h"
#include "platform/save/save_store.h"
#include "services/ads/ads_controller.h"
#include "services/probe/internet_checker.h"
#include "tests/game_data/game_data_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/wall_clock.h"
#include "ui/shop_item.h"

namespace Korvane::Testing {

// The order of calls is SetUp, Start, MakeOffer, Buy. Start creates the canvas that MakeOffer puts
// its cards on, and the canvas pointer is null before that.
class ShopTest : public GameDataTest {
protected:
    static constexpr std::int64_t kNow = 1714557600;  // 2024-05-01 10:00:00 UTC

    // Returns the same instant on every call, so frames can pass without changing any time
    // computed from the device clock.
    class FixedClock final : public Scripts::HelpfulScripts::Utils::IWallClock {
    public:
        Scripts::HelpfulScripts::Utils::UtcTime UtcNow() const override {
            return Scripts::HelpfulScripts::Utils::UtcTime{std::chrono::seconds(kNow)};
        }
    };

    // The pointers are views of components owned by the scene. The two counters are raised by
    // listeners that MakeOffer attaches.
    struct Offer {
        Scripts::UI::ShopItem* item = nullptr;
        std::string buttonPath;
        Platform::Text* price = nullptr;
        Platform::Text* availability = nullptr;
        Platform::SceneObject* priceBlock = nullptr;
        int successes = 0;
        int failures = 0;
    };

    void SetUp() override {
        GameDataTest::SetUp();
        Scripts::HelpfulScripts::Utils::WallClock::SetForTests(std::make_shared<FixedClock>());
        auto network = std::make_unique<Platform::FakeAdsNetwork>();
        // The raw pointer is taken before ownership moves to the services; tests use it to script
        // answers and count shows.
        ads = network.get();
        Platform::Services::Current().SetAdsNetwork(std::move(network));
        Platform::Services::Current().SetReachability(
            std::make_unique<Platform::FixedReachability>(Platform::Reachability::NotReachable));
        using Scripts::HelpfulScripts::EventSystem::EventController;
        using Scripts::HelpfulScripts::EventSystem::EventMessage;
        using Scripts::HelpfulScripts::EventSystem::PopupArgs;
        using PopupNames = Scripts::HelpfulScripts::DataAssets::PopupNames;
        // Records the popup name followed by its integer arguments, as in "ShopPopup 3". Arguments
        // of other types are left out of the text.
        EventController::AddListener(EventMessage::ShowPopupByEnum,
                                     std::function<void(PopupNames, PopupArgs)>([this](PopupNames name, PopupArgs args) {
                                         std::string text = Platform::ToString(name);
                                         for (const auto& arg : args)
                                             if (const auto* i = std::get_if<std::int32_t>(&arg))
                                                 text += " " + std::to_string(*i);
                                         shownPopups.push_back(text);
                                     }));
        // Here the popup name is dropped and only string arguments are kept, each closed by a
        // semicolon, so "NewHeroOpened" and a hero name become "NewHeroOpened;name;".
        EventController::AddListener(EventMessage::SetPopupInQueueByEnum,
                                     std::function<void(PopupNames, PopupArgs)>([this](PopupNames, PopupArgs args) {
                                         std::string text;
                                         for (const auto& arg : args)
                                             if (const auto* s = std::get_if<std::string>(&arg)) text += *s + ";";
                                         queuedPopups.push_back(text);
                                     }));
    }

    Scripts::Game::AssetContainer& Start(const nlohmann::json& weaponRows = nlohmann::json::array(),
                                         const nlohmann::json& heroRows = nlohmann::json::array()) {
        // The price tables must be on disk before the catalogues start. With the default arguments
        // both are empty, and an offer's price comes from the test itself.
        WriteTable("WeaponPrices", weaponRows);
        WriteTable("HeroPrices", heroRows);
        auto& container = StartWithCatalogues(3, 3, 1);
        Platform::SceneObject::Create("InternetChecker")->AddComponent<Scripts::Utils::InternetChecker>();
        Platform::SceneObject::Create("AdsController")->AddComponent<Scripts::Utils::AdsController>();
        canvas = Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
        // One frame lets the services and the canvas start before any offer is placed.
        Step(1);
        return container;
    }

    // The parent must not be null. The cast below is valid because the object was just created
    // with a RectTransform, and the size gives clicks an area to hit.
    static Platform::SceneObject* Element(const std::string& name, Platform::SceneObject* parent) {
        Platform::SceneObject* o =
            Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), name, &parent->transform());
        static_cast<Platform::RectTransform&>(o->transform()).sizeDelta = {200, 100};
        return o;
    }

    // An offer card with a buy button, a price block with its text and an availability text; `configure`
    // sets the designer fields before the offer's first frame.
    Offer& MakeOffer(const std::string& name, const std::function<void(Scripts::UI::ShopItem&)>& configure) {
        Offer offer;
        Platform::SceneObject* card = Element(name, canvas);
        // Side by side, so no card covers another's button.
        static_cast<Platform::RectTransform&>(card->transform()).anchoredPosition = {
            -700.f + 250.f * static_cast<float>(offers.size()), 0.f};
        Platform::SceneObject* button = Element("BuyButton", card);
        button->AddComponent<Platform::Image>();
        auto* buy = button->AddComponent<Platform::Button>();
        offer.priceBlock = Element("Price", card);
        offer.price = Element("Amount", offer.priceBlock)->AddComponent<Platform::Text>();
        offer.availability = Element("Availability", card)->AddComponent<Platform::Text>();
        // The texts share the card with the button, so they are taken out of raycasts to keep them
        // from catching its clicks.
        offer.price->raycastTarget = false;
        offer.availability->raycastTarget = false;
        offer.item = card->AddComponent<Scripts::UI::ShopItem>();
        offer.item->_buyButton = buy;
        offer.item->_priceAmountText = offer.price;
        offer.item->_priceAmountSceneObject = offer.priceBlock;
        offer.item->_availabilityText = offer.availability;
        // Runs after the wiring above, so a test can also replace a wired field.
        configure(*offer.item);
        offer.buttonPath = "Canvas/" + name + "/BuyButton";
        // Each offer gets its own heap object, so the returned reference and the pointer held by
        // the listeners stay valid when the vector grows. The local copy dies with this call,
        // which is why the listeners capture kept.
        offers.push_back(std::make_unique<Offer>(offer));
        Offer* kept = offers.back().get();
        // Attached before the first frame, so an outcome raised while the offer starts would be
        // counted as well.
        offer.item->OnPurchaseSuccess.AddListener([kept] { ++kept->successes; });
        offer.item->OnPurchaseFail.AddListener([kept] { ++kept->failures; });
        Step(1);  // the offer starts
        return *kept;
    }

    // Presses the buy button and waits until no advertisement is pending.
    bool Buy(const Offer& offer) {
        // The result says whether the click landed, not whether anything was bought: an owned
        // offer still returns true. A currency offer waits for no ad, so the loop ends at once.
        const bool pressed = Platform::UiHarness::Click(offer.buttonPath);
        engine().RunUntil([&] { return !offer.item->IsWaitingForAd(); }, 60);
        return pressed;
    }

    // A missing key reads as -1, which lets tests tell "never saved" from a saved 0.
    static int Saved(const std::string& key) { return Platform::SaveStore::LoadInt(key, -1); }

    Platform::FakeAdsNetwork* ads = nullptr;
    Platform::SceneObject* canvas = nullptr;
    std::vector<std::unique_ptr<Offer>> offers;
    std::vector<std::string> shownPopups;
    std::vector<std::string> queuedPopups;
};

}  // namespace Korvane::Testing
