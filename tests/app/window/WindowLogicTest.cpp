#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render/Renderer3DMotion.h"
#include "app/window/CoverAd.h"
#include "app/window/UiDrawLayout.h"
#include "app/window/WindowControls.h"
#include "match/MatchFixture.h"
#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "player/PlayerAttack.h"
#include "weapons/WeaponFactory.h"

namespace {

TEST(ScreenFitTest, TheReferenceFitsTheWindowAndTheScreenKeepsTheWindowsAspect) {
    const dw::Vec2 reference{1280, 720};
    struct Case {
        dw::Vec2 window;
        float scale;
        dw::Vec2 screen;
    };
    for (const Case& c : {Case{{1280, 720}, 1, {1280, 720}}, Case{{1920, 1080}, 1.5f, {1280, 720}},
                          Case{{640, 360}, 0.5f, {1280, 720}}, Case{{900, 720}, 900.0f / 1280, {1280, 1024}},
                          Case{{1280, 400}, 400.0f / 720, {2304, 720}}, Case{{2560, 720}, 1, {2560, 720}}}) {
        const ScreenFit fit = FitScreen(c.window, reference);
        EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(fit.screen, c.screen) << c.window.x << "x" << c.window.y;
        // The window's far corner is the screen's far corner: the mouse reaches every control.
        EXPECT_EQ(fit.ToScreen(c.window), c.screen) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(fit.ToScreen({0, 0}), dw::Vec2(0, 0));
    }
}

TEST(ScreenFitTest, AMinimisedWindowKeepsTheReference) {
    for (const dw::Vec2 window : {dw::Vec2(0, 0), dw::Vec2(1280, 0), dw::Vec2(0, 720)}) {
        const ScreenFit fit = FitScreen(window, {1280, 720});
        EXPECT_EQ(fit.screen, dw::Vec2(1280, 720));
        EXPECT_EQ(fit.scale, 1);
        EXPECT_EQ(fit.ToScreen({640, 360}), dw::Vec2(640, 360));
    }
}

TEST(UiDrawLayoutTest, ALineTooWideShrinksInProportionDownToTheSmallestSize) {
    EXPECT_EQ(FitLineSize(14, 100, 180, 9), 14);       // fits
    EXPECT_FLOAT_EQ(FitLineSize(14, 200, 150, 9), 10.5f);
    EXPECT_EQ(FitLineSize(14, 400, 100, 9), 9);        // would be 3.5
    EXPECT_EQ(FitLineSize(14, 200, -5, 9), 9);         // no room at all
}

TEST(UiDrawLayoutTest, TheCursorArrowHasItsTipOnTheHotSpotAndStaysInItsBox) {
    const PixelRect box{100, 50, 132, 82};
    const std::vector<dw::Vec2> outline = CursorArrowOutline(box);
    ASSERT_EQ(outline.size(), 7u);
    EXPECT_EQ(outline[0], dw::Vec2(100, 50));
    for (const dw::Vec2& p : outline) EXPECT_TRUE(box.Contains(p)) << p.x << "," << p.y;
}

TEST(UiDrawLayoutTest, AnOpenListStaysAboveTheBannerAlongTheBottom) {
    const PixelRect dropdown{410, 477, 630, 523};
    struct Case {
        float bottom;
        bool above;
    };
    for (const Case& c : {Case{720, false}, Case{670, true}, Case{523 + 4 * 46, false}}) {
        const auto rows = DropdownOptionRects(dropdown, 4, c.bottom);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows.front().y0 < dropdown.y0, c.above) << c.bottom;
        for (const PixelRect& r : rows) EXPECT_LE(r.y1, c.bottom) << c.bottom;
    }
}

// The ad the game puts up by itself closes after its time; the page the player opened stays.
TEST(CoverAdTest, TheLoadingAdClosesByItselfAndSaysHowToCloseItOnEachDevice) {
    dw::Engine engine;
    auto& ads = *engine.system<dw::AdServices>();
    ads.localPlacements()->SetLatency(0);
    ads.placements().Initialize("game", true);
    engine.StepFrame(0.1f);
    ads.placements().Show("Loading");
    CoverAdTimer timer(2);
    ASSERT_EQ(timer.Frame(engine, 0), CoverAdKind::Loading);
    EXPECT_EQ(CoverAdLine(CoverAdKind::Loading, InputDevice::KeysAndMouse, timer.secondsLeft()),
              "Nine weapons. Five kinds of zombie. Click \u2715 or press Esc to go on.\nCloses in 2 s");
    EXPECT_EQ(CoverAdLine(CoverAdKind::Loading, InputDevice::Touch, -1),
              "Nine weapons. Five kinds of zombie. Tap \u2715 to go on.");
    EXPECT_EQ(CoverAdLine(CoverAdKind::FullScreen, InputDevice::Gamepad, 0.2),
              "The horde is coming. Press A or B to go back to the game.\nCloses in 1 s");
    EXPECT_EQ(timer.Frame(engine, 1.5), CoverAdKind::Loading);
    EXPECT_DOUBLE_EQ(timer.secondsLeft(), 0.5);
    EXPECT_EQ(timer.Frame(engine, 0.6), CoverAdKind::None);
    EXPECT_TRUE(ads.localPlacements()->showing().empty());

    ads.adUnits().Initialize("app");
    ads.localAdUnits()->SetBannerLatency(0);
    auto banner = ads.adUnits().CreateBannerView("banner", dw::AdSize::Banner(), dw::AdPosition::Bottom);
    banner->LoadAd(dw::AdRequest{});
    engine.StepFrame(0.1f);
    ads.localAdUnits()->banners().front()->Open();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(timer.Frame(engine, 1), CoverAdKind::BannerPage);
    EXPECT_LT(timer.secondsLeft(), 0);
    EXPECT_TRUE(CloseCoverAd(engine));
    EXPECT_EQ(CoverAdShown(engine), CoverAdKind::None);
    EXPECT_FALSE(CloseCoverAd(engine));
}

