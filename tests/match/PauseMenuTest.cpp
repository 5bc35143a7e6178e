#include <gtest/gtest.h>

#include <string>

#include "match/MatchFixture.h"
#include "match/PauseMenu.h"
#include "platform/media/Input.h"

namespace {

using matchtest::MatchFixture;

constexpr std::string_view kPause = R"({ "name": "Pause", "components": [
    { "type": "PauseMenu", "pauseMenuUI": "Pause/Screen" } ],
    "children": [ { "name": "Screen", "active": false } ] })";

class PauseMenuTest : public MatchFixture {
protected:
    void Press(const char* button) { Find<PauseMenu>("Pause")->Invoke(button); }
    bool ScreenShown() { return Obj("Pause/Screen")->activeSelf(); }
};

// The repeated steps tell setting from toggling: a toggle would hide the screen again at the
// second Pause.
TEST_F(PauseMenuTest, ButtonsSetExactStatesWithoutToggling) {
    Load({kPause});
    struct Step {
        const char* button;
        bool shown;
        float timeScale;
        bool paused;
    };
    for (const Step& s : {Step{"Resume", false, 1, false}, Step{"Pause", true, 0, true}, Step{"Pause", true, 0, true},
                          Step{"Resume", false, 1, false}, Step{"Resume", false, 1, false}}) {
        Press(s.button);
        EXPECT_EQ(ScreenShown(), s.shown) << s.button;
        EXPECT_EQ(engine.timeScale(), s.timeScale) << s.button;
        EXPECT_EQ(PauseMenu::GameIsPaused, s.paused) << s.button;
    }
}

TEST_F(PauseMenuTest, ResumeRestoresExactlyOneWhateverTheTimeScaleWas) {
    Load({kPause});
    // Saving and restoring the old scale would end at 0.25 here instead of 1.
    engine.SetTimeScale(0.25f);
    Press("Pause");
    Press("Resume");
    EXPECT_EQ(engine.timeScale(), 1.0f);
}

// The flag of a paused match that was left survives until the next arena's pause component.
TEST_F(PauseMenuTest, AFreshArenaIsFrozenUntilResumeThoughNotFlaggedPaused) {
    PauseMenu::GameIsPaused = true;
    Load({matchtest::kArena, matchtest::Character(), kPause});
    EXPECT_FALSE(PauseMenu::GameIsPaused);
    Frames();
    Choose();
    Find<dw::TouchStick>("ControlsCanvas/Move")->SetValue(1, 0);
    // The stick stays pushed along x from here on, so the same input that moves nothing while
    // frozen carries the player past x = 3 after Resume.
    const float time = engine.time();
    Frames(10);
    EXPECT_EQ(engine.time(), time);
    EXPECT_EQ(Obj("Player")->position(), dw::Vec3(3, 0, 4));
    EXPECT_FALSE(PauseMenu::GameIsPaused);

    Press("Resume");
    Frames(10);
    EXPECT_GT(engine.time(), time);
    EXPECT_GT(Obj("Player")->position().x, 3.0f);
}

}  // namespace
