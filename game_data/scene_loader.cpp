/*
 * Switches scenes behind a fading overlay and reports scene loads, pauses and resumes. Bus
 * messages reach LoadScene or ReloadScene, which pass a scene name to ShowSceneLoader; when its
 * fade-in ends, the scene is loaded or the failure is logged and the overlay hidden. _initialized,
 * set in Start by the loader that claims the instance, gates these requests, and _alreadyLoading
 * blocks new ones during the fade-in. _loaderTween holds the current show or hide, so that either
 * can stop the other.
 */
#include "game_data/scene_loader.h"

#include <fmt/format.h>

#include "game_data/startup_services.h"
#include "platform/core/single_instance.h"
#include "platform/log/debug.h"
#include "platform/time/time.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Game {

using Instances = Platform::SingleInstance<SceneLoader>;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void SceneLoader::Reflect(Platform::TypeBuilder<SceneLoader>& type) {
    type.Field("_tweenTime", &SceneLoader::_tweenTime)
        .Field("_canvas", &SceneLoader::_canvas)
        .Field("_canvasGroup", &SceneLoader::_canvasGroup)
        .Method("LoadScene", &SceneLoader::LoadScene)
        .Method("ReloadScene", &SceneLoader::ReloadScene)
        .Method("HideSceneLoader", &SceneLoader::HideSceneLoader);
}

SceneLoader* SceneLoader::Instance() { return Instances::Instance(); }

void SceneLoader::OnEnable() {
    // OnEnable runs again each time the component is re-enabled; without this check each handler
    // would be added twice.
    if (_initialized || _subscribed) return;
    _subscribed = true;
    // OnDestroy passes the same handlers and labels to Unsubscribe, so change them in both places.
    EventController::Subscribe<EventMessage::LoadScene>(this, &SceneLoader::LoadScene, "SceneLoader.LoadScene");
    EventController::Subscribe<EventMessage::ReloadScene>(this, &SceneLoader::ReloadScene, "SceneLoader.ReloadScene");
    EventController::Subscribe<EventMessage::HideSceneLoaderFader>(this, &SceneLoader::HideSceneLoader,
                                                                   "SceneLoader.HideSceneLoader");
    Platform::SceneManager::sceneLoaded().Add(this, &SceneLoader::OnSceneLoaded);
}

void SceneLoader::Start() {
    // A loader that fails to claim the instance keeps _initialized false. It stays subscribed, but
    // its handlers return at once, so one message does not start two loads.
    if (!Instances::Claim(*this, true)) return;
    _initialized = true;
}

void SceneLoader::OnDestroy() {
    // Comes before the subscription check so that the instance is given up whether or not this
    // loader ever subscribed.
    Instances::ReleaseIfSelf(*this);
    if (!_subscribed) return;
    // Never unsubscribed while alive; a destroyed loader must not stay reachable.
    EventController::Unsubscribe<EventMessage::LoadScene>(this, &SceneLoader::LoadScene, "SceneLoader.LoadScene");
    EventController::Unsubscribe<EventMessage::ReloadScene>(this, &SceneLoader::ReloadScene,
                                                            "SceneLoader.ReloadScene");
    EventController::Unsubscribe<EventMessage::HideSceneLoaderFader>(this, &SceneLoader::HideSceneLoader,
                                                                     "SceneLoader.HideSceneLoader");
    Platform::SceneManager::sceneLoaded().Remove(this, &SceneLoader::OnSceneLoaded);
}

void SceneLoader::LoadScene(std::string name) {
    if (!_initialized || _alreadyLoading) return;
    ShowSceneLoader(name, false);
}

void SceneLoader::ReloadScene() {
    if (!_initialized || _alreadyLoading) return;
    ShowSceneLoader(Platform::SceneManager::GetActiveScene().name(), false);
}