TEST(GlowTest, AShotGetsAHaloAndATrailThatFadesBehindIt) {
    std::vector<ParticleInstance> out;
    const dw::Vec3 at{2, 1, 3};
    EmitGlow(at, {0, 0, 2}, 0.3f, {1, 0.8f, 0.2f, 0.8f}, out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0].position, at);
    float lastZ = at.z, lastAlpha = out[0].color.a;
    for (const ParticleInstance& p : out) {
        EXPECT_TRUE(p.additive);
        EXPECT_EQ(p.color.r, 1);
        EXPECT_GT(p.size, 0);
    }
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].position.x, at.x);
        EXPECT_LT(out[i].position.z, lastZ) << i;  // behind the shot, further each time
        EXPECT_LT(out[i].color.a, lastAlpha) << i;
        lastZ = out[i].position.z;
        lastAlpha = out[i].color.a;
    }
}

// A chosen character with grenades, and the on-screen controls of touch mode: a throw button and
// a button bound to another operation of the same attack.
class ThrowKeysTest : public matchtest::MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        std::string arena(matchtest::kArena);
        arena.replace(arena.find(R"("enemySpawners": "Holders/Spawner", )"), 36, "");
        Load({arena, matchtest::Character(), R"({ "name": "Buttons", "children": [
            { "name": "Throw", "components": [ { "type": "TouchButton",
                "calls": [ { "target": "Player#PlayerAttack", "operation": "Throw" } ] } ] },
            { "name": "Release", "components": [ { "type": "TouchButton",
                "calls": [ { "target": "Player#PlayerAttack", "operation": "InitiateGrenade" } ] } ] } ] })"});
        StartRunning();
        Choose();
        Find<PlayerAttack>("Player")->SetGrenade(Find<WeaponFactory>("Weapons")->GetThrowable(0));
        Seconds(1.1f);  // past the throw delay, measured from the start
        Took("Throw");
    }
    dw::TouchButton* ThrowButton() { return Find<dw::TouchButton>("Buttons/Throw"); }
    bool Took(const char* trigger) {
        auto* anim = Find<dw::Animator>("Player");
        const bool set = anim->GetTrigger(trigger);
        anim->ResetTrigger(trigger);
        return set;
    }
    // One frame with the throw key held or not, as the window drives it.
    void Frame(bool held) {
        DriveThrowButtons(engine, held, holding);
        Frames();
    }
    std::vector<dw::Handle<dw::TouchButton>> holding;
};

TEST_F(ThrowKeysTest, OnlyButtonsThatCallACharactersThrowAreThrowButtons) {
    EXPECT_EQ(FindThrowButtons(engine), std::vector<dw::TouchButton*>{ThrowButton()});
    Obj("Buttons/Throw")->SetActive(false);
    EXPECT_TRUE(FindThrowButtons(engine).empty());
}

TEST_F(ThrowKeysTest, AHeldKeyThrowsOnceAndLetsGoOfTheButtonWhenReleased) {
    Frame(true);
    EXPECT_TRUE(ThrowButton()->held());
    EXPECT_TRUE(Took("Throw"));
    for (int i = 0; i < 100; ++i) Frame(true);  // two seconds: past the throw delay
    EXPECT_FALSE(Took("Throw"));
    Frame(false);
    EXPECT_FALSE(ThrowButton()->held());
    Frame(true);
    EXPECT_TRUE(Took("Throw"));
}

TEST_F(ThrowKeysTest, AButtonAFingerHoldsStaysHeldWhenTheKeyIsLetGo) {
    ThrowButton()->Press();
    EXPECT_TRUE(Took("Throw"));
    Seconds(1.1f);
    Frame(true);
    EXPECT_FALSE(Took("Throw"));
    Frame(false);
    EXPECT_TRUE(ThrowButton()->held());
}

}  // namespace
