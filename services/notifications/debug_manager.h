// The designer's debug switch and start values. With the switch on, progress in the save file is overwritten
// at every start (a debug feature: the switch is off unless content turns it on). A persistent single
// instance, claimed at creation.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Utils {

class DebugManager final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DebugManager>& type);

    static DebugManager* Instance();

    bool DebugMode() const { return _debugMode; }

    bool _debugMode = false;
    int _lastOpenedLevel = -1;  // missions to mark completed; negative leaves them untouched
    int _softCurrency = 0;
    int _hardCurrency = 0;
    int _playerLevel = 1;  // lower bound for the saved level
    int _playerExp = 0;    // lower bound for the saved experience

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetDebugValues() const;
};

}  // namespace Korvane::Scripts::Utils
