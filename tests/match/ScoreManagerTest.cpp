#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "match/FloatingEnemyController.h"
#include "match/FloatingEnemyScore.h"
#include "match/MatchFixture.h"
#include "match/ScoreManager.h"
#include "platform/media/Camera.h"

namespace {

using matchtest::MatchFixture;

// The score keeper alone: the arena without a character, its holder switched on by hand.
class ScoreManagerTest : public MatchFixture {
protected:
    // The order matters: the frame must run before the holder is switched on, so that the popups
    // are prepared, and the static instance is read after that because the holder carries the
    // score keeper. A failed ASSERT here keeps the test body from running with a null score.
    void SetUp() override {
        MatchFixture::SetUp();
        Load({matchtest::kArena, R"({ "name": "Zombie", "position": [2, 0, 6] })"});
        Frames();  // the match manager prepares the popups
        Obj("Holders/Score")->SetActive(true);
        score = ScoreManager::Instance.get();
        ASSERT_NE(score, nullptr);
    }
    // Nothing dies: the zombie merely marks where the popup goes, so one object serves for as many
    // kills as a test needs.
    void Kill(int value = 10) { score->AddScore(value, Obj("Zombie")); }
    std::vector<dw::SceneObject*> Popups() {
        std::vector<dw::SceneObject*> out;
        // A popup queued for destruction can still hang under the canvas, so it is left out of the
        // count.
        for (const auto& child : Obj("Canvas UI")->children())
            if (child->Get<FloatingEnemyScore>() && !child->IsDestroyQueued()) out.push_back(child.get());
        return out;
    }
    std::string PopupText(dw::SceneObject* popup) { return popup->FindChild("Label")->Get<dw::Text>()->text; }

    ScoreManager* score = nullptr;
};

TEST_F(ScoreManagerTest, StartsFromZeroAndOne) {
    EXPECT_EQ(TextOf("Canvas UI/Score"), "0");
    EXPECT_EQ(TextOf("Canvas UI/FinalScore"), "Final Score: 0");
    EXPECT_EQ(TextOf("Canvas UI/Multiplier"), "x1");
    EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "");
    Kill();
    EXPECT_EQ(score->GetCurrentScore(), 10);  // the first kill scores exactly its value
}

TEST_F(ScoreManagerTest, WorkedExample) {
    score->ChangeScoreMultiplier(3);  // from the pistol: nothing banked
    EXPECT_EQ(TextOf("Canvas UI/Multiplier"), "x1");
    EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "");
    Kill();
    EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "x1");
    Kill();
    EXPECT_EQ(score->GetCurrentScore(), 20);
    EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "x2");
    score->ChangeScoreMultiplier(0);  // dry: back to the pistol, 2 banked
    // The multiplier starts at 1 and the two kills of slot 3 are added: 1 + 2 = 3.
    EXPECT_EQ(score->GetMultpilier(), 3);
    EXPECT_EQ(TextOf("Canvas UI/Multiplier"), "x3");
    Kill();
    // 20 from before plus 10 x 3.
    EXPECT_EQ(score->GetCurrentScore(), 50);
    EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "");  // counted, not shown
    score->ChangeScoreMultiplier(4);  // and not banked
    EXPECT_EQ(score->GetMultpilier(), 3);
}

struct Script {
    const char* steps;  // kills ("k") and switches ("sN": to slot N), from the pistol
    int multiplier;
};

class BankingTest : public ScoreManagerTest, public ::testing::WithParamInterface<Script> {};

// Steps are split at spaces. In "k k s3 k s0" the two pistol kills are dropped at s3 and the one
// kill of slot 3 is added at s0, so the multiplier ends at 1 + 1 = 2.
TEST_P(BankingTest, BanksOnlyTheKillsOfWeaponsOtherThanThePistol) {
    std::istringstream steps(GetParam().steps);
    for (std::string step; steps >> step;) {
        if (step == "k") Kill();
        else score->ChangeScoreMultiplier(std::stoi(step.substr(1)));
    }
    EXPECT_EQ(score->GetMultpilier(), GetParam().multiplier);
    EXPECT_EQ(TextOf("Canvas UI/Multiplier"), "x" + std::to_string(GetParam().multiplier));
}

