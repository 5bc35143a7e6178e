#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace dw {
class Text;
}

// Keeps the score of one match. Every kill adds its score value times the score multiplier; the
// kills made with a weapon other than the pistol are banked into that multiplier at the next
// weapon switch.
class ScoreManager : public dw::Component {
    DW_FIELDS_ACCESS(ScoreManager);

public:
    static dw::Handle<ScoreManager> Instance;

    // `enemyLocation` is the dead zombie's object; only its position is used, for the popup.
    void AddScore(int score, dw::SceneObject* enemyLocation);
    // `index` is the weapon slot now in hand; banks the weapon multiplier of the slot put down.
    void ChangeScoreMultiplier(int index);
    int GetCurrentScore() const { return currentScore; }
    int GetMultpilier() const { return scoreMultiplier; }

    void OnCreate() override;

private:
    void ShowScore();

    int currentWeaponMultiplier = 0;
    int scoreMultiplier = 1;
    int currentScore = 0;
    int weaponIndex = 0;
    dw::Handle<dw::Text> scoreText;
    dw::Handle<dw::Text> finalscore;
    dw::Handle<dw::Text> scoreMultiplierText;
    dw::Handle<dw::Text> weaponMultiplierText;
};
