#include "match/ScoreManager.h"

#include <climits>
#include <cstdint>
#include <string>

#include "match/FloatingEnemyController.h"
#include "match/NumberText.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

dw::Handle<ScoreManager> ScoreManager::Instance;

namespace {

// Scores are 32-bit; a sum past the range stays at the limit instead of wrapping.
int Saturate(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace

void ScoreManager::OnCreate() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        // A duplicate leaves the live manager's texts alone.
        engine().Destroy(this);
        return;
    }
    ShowScore();
    if (scoreMultiplierText) scoreMultiplierText->text = "x" + std::to_string(scoreMultiplier);
    if (weaponMultiplierText) weaponMultiplierText->text.clear();
}

void ScoreManager::ShowScore() {
    if (scoreText) scoreText->text = numbertext::N0(currentScore);
    if (finalscore) finalscore->text = "Final Score: " + numbertext::N0(currentScore);
}

void ScoreManager::AddScore(int score, dw::SceneObject* enemyLocation) {
    const int gained = Saturate(int64_t{score} * scoreMultiplier);
    currentScore = Saturate(int64_t{currentScore} + gained);
    FloatingEnemyController::CreateFloatingEnemyScore(engine(), numbertext::N0(gained), enemyLocation);
    // Counted whatever is held; kills with the pistol are simply never banked.
    currentWeaponMultiplier = Saturate(int64_t{currentWeaponMultiplier} + 1);
    ShowScore();
    if (weaponMultiplierText && weaponIndex != 0)
        weaponMultiplierText->text = "x" + std::to_string(currentWeaponMultiplier);
}

void ScoreManager::ChangeScoreMultiplier(int index) {
    // Banks the kills of the weapon being put down, unless it is the pistol.
    if (weaponIndex != 0) scoreMultiplier = Saturate(int64_t{scoreMultiplier} + currentWeaponMultiplier);
    weaponIndex = index;
    currentWeaponMultiplier = 0;
    if (scoreMultiplierText) scoreMultiplierText->text = "x" + std::to_string(scoreMultiplier);
    if (weaponMultiplierText) weaponMultiplierText->text.clear();
}

DW_REGISTER_COMPONENT(ScoreManager) {
    t.Field("scoreText", &ScoreManager::scoreText);
    t.Field("finalscore", &ScoreManager::finalscore);
    t.Field("scoreMultiplierText", &ScoreManager::scoreMultiplierText);
    t.Field("weaponMultiplierText", &ScoreManager::weaponMultiplierText);
}