// The multiplier adds up over several weapons: "s3 k k s5 k s0" gives 1 + 2 + 1 = 4.
INSTANTIATE_TEST_SUITE_P(Scripts, BankingTest,
                         ::testing::Values(Script{"k k s3", 1},              // pistol kills are never banked
                                           Script{"k k s3 k s0", 2},         // back to the pistol banks
                                           Script{"s3 k k s5 k s0", 4},      // weapon to weapon banks
                                           Script{"s8 k k k s0", 4},         // the frenzy weapon counts
                                           Script{"s3 k s3 s0", 2},          // a switch without kills banks 0
                                           Script{"s3 s5 s0", 1}));

TEST_F(ScoreManagerTest, ScoresAreShownWithGroupSeparators) {
    Kill(1234567);
    EXPECT_EQ(TextOf("Canvas UI/Score"), "1,234,567");
    EXPECT_EQ(TextOf("Canvas UI/FinalScore"), "Final Score: 1,234,567");
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(PopupText(Popups()[0]), "1,234,567");
}

TEST_F(ScoreManagerTest, AScoreBeyondTheIntRangeStaysAtTheLimit) {
    // INT_MAX / 2 + 1 is 1,073,741,824; twice that is one more than INT_MAX, the smallest overflow
    // two equal kills can make.
    Kill(INT_MAX / 2 + 1);
    Kill(INT_MAX / 2 + 1);
    EXPECT_EQ(score->GetCurrentScore(), INT_MAX);
    EXPECT_EQ(TextOf("Canvas UI/Score"), "2,147,483,647");
}

TEST_F(ScoreManagerTest, APopupShowsThePointsOfItsKillOverTheZombieAndGoesAfterItsClip) {
    score->ChangeScoreMultiplier(3);
    Kill();
    Kill();
    score->ChangeScoreMultiplier(0);
    // Clears the popups of the first two kills so that the one left belongs to the third. Popups()
    // returns its own list, so destroying the canvas's children does not disturb the loop.
    for (dw::SceneObject* p : Popups()) engine.DestroyNow(p);
    Kill();  // 10 x 3
    ASSERT_EQ(Popups().size(), 1u);
    dw::SceneObject* popup = Popups()[0];
    EXPECT_EQ(PopupText(popup), "30");
    const dw::Vec3 screen = dw::Camera::Main(engine)->WorldToScreenPoint(Obj("Zombie")->position());
    EXPECT_EQ(popup->position(), dw::Vec3(screen.x, screen.y, 0));

    engine.SetTimeScale(1);
    // 0.4 s lies inside the clip and 0.6 s in all lies past it, so the two checks bracket the
    // moment of removal.
    Seconds(0.4f);
    EXPECT_EQ(Popups().size(), 1u);
    Seconds(0.2f);  // the popup's clip lasts 0.5 s
    EXPECT_TRUE(Popups().empty());
}

TEST_F(ScoreManagerTest, ALostCanvasIsFoundAgainByName) {
    engine.DestroyNow(Obj("Canvas UI"));
    // The new canvas is bare: the score texts went with the old one, so the kill must also get by
    // without them.
    Load({R"({ "name": "Canvas UI", "components": [ { "type": "Canvas" } ] })"});
    Kill();
    EXPECT_EQ(Popups().size(), 1u);
}

TEST_F(ScoreManagerTest, ASecondScoreKeeperRemovesItselfAndLeavesTheTextsAlone) {
    Kill(20);
    // The clone copies an active holder, so its score keeper starts up as well. Had it set up the
    // texts before giving way, the score would read 0 instead of 20. The copied object itself
    // stays; the component is what goes.
    dw::SceneObject* copy = engine.Clone(*Obj("Holders/Score"));
    Frames();
    EXPECT_EQ(ScoreManager::Instance.get(), score);
    EXPECT_EQ(copy->Get<ScoreManager>(), nullptr);
    EXPECT_EQ(TextOf("Canvas UI/Score"), "20");
}

TEST_F(ScoreManagerTest, ThePopupTemplateIsLoadedOnceForTheRun) {
    // The fixture's arena has already loaded the template, so the second Initialize must leave the
    // same reference in place rather than load another.
    const dw::TemplateRef loaded = FloatingEnemyController::PopupScoreTxt;
    ASSERT_NE(loaded, nullptr);
    FloatingEnemyController::Initialize(engine);
    EXPECT_EQ(FloatingEnemyController::PopupScoreTxt, loaded);
}

}  // namespace
