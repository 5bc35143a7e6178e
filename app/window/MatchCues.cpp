#include "app/window/MatchCues.h"

#include <algorithm>

#include "app/window/WindowRules.h"
#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "weapons/Throwable.h"
#include "zombies/EnemySpawner.h"

namespace {

const dw::Color kGold{1, 0.85f, 0.3f, 1};
const dw::Color kBlood{1, 0.25f, 0.18f, 1};
const dw::Color kGrey{0.9f, 0.9f, 0.9f, 1};

float Fade(double left) { return static_cast<float>(std::clamp(left / MatchCues::kFade, 0.0, 1.0)); }

bool HasGrenades() {
    const GameManager* manager = GameManager::Instance.get();
    const PlayerHealth* player = manager ? manager->Player.get() : nullptr;
    const PlayerAttack* attack = player ? player->object().Get<PlayerAttack>() : nullptr;
    const Throwable* grenade = attack ? attack->throwableInHand() : nullptr;
    return grenade && grenade->GetRemainingThrowables() > 0;
}

}  // namespace

void MatchCues::Frame(dw::Engine& engine, double seconds, bool throwPressed, const std::string& teach) {
    captions_.clear();
    GameManager* manager = GameManager::Instance.get();
    if (match_.get() != manager) {
        *this = MatchCues();
        match_ = manager;
    }
    if (!manager) return;
    const bool inPlay = MatchInPlay(engine) && !PauseMenu::GameIsPaused;
    if (inPlay) played_ += seconds;

    // A wave begins: the number, and for every fifth the frenzy that comes with it.
    const EnemySpawner* spawner = EnemySpawner::Instance.get();
    const int wave = spawner ? spawner->GetWave() : 0;
    if (wave > wave_ && inPlay) {
        frenzy_ = wave % 5 == 0;
        banner_ = "Wave " + std::to_string(wave);
        bannerLeft_ = kBannerSeconds;
    }
    wave_ = std::max(wave_, wave);
    if (inPlay && throwPressed && !HasGrenades()) cueLeft_ = kCueSeconds;
    if (!inPlay) return;  // paused, chosen or over: the screens say what matters
    bannerLeft_ = std::max(0.0, bannerLeft_ - seconds);
    cueLeft_ = std::max(0.0, cueLeft_ - seconds);

    if (bannerLeft_ > 0) {
        Caption title{banner_, 64, kGold, 0.62f};
        title.color.a = Fade(bannerLeft_);
        captions_.push_back(title);
        if (frenzy_) {
            Caption frenzy{"Frenzy - the special weapon is yours", 30, kBlood, 0.71f};
            frenzy.color.a = title.color.a;
            captions_.push_back(frenzy);
        }
    }
    if (cueLeft_ > 0) {
        Caption cue{"No grenades", 28, kGrey, 0.78f, true};
        cue.color.a = Fade(cueLeft_);
        captions_.push_back(cue);
    }
    const double teachLeft = kTeachSeconds - played_;
    if (!teach.empty() && teachLeft > 0) {
        Caption lesson{"Zombies close in from every side: keep moving and keep shooting\n" + teach, 22, kGrey,
                       0.9f, true};
        lesson.color.a = Fade(teachLeft);
        captions_.push_back(lesson);
    }
}
