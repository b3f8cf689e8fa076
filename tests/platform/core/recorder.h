// A behaviour that writes every lifecycle call it gets into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace Korvane::Testing {

using Journal = std::vector<std::string>;

class Recorder : public Platform::Behaviour {
public:
    Journal* journal = nullptr;
    std::string label;
    std::function<void(Recorder&, const std::string&)> onCall;  // runs after the entry is written

    static Recorder* On(Platform::SceneObject& o, Journal& journal, std::string label) {
        // Fields first: on an active object the creation steps run inside AddComponent.
        auto r = std::make_unique<Recorder>();
        r->journal = &journal;
        r->label = std::move(label);
        return static_cast<Recorder*>(o.AddComponent(std::move(r)));
    }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const std::string& call) {
        if (journal != nullptr) journal->push_back(label + "." + call);
        if (onCall) onCall(*this, call);
    }
};

// The journal entries of one kind of call, in order.
inline Journal Only(const Journal& journal, const std::string& call) {
    Journal out;
    for (const auto& e : journal)
        if (e.size() > call.size() && e.compare(e.size() - call.size(), call.size(), call) == 0 &&
            e[e.size() - call.size() - 1] == '.')
            out.push_back(e);
    return out;
}

}  // namespace Korvane::Testing
