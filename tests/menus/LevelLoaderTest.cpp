#include "menus/LevelLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/LoadingAd.h"
#include "menus/ExitButtonScript.h"
#include "menus/LoadingProgress.h"
#include "menus/MapManager.h"
#include "menus/MenuFixture.h"
#include "menus/PlayGame.h"
#include "platform/ads/Ads.h"
#include "platform/media/UI.h"

namespace {

using menutest::MenuFixture;

// ---------------------------------------------------------------- progress display

TEST(LoadingProgressTest, ProgressUpToNinetyFillsTheBarAndRoundsHalvesToEven) {
    struct Case {
        float progress;
        float bar;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, 0.0f, "0%"},
        {0.45f, 0.5f, "50%"},
        {0.9f, 1.0f, "100%"},
        {0.3f, 1.0f / 3.0f, "33%"},
        {0.6f, 2.0f / 3.0f, "67%"},
        {1.0f, 1.0f, "100%"},  // a done load reports 1: still a full bar
        {-0.2f, 0.0f, "0%"},
        // Progress values whose fraction × 100 is exactly a half in single precision.
        {0x1.ccccccp-4f, 0.125f, "12%"},   // 12.5
        {0x1.a7ef9ep-4f, 0.115f, "12%"},   // 11.5
        {0x1.70a3d6p-6f, 0.025f, "2%"},    // 2.5
        {0x1.0b4394p-3f, 0.145f, "14%"},   // 14.5
        {0x1.26e978p-8f, 0.005f, "0%"},    // 0.5
        {0x1.ca7efap-1f, 0.995f, "100%"},  // 99.5: a full percentage before the bar is full
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(loadingprogress::Fraction(c.progress), c.bar, 1e-6f) << c.progress;
        EXPECT_EQ(loadingprogress::Percent(c.progress), c.text) << c.progress;
    }
}

// ---------------------------------------------------------------- the map page's loader

class LevelLoaderTest : public MenuFixture {
protected:
    LevelLoader* Loader() { return Find<LevelLoader>("Canvas/MapPage"); }
    dw::LocalAdUnitService& AdUnits() { return *engine->system<dw::AdServices>()->localAdUnits(); }
};

TEST_F(LevelLoaderTest, ChangeSceneJumpsToTheFarEndInsteadOfWrappingByModulo) {
    LoadNow(0);
    struct Case {
        int from;
        int change;
        int to;
    };
    // Three entries; a modulo would give 1, 1, 0 and 2 for the last four.
    for (const Case& c : {Case{0, -1, 2}, Case{2, 1, 0}, Case{1, 1, 2}, Case{1, -1, 0},
                          Case{2, 2, 0}, Case{0, -2, 2}, Case{0, 3, 0}, Case{2, -5, 2}}) {
        LevelLoader::currentSceneIndex = c.from;
        Loader()->changeScene(c.change);
        EXPECT_EQ(LevelLoader::currentSceneIndex, c.to) << c.from << " + " << c.change;
    }
}

TEST_F(LevelLoaderTest, EveryLoadOfTheMenuStartsAgainAtTheFirstMap) {
    LoadNow(0);
    Loader()->changeScene(-1);
    Find<MapManager>("Canvas/MapPage")->SwitchMap(-1);
    ASSERT_EQ(TextOf("Canvas/MapPage/Name"), "Gas Station");
    LoadNow(0);
    EXPECT_EQ(LevelLoader::currentSceneIndex, 0);
    EXPECT_EQ(TextOf("Canvas/MapPage/Name"), "Parking Lot");
}

TEST_F(LevelLoaderTest, LoadLevelHidesTheBannerStartsTheAdAndLoadsTheChosenArena) {
    LoadNow(0);
    Frames();  // the banner is requested; it takes half a second to load
    Loader()->changeScene(1);
    Loader()->LoadLevel();

    auto banner = AdUnits().banners().at(0);
    EXPECT_TRUE(banner->hidden()) << "hidden though it never loaded";
    EXPECT_FALSE(banner->loaded());
    EXPECT_TRUE(Find<LoadingAd>("Ads")->IsRoutineRunning("ShowLoadingAdWhenReady"));
    EXPECT_TRUE(Obj("Canvas/Loading")->activeSelf());
    auto* bar = Find<dw::Slider>("Canvas/Loading/Bar");
    std::vector<std::string> texts{TextOf("Canvas/Loading/Percent")};
    std::vector<float> bars{bar->value()};
    while (Obj("Canvas/Loading/Percent") && texts.size() < 10) {
        Frames();
        if (!Obj("Canvas/Loading/Percent")) break;
        texts.push_back(TextOf("Canvas/Loading/Percent"));
        bars.push_back(bar->value());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0%", "0%", "33%", "67%"}));
    EXPECT_NEAR(bars.back(), 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"Camp"});
    EXPECT_EQ(engine->activeScene()->buildIndex(), 2);
    banner.reset();
    EXPECT_TRUE(AdUnits().banners().empty()) << "the banner went with the menu";
}

