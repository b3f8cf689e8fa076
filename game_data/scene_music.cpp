/*
 * On its first frame this resets the music volume and then plays the configured track at the
 * track's default volume; without a sound manager or a track nothing plays, but the fader event
 * still depends on its flag alone.
 */
#include "game_data/scene_music.h"

#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/sound_manager.h"

namespace Korvane::Scripts::Game {

void SceneMusic::Start() {
    if (auto* sound = HelpfulScripts::Utils::SoundManager::Instance()) {
        sound->ResetMusicVolume();
        if (DataAssets::AudioElement* music = _music.Get()) sound->PlayMusic(music, music->DefaultVolume());
    }
    if (_hideSceneLoaderFader)
        HelpfulScripts::EventSystem::EventController::Raise<HelpfulScripts::EventSystem::EventMessage::HideSceneLoaderFader>();
}

KORVANE_REGISTER_COMPONENT(SceneMusic, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
