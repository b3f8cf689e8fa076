// The settings screen: sound-effect, music and shooting-control switches, the player id and the version.
// Each switch is saved and takes effect at once; the effects and music switches also set the engine's mute
// flags, so sources made later, in this scene or the next, follow them.
#pragma once

#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class SettingsPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<SettingsPopup>& type);

    // Shows the on or off look of each switch from the save.
    void CheckStates();
    void OnSFXButtonClick();
    void OnMusicButtonClick();
    void OnShootingControlButtonClick();

    Platform::Ref<Platform::SceneObject> _sfxStateOn;
    Platform::Ref<Platform::SceneObject> _sfxStateOff;
    Platform::Ref<Platform::SceneObject> _musicStateOn;
    Platform::Ref<Platform::SceneObject> _musicStateOff;
    Platform::Ref<Platform::SceneObject> _shootingControlStateOn;
    Platform::Ref<Platform::SceneObject> _shootingControlStateOff;
    Platform::Ref<Platform::Button> _sfxButton;
    Platform::Ref<Platform::Button> _musicButton;
    Platform::Ref<Platform::Button> _shootingControlButton;
    Platform::Ref<Platform::Text> _userID;
    Platform::Ref<Platform::Text> _version;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void RemoveListeners();

    Platform::ListenerId _sfxListener = 0;
    Platform::ListenerId _musicListener = 0;
    Platform::ListenerId _shootingControlListener = 0;
};

}  // namespace Korvane::Scripts::UI
