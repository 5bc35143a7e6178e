#pragma once
// An arena in play with the waves stopped: the first arena started the way the headless runner
// starts it, the character invulnerable and the spawner switched off, so that a test places the
// zombies it needs itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "MatchStatics.h"
#include "ScratchPath.h"
#include "app/run/MatchRunner.h"
#include "match/GameManager.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemySpawner.h"

class ArenaInPlay : public ::testing::Test {
protected:
    void SetUp() override {
        matchstatics::ResetArenaStatics();
        RunOptions o;
        o.invulnerable = true;
        o.timeLimit = 1000;
        o.prefsPath = ScratchPath("arena-in-play-prefs.json").string();
        std::filesystem::remove(o.prefsPath);
        runner_ = std::make_unique<MatchRunner>(o);
        std::string error;
        ASSERT_TRUE(runner_->Start(error)) << error;
        if (EnemySpawner::Instance) EnemySpawner::Instance->object().SetActive(false);
        player_ = GameManager::Instance ? GameManager::Instance->Player.get() : nullptr;
        ASSERT_TRUE(player_);
    }
    void TearDown() override {
        runner_.reset();
        matchstatics::ResetArenaStatics();
        std::error_code ec;
        std::filesystem::remove(ScratchPath("arena-in-play-prefs.json"), ec);
    }
    // A zombie of the template `kind` ("zombies/Normal") at `at`, of `type`.
    dw::SceneObject* AddZombie(const char* kind, ZombieType type, dw::Vec3 at) {
        auto t = dw::Resources::LoadTemplate(kind);
        EXPECT_TRUE(t) << kind;
        if (!t) return nullptr;
        dw::SceneObject* z = runner_->engine().Clone(*t, at, dw::kIdentity);
        z->Get<EnemyHealth>()->SetType(type);
        return z;
    }

    std::unique_ptr<MatchRunner> runner_;
    PlayerHealth* player_ = nullptr;
};
