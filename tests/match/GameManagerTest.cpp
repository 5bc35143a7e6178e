#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "match/GameManager.h"
#include "match/MatchFixture.h"
#include "match/ScoreManager.h"
#include "platform/content/SceneManager.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemySpawner.h"

namespace {

using matchtest::MatchFixture;

class GameManagerTest : public MatchFixture {
protected:
    GameManager* Manager() { return GameManager::Instance.get(); }
    dw::Text* Ammo() { return Find<dw::Text>("Canvas UI/Ammo"); }
    // Reads the object's own flag and ignores its parents, so a result screen can be checked apart
    // from the canvas that holds it.
    bool Active(std::string_view path) { return Obj(path)->activeSelf(); }
    // The animation event at the end of the death animation, as the animator sends it.
    void DeathAnimationEnds() {
        // Sent by name to each component on the player, so the test need not know which of them
        // handles it.
        for (const auto& c : Obj("Player")->components()) c->Invoke("DeathComplete");
    }
};

// An empty `stored` means that the key is absent, which differs from a stored 0.
struct StoredBest {
    std::optional<int> stored;
    const char* shown;
};

class OldHighScoreTest : public GameManagerTest, public ::testing::WithParamInterface<StoredBest> {};

TEST_P(OldHighScoreTest, FirstFrameFreezesTheArenaAndShowsTheStoredBestScore) {
    // Has to be set before the first frame, when the manager reads it.
    if (GetParam().stored) prefs.SetInt("Camp", *GetParam().stored);  // build index 2 is the second map
    LoadArenaWithPlayer();
    Frames();
    EXPECT_EQ(engine.timeScale(), 0.0f);
    EXPECT_EQ(TextOf("Canvas UI/OldHighScore"), GetParam().shown);
}

// Covers a missing key, one and two thousands separators, and a negative number, whose sign must
// not upset the grouping: -2500 becomes -2,500.
INSTANTIATE_TEST_SUITE_P(Stored, OldHighScoreTest,
                         ::testing::Values(StoredBest{std::nullopt, "Old HighScore: 0"},
                                           StoredBest{12345, "Old HighScore: 12,345"},
                                           StoredBest{1234567, "Old HighScore: 1,234,567"},
                                           StoredBest{-2500, "Old HighScore: -2,500"}));

TEST_F(GameManagerTest, TheBestScoreKeyIsTheMapNameOfTheBuildIndex) {
    dw::Scene& parkingLot = engine.CreateScene("ParkingLot", 1);
    engine.SetActiveScene(parkingLot);
    // Load, Obj and Find work through `arena`, so it must point at the new scene before anything
    // is loaded.
    arena = &parkingLot;
    prefs.SetInt("Parking Lot", 77);
    prefs.SetInt("ParkingLot", 999);  // the scene's own name is not the key
    LoadArenaWithPlayer();
    Frames();
    EXPECT_EQ(TextOf("Canvas UI/OldHighScore"), "Old HighScore: 77");
}

TEST_F(GameManagerTest, AnArenaOutsideTheMapListReadsAndWritesNoBestScore) {
    // Index 7 has no entry in the map list, so there is no key to read or write under.
    dw::Scene& odd = engine.CreateScene("Odd", 7);
    engine.SetActiveScene(odd);
    arena = &odd;
    LoadArenaWithPlayer();
    StartRunning();
    Choose();
    ScoreManager::Instance->AddScore(40, nullptr);
    Find<PlayerHealth>("Player")->TakeDamage(500);
    EXPECT_EQ(TextOf("Canvas UI/OldHighScore"), "Old HighScore: 0");
    // The score of 40 still counts as a new best on screen, although nothing is stored for it.
    EXPECT_TRUE(Active("GameOverCanvas/HighScore"));
    EXPECT_FALSE(prefs.HasKey("Odd"));
}

TEST_F(GameManagerTest, ASecondManagerRemovesOnlyItsComponent) {
    LoadArenaWithPlayer();
    GameManager* first = Manager();
    ASSERT_NE(first, nullptr);
    // Cloned before the first frame, so the copy meets an Instance that is already taken.
    dw::SceneObject* copy = engine.Clone(*Obj("GameManager"));
    Frames();
    EXPECT_EQ(Manager(), first);
    EXPECT_EQ(copy->Get<GameManager>(), nullptr);
    // Only the component goes; the object and whatever else it carries must survive.
    EXPECT_FALSE(copy->IsDestroyQueued());
}

TEST_F(GameManagerTest, ChoosingPlacesTheCharacterAtTheSpawnPointAndStartsTheMatch) {
    LoadArenaWithPlayer();
    // Away from the spawn point, so that the move made by choosing can be seen.
    Obj("Player")->SetPosition({-5, 0, -5});
    Frames();  // frozen from here on
    // A stale value, which shows that choosing writes the text anew.
    Find<dw::Text>("Canvas UI/Health")->text = "HP 12%";
    EXPECT_EQ(EnemySpawner::Instance.get(), nullptr);
    Choose();
    EXPECT_EQ(Manager()->Player.get(), Find<PlayerHealth>("Player"));
    EXPECT_EQ(Manager()->EnemyTarget.get(), Obj("Player"));
    // The position of SpawnPoint in the fixture's arena.
    EXPECT_EQ(Obj("Player")->position(), dw::Vec3(3, 0, 4));
    EXPECT_EQ(TextOf("Canvas UI/Health"), "HP 100%");
    EXPECT_NE(EnemySpawner::Instance.get(), nullptr);
    EXPECT_NE(ScoreManager::Instance.get(), nullptr);
    // Choosing alone does not start the clock; the test does that itself below.
    EXPECT_EQ(engine.timeScale(), 0.0f);
    // The body stays where it was put once time runs.
    engine.SetTimeScale(1);
    Frames(5);
    EXPECT_EQ(Obj("Player")->position(), dw::Vec3(3, 0, 4));
}

TEST_F(GameManagerTest, HealthTextUsesTheShortestFloatText) {
    LoadArenaWithPlayer();
    for (auto [health, shown] : {std::pair{100.0f, "HP 100%"}, {75.0f, "HP 75%"}, {-10.0f, "HP -10%"},
                                 {-5.0f, "HP -5%"}, {0.0f, "HP 0%"}, {0.5f, "HP 0.5%"}}) {
        Manager()->SetHealthText(health);
        EXPECT_EQ(TextOf("Canvas UI/Health"), shown) << health;
    }
}

TEST_F(GameManagerTest, AmmunitionTextShowsInfinityLargeAndCountsSmall) {
    LoadArenaWithPlayer();
    struct Case {
        int remaining;
        const char* text;
        int fontSize;
    };
    // Zero and negative counts both mean unlimited. The closing -1 comes after small counts, to
    // show that the font size goes back from 60 to 140.
    for (const Case& c : {Case{0, "\u221E", 140}, Case{-1, "\u221E", 140}, Case{1, "x1", 60}, Case{12, "x12", 60},
                          Case{1234, "x1234", 60}, Case{-1, "\u221E", 140}}) {
        Manager()->SetbulletRemaning(c.remaining);
        EXPECT_EQ(Ammo()->text, c.text) << c.remaining;
        EXPECT_EQ(Ammo()->fontSize, c.fontSize) << c.remaining;
    }
}

// `newBest` is what the fatal hit must show; `storedAtEnd` is the preference after the death
// animation, empty if no key may exist.
struct GameOver {
    std::optional<int> stored;
    int finalScore;
    bool newBest;
    std::optional<int> storedAtEnd;
};

class GameOverTest : public GameManagerTest, public ::testing::WithParamInterface<GameOver> {};

// Death runs PlayerDeathComplete twice: at the fatal hit and at the end of the death animation,
// so a new best ends with both screens shown.
TEST_P(GameOverTest, GameOverKeepsTheBestScore) {
    const GameOver& c = GetParam();
    if (c.stored) prefs.SetInt("Camp", *c.stored);
    LoadArenaWithPlayer();
    StartRunning();
    Choose();
    // Skipped for 0, so that case ends with a score that was never touched.
    if (c.finalScore > 0) ScoreManager::Instance->AddScore(c.finalScore, nullptr);

    // Exactly the full health, so this single hit is fatal.
    Find<PlayerHealth>("Player")->TakeDamage(100);
    EXPECT_EQ(Manager()->EnemyTarget.get(), nullptr);
    EXPECT_TRUE(Active("Canvas UI/GameOverText"));
    EXPECT_FALSE(Active("ControlsCanvas"));
    EXPECT_FALSE(Active("PlayerCanvas"));
    EXPECT_TRUE(Active("GameOverCanvas"));
    // After the fatal hit exactly one of the two screens is on. With 50 stored and a score of 60
    // it is HighScore; with 20 it is CurrentHighScore.
    EXPECT_EQ(Active("GameOverCanvas/HighScore"), c.newBest);
    EXPECT_EQ(Active("GameOverCanvas/CurrentHighScore"), !c.newBest);

    DeathAnimationEnds();
    EXPECT_EQ(Active("GameOverCanvas/HighScore"), c.newBest);
    EXPECT_TRUE(Active("GameOverCanvas/CurrentHighScore"));
    // Checked apart from the value, because -1 below stands for a missing key on both sides and
    // could not tell it from a stored -1.
    EXPECT_EQ(prefs.HasKey("Camp"), c.storedAtEnd.has_value());
    EXPECT_EQ(prefs.GetInt("Camp", -1), c.storedAtEnd.value_or(-1));
    EXPECT_EQ(Manager()->Player.get(), Find<PlayerHealth>("Player"));  // until the body is removed
}

INSTANTIATE_TEST_SUITE_P(Scores, GameOverTest,
                         ::testing::Values(GameOver{std::nullopt, 0, false, std::nullopt},  // 0 is no new best
                                           GameOver{std::nullopt, 1, true, 1},
                                           GameOver{50, 50, false, 50},  // equal is no new best
                                           GameOver{50, 60, true, 60},
                                           GameOver{50, 20, false, 50}));

TEST_F(GameManagerTest, ReloadSceneLoadsTheArenaAgainAndLetsTimeRun) {
    LoadArenaWithPlayer();
    Frames();
    Manager()->Invoke("ReloadScene");
    // Time must run again at once, before the new scene is loaded by the next frame.
    EXPECT_EQ(engine.timeScale(), 1.0f);
    Frames();
    // Goes through the active scene, since Obj and Find would still look in the arena that has
    // been replaced.
    ASSERT_NE(engine.activeScene(), nullptr);
    EXPECT_EQ(engine.activeScene()->buildIndex(), 2);
    // An object of the scene file in the test content, absent from the arena built above, so
    // finding it proves that the scene came from disk.
    EXPECT_NE(engine.activeScene()->FindRoot("Reloaded"), nullptr);
    EXPECT_EQ(GameManager::Instance.get(), nullptr);  // the old manager went with its scene
}

}  // namespace