// The placement becomes ready 1.5 s after the services start; from then on Play shows the ad
// inside its own call, in the frame the load begins.
TEST_F(LevelLoaderTest, APlacementReadyWhenPlayIsPressedIsShownInTheFrameTheLoadBegins) {
    LoadNow(0);
    Frames(13);
    dw::LocalPlacementAdService& placements = *engine->system<dw::AdServices>()->localPlacements();
    ASSERT_TRUE(placements.IsReady("Loading"));
    Loader()->LoadLevel();
    EXPECT_EQ(placements.showCount(), 1);
    EXPECT_EQ(placements.showing(), "Loading");
    EXPECT_FALSE(Find<LoadingAd>("Ads")->IsRoutineRunning("ShowLoadingAdWhenReady"));
    EXPECT_TRUE(Obj("Canvas/Loading")->activeSelf()) << "the load goes on regardless";
    Frames(5);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"ParkingLot"});
    EXPECT_EQ(placements.showCount(), 1);
}

TEST_F(LevelLoaderTest, TheLoadGoesOnByFramesAtTimeScaleZero) {
    LoadNow(0);
    engine->SetTimeScale(0);  // the menu was reached from a paused match
    Loader()->LoadLevel();
    Frames(4);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"ParkingLot"});
}

// The content is checked when a load starts; a scene that cannot load leaves the menu as it was,
// usable, instead of stuck behind its loading screen.
TEST_F(LevelLoaderTest, ALoadThatFailsTakesTheLoadingScreenAwayAgain) {
    for (int buildIndex : {4, 9}) {  // a scene with errors; an index past the build list
        SCOPED_TRACE(buildIndex);
        LoadNow(0);
        Frames();
        // The same page, pointing at the broken entry.
        LevelLoader::currentSceneIndex = 0;
        Load(
            {R"({ "name": "Broken", "components": [ { "type": "LevelLoader", "loadingScreen": "Broken/Screen",
                   "loadingAd": "Broken#LoadingAd", "slider": "Broken/Screen#Slider",
                   "progressText": "Broken/Screen#Text", "sceneIndex": [)" +
             std::to_string(buildIndex) + R"(] }, { "type": "LoadingAd" } ],
                 "children": [ { "name": "Screen", "active": false,
                   "components": [ { "type": "Slider" }, { "type": "Text" } ] } ] })"});
        Find<LevelLoader>("Broken")->LoadLevel();
        Frames(3);
        ASSERT_EQ(SceneNames(), std::vector<std::string>{"Menu"});
        EXPECT_FALSE(Obj("Broken/Screen")->activeSelf());
    }
}

// ---------------------------------------------------------------- direct start

TEST_F(LevelLoaderTest, PlayGameLoadsTheNamedArenaWithoutALoadingScreen) {
    struct Case {
        const char* fields;
        const char* loaded;
    };
    for (const Case& c :
         {Case{"", "ParkingLot"}, Case{R"(, "sceneName": "GasStation")", "GasStation"}}) {
        LoadNow(2);
        Load({std::string(R"({ "name": "Start", "components": [ { "type": "PlayGame")") + c.fields +
              " } ] }"});
        Find<PlayGame>("Start")->StartLevel();
        EXPECT_TRUE(Find<PlayGame>("Start")->IsRoutineRunning("LoadYourAsyncScene"));
        Frames(4);
        EXPECT_EQ(SceneNames(), std::vector<std::string>{c.loaded});
    }
}

// ---------------------------------------------------------------- back to the menu

TEST_F(LevelLoaderTest, ExitLoadsTheMenuBesideTheArenaThenUnloadsTheArena) {
    LoadNow(1);
    engine->SetTimeScale(0);  // a paused match
    Find<ExitButtonScript>("Arena")->ExitToMainMenu();
    EXPECT_TRUE(Obj("Arena/Loading")->activeSelf());
    EXPECT_EQ(TextOf("Arena/Loading/Percent"), "0%");

    Frames(4);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"ParkingLot", "Menu"}));
    EXPECT_EQ(engine->activeScene()->name(), "ParkingLot")
        << "the arena stays until it is unloaded";
    EXPECT_EQ(TextOf("Arena/Loading/Percent"), "100%");
    EXPECT_FLOAT_EQ(Find<dw::Slider>("Arena/Loading/Bar")->value(), 1.0f);

    Frames(3);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"Menu"});
    EXPECT_EQ(engine->activeScene()->buildIndex(), 0);
    EXPECT_EQ(engine->timeScale(), 0.0f) << "the menu runs on, still frozen";
    EXPECT_EQ(TextOf("Canvas/MapPage/Name"), "Parking Lot");
}

// Unloading the arena when no menu came up would leave nothing on screen.
TEST_F(LevelLoaderTest, AnExitWhoseMenuCannotLoadKeepsTheArena) {
    LoadNow(1);
    dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/tests/menus/broken-menu");
    Find<ExitButtonScript>("Arena")->ExitToMainMenu();
    Frames(5);
    ASSERT_EQ(SceneNames(), std::vector<std::string>{"ParkingLot"});
    EXPECT_FALSE(Obj("Arena/Loading")->activeSelf());
}

}  // namespace
