// The experience bar and the player level, redrawn from the save file whenever the bus asks.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace Korvane::Scripts::UI {

class ExperienceUIListener final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<ExperienceUIListener>& type);

    // Reads "PlayerLevel" and "ExpPoints". A saved level outside the PlayerLevels table is drawn as the
    // nearest level the table has; an empty table hides the bar.
    void UpdateExperiencePoints();
    // Accepted and ignored: the bar follows the save, which the gains reach before UpdateExperiencePoints.
    void AddExperiencePoints(int points);

    int CurrentLevel() const { return _currentLevel; }
    int ExpPoints() const { return _expPoints; }
    int CurrentLevelExpPoints() const { return _currentLevelExpPoints; }

    Platform::Ref<Platform::Text> _levelText;
    Platform::Ref<Platform::Text> _pointsText;
    Platform::Ref<Platform::Slider> _slider;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    int _currentLevel = 0;
    int _expPoints = 0;
    int _currentLevelExpPoints = 0;
};

}  // namespace Korvane::Scripts::UI
