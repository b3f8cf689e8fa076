/*
 * Binds an object to a timeline track found by name, and registers the assign, attach and timeline
 * components. The by-reference timeline component loads a VariableObject, takes the object it
 * holds at that moment and passes it to the same binding function the direct component uses. A
 * missing director, timeline, variable or track ends the work quietly, without a log message.
 */
#include "toolkit/data_assets/variable_components.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

bool BindToNamedTrack(Platform::PlayableDirector* director, const std::string& trackName,
                      Platform::Ref<Platform::Object> object) {
    if (director == nullptr) return false;
    Platform::TimelineAsset* timeline = director->Timeline();
    if (timeline == nullptr) return false;
    for (const Platform::TrackAsset& track : timeline->outputs) {
        if (track.name != trackName) continue;
        // Returning here leaves later tracks of the same name unbound. The object is not checked,
        // so an absent one is passed to the director too.
        director->SetGenericBinding(track, object);
        return true;
    }
    return false;
}

void AttachObjectToTimelineByAssetReference::AttachObject() {
    // The asset reference names the shared variable, not the object itself. It is loaded on each
    // call, so a repeated call picks up whatever the variable holds by then.
    const Platform::Ref<VariableObject> variable = Platform::Assets::LoadAssetBlocking<VariableObject>(_objectToAttach);
    if (!variable) return;
    BindToNamedTrack(_playableDirector.Get(), _trackName, variable->Value());
}

KORVANE_REGISTER_COMPONENT(AssignCameraVariable, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AssignObjectVariable, Platform::Behaviour);
// This name is an alias of a SceneObjectAssign instantiation, not a class of its own, and the
// registered name is given as a string. Renaming the alias does not change that string.
KORVANE_REGISTER_COMPONENT_AS(AssignSceneObjectVariable, Platform::Behaviour, "AssignSceneObjectVariable");
KORVANE_REGISTER_COMPONENT(AssignAudioClipVariableByAssetReference, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AssignCameraVariableByAssetReference, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AssignObjectVariableByAssetReference, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT_AS(AssignSceneObjectVariableByAssetReference, Platform::Behaviour,
                              "AssignSceneObjectVariableByAssetReference");
KORVANE_REGISTER_COMPONENT(AttachComponentToObjectVariable, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachToCameraVariable, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachToSceneObjectVariable, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachComponentToObjectVariableByAssetReference, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachToAudioClipVariableByAssetReference, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachToCameraVariableByAssetReference, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachToSceneObjectVariableByAssetReference, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachObjectToTimeline, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(AttachObjectToTimelineByAssetReference, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