// Does not test _alreadyLoading itself: a direct call during a fade-in stops that fade and starts
// one for the new name. LoadScene and ReloadScene hold the check that drops such requests.
void SceneLoader::ShowSceneLoader(const std::string& sceneName, bool /*isReloading*/) {
    if (!_initialized) return;
    // Also stops a hide still in its opening wait, so its fade-out does not start over the new
    // fade-in.
    if (_loaderTween.IsActive() && _loaderTween.IsPlaying()) _loaderTween.Kill();
    if (Platform::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(true);
    _alreadyLoading = true;

    Platform::Ref<SceneLoader> self(this);
    Platform::Ref<Platform::CanvasGroup> group = _canvasGroup;
    auto onFadedIn = [self, sceneName] {
        if (!self) return;
        // Must be cleared before FailLoad, because HideSceneLoader returns while it is set and the
        // overlay would stay up over the old scene.
        self->_alreadyLoading = false;
        // A scene left paused or slowed would otherwise hand its time scale to the next one. The
        // step of 0.02 gives 50 physics steps per second of game time.
        Platform::Time::SetTimeScale(1);
        Platform::Time::SetFixedDeltaTime(kFixedDeltaTime);
        if (!Platform::SceneManager::SceneExists(sceneName)) {
            self->FailLoad(sceneName);
            return;
        }
        Platform::SceneManager::LoadScene(sceneName, Platform::LoadSceneMode::Single);
    };
    // With no group there is nothing to fade, so the load is issued within this same call.
    if (!group) {
        onFadedIn();
        return;
    }
    _loaderTween = Platform::Tw::Fade([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1,
                                      _tweenTime, Platform::Ref<Platform::Object>(group.Get()))
                       .SetUpdate(true)
                       .SetLink(Platform::Ref<Platform::Object>(this))
                       .OnComplete(onFadedIn);
}

void SceneLoader::HideSceneLoader() {
    if (!_initialized) return;
    // A hide during the fade-in belongs to the scene being left: killing the fade-in would leave the loader
    // locked with nothing loading, so it is dropped and the scene being loaded hides the overlay itself.
    if (_alreadyLoading) return;
    if (_loaderTween.IsActive() && _loaderTween.IsPlaying()) _loaderTween.Kill();
    Platform::Ref<Platform::CanvasGroup> group = _canvasGroup;
    Platform::Ref<Platform::Canvas> canvas = _canvas;
    // Copied, like the two references above, so the delayed callback does not need to reach back
    // into the loader.
    const float tweenTime = _tweenTime;
    Platform::Sequence sequence = Platform::Tw::Sequence();
    // With the default _tweenTime of 0.5, the overlay stays up for 1 second, fades for half a
    // second, and the canvas is disabled after about 1.5 seconds.
    sequence.AppendInterval(kHideDelaySeconds).AppendCallback([group, canvas, tweenTime] {
        if (!group) {
            if (canvas) canvas->SetEnabled(false);
            return;
        }
        Platform::Tw::Fade([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0, tweenTime,
                           Platform::Ref<Platform::Object>(group.Get()))
            .SetUpdate(true)
            .OnComplete([canvas] {
                if (canvas) canvas->SetEnabled(false);
            });
    });
    sequence.SetUpdate(true).SetLink(Platform::Ref<Platform::Object>(this));
    _loaderTween = sequence;
}

void SceneLoader::FailLoad(const std::string& sceneName) {
    Platform::Debug::LogError(fmt::format("[SceneLoader]: Failed to load scene | name = {0}", sceneName));
    HideSceneLoader();
}

bool SceneLoader::ReportsForTheGame() const {
    const SceneLoader* instance = Instances::Instance();
    return instance == nullptr ? isActiveAndEnabled() : instance == this;
}

void SceneLoader::OnSceneLoaded(Platform::Scene& scene, Platform::LoadSceneMode mode) {
    // Additive loads are not reported, as they do not replace the current scene.
    if (mode != Platform::LoadSceneMode::Single || !ReportsForTheGame()) return;
    const StartupServices& services = StartupServices::Current();
    if (!services.sendDesignEvent) return;
    Platform::AnalyticsFields sceneFields = Platform::AnalyticsFields::object();
    sceneFields["SceneName"] = scene.name();
    services.sendDesignEvent("SceneLoaded", std::move(sceneFields));
    // An empty value covers the case where no probe is set. A probe that answers false still has
    // its status sent, so the two cases stay apart in the data.
    const std::optional<bool> available =
        services.isInternetAvailable ? services.isInternetAvailable() : std::optional<bool>();
    if (!available) {
        Platform::Debug::LogError("[SceneLoader]: There is no connectivity probe, network status not sent");
        return;
    }
    Platform::AnalyticsFields networkFields = Platform::AnalyticsFields::object();
    networkFields["NetworkStatus"] = *available;
    services.sendDesignEvent("NetworkStatus", std::move(networkFields));
}

void SceneLoader::OnApplicationPause(bool paused) {
    // Keeps a duplicate loader from sending the same pause or resume a second time.
    if (!_initialized) return;
    const StartupServices& services = StartupServices::Current();
    if (services.sendDesignEvent)
        services.sendDesignEvent(paused ? "ApplicationPause" : "ApplicationResume", nullptr);
}

KORVANE_REGISTER_COMPONENT(SceneLoader, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
