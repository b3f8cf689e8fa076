// A designer state machine as content (`fsm/**.fsm.json`): typed variables, states with ordered actions and
// transitions by event name, transitions every state shares, and a start state. The file is checked when it
// loads; machines make their own actions from it.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/data_asset.h"
#include "platform/fsm/fsm_variable.h"

namespace Korvane::Platform {

class LoadContext;
struct TypeInfo;
template <class T>
class TypeBuilder;

struct FsmTransitionDef {
    std::string event;
    std::string to;
    int target = -1;  // index of the state `to` names; -1 when it names none (the transition is never taken)
};

struct FsmActionDef {
    const TypeInfo* type = nullptr;  // null when the file names an unknown action type (the action is skipped)
    nlohmann::json fields = nlohmann::json::object();
};

struct FsmStateDef {
    std::string name;
    std::vector<FsmActionDef> actions;
    std::vector<FsmTransitionDef> transitions;
};

class StateMachineAsset final : public DataAsset {
public:
    static void Reflect(TypeBuilder<StateMachineAsset>& type);

    // A machine from JSON that no content folder holds (benchmarks, tools); engine-owned like a loaded asset.
    // Problems are logged as "file: pointer: reason" with `file` as given.
    static StateMachineAsset& FromJson(const nlohmann::json& file, std::string_view fileName);

    const std::vector<FsmStateDef>& States() const { return _states; }
    const std::vector<FsmTransitionDef>& GlobalTransitions() const { return _globalTransitions; }
    // The initial value of every variable, in file order.
    const std::vector<std::unique_ptr<FsmVariableBase>>& Variables() const { return _variables; }
    const std::vector<std::string>& Events() const { return _events; }
    // Every event name the file's actions may send (their event fields), for the whole-content check of
    // transitions that nothing sends.
    const std::set<std::string, std::less<>>& SentEvents() const { return _sentEvents; }
    int StartIndex() const { return _start; }  // -1: no start state, the machine does not run
    int FindState(std::string_view name) const;
    const std::string& File() const { return _file; }

    // The content loader's entry: the whole file.
    void ReadFile(const nlohmann::json& file, LoadContext& context);

private:
    void ReadVariables(const nlohmann::json& list, LoadContext& context);
    void ReadStates(const nlohmann::json& list, LoadContext& context);
    void ReadTransitions(const nlohmann::json& list, std::vector<FsmTransitionDef>& out, LoadContext& context);
    void ReadActions(const nlohmann::json& states, LoadContext& context);
    void ResolveTargets(LoadContext& context);

    std::string _file;
    std::vector<std::unique_ptr<FsmVariableBase>> _variables;
    std::vector<std::string> _events;
    std::set<std::string, std::less<>> _sentEvents;
    std::vector<FsmTransitionDef> _globalTransitions;
    std::vector<FsmStateDef> _states;
    int _start = -1;
};

}  // namespace Korvane::Platform
