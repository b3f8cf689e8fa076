// The persistent scene switcher: LoadScene and ReloadScene fade an overlay in, reset the time scale and the
// physics step, and load the scene in single mode; HideSceneLoaderFader fades the overlay out once the new
// scene is ready. It reports scene loads, pauses and resumes to analytics.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"

namespace Korvane::Scripts::Game {

class SceneLoader final : public Platform::Behaviour {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kHideDelaySeconds = 1;

    static void Reflect(Platform::TypeBuilder<SceneLoader>& type);

    static SceneLoader* Instance();

    void LoadScene(std::string name);
    void ReloadScene();
    void ShowSceneLoader(const std::string& sceneName, bool isReloading);
    void HideSceneLoader();

    // Idle, or fading in (LoadScene and ReloadScene are dropped until the load is issued).
    bool IsLoading() const { return _alreadyLoading; }

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void OnSceneLoaded(Platform::Scene& scene, Platform::LoadSceneMode mode);
    // A duplicate that never took the instance stays silent; before any loader took it, the first one reports.
    bool ReportsForTheGame() const;
    void FailLoad(const std::string& sceneName);

    float _tweenTime = 0.5f;
    Platform::Ref<Platform::Canvas> _canvas;
    Platform::Ref<Platform::CanvasGroup> _canvasGroup;
    Platform::Tween _loaderTween;
    bool _initialized = false;
    bool _alreadyLoading = false;

    bool _subscribed = false;
};

}  // namespace Korvane::Scripts::Game
