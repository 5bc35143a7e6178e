// The authored main menu (content/scenes/MainMenu.json) driven through its controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/CustomizeModels.h"
#include "menus/LevelLoader.h"
#include "menus/MenuFixture.h"
#include "platform/ads/Ads.h"
#include "platform/content/Assets.h"
#include "platform/media/Audio.h"
#include "platform/media/Display.h"
#include "platform/core/Log.h"
#include "platform/media/Picture.h"
#include "platform/media/Rendering.h"
#include "platform/media/UI.h"
#include "player/PlayerSelect.h"

namespace {

using menutest::MenuFixture;

// Runs against the game's real content instead of small scene texts, so object names, paths and
// counts in these tests must follow the authored scenes. Tests act through Click, which goes by
// screen position, and then compare the visible state with the static choices and the stored
// preferences.
class MainMenuTest : public MenuFixture {
protected:
    std::string ContentDir() const override { return DEADWAVE_SOURCE_DIR "/content"; }

    // Scene 0 has to be the main menu, as the tests load it by index. The frame after the load
    // lets the components start and the stored values be read, so preferences are set before Open.
    void Open() {
        ASSERT_EQ(scenes().buildList().at(0), "MainMenu");
        LoadNow(0);
        Frames();
    }
    dw::UiWorld& Ui() { return *engine->system<dw::UiWorld>(); }
    std::string Canvas(std::string_view path) { return "Menu Canvas/" + std::string(path); }

    // Presses the button at the centre of its rectangle, as a player would; fails unless that
    // very button is the one under the point.
    void Click(std::string_view path) {
        // The button is looked up by path to get its place, but the press is sent to the point, so
        // it passes the same hit test as a real one. A failed ASSERT ends just this helper: the
        // failure is recorded and the calling test carries on.
        auto* button = Find<dw::Button>(Canvas(path));
        ASSERT_NE(button, nullptr);
        const dw::Vec2 at = Ui().RectOf(*button->placement()).center();
        ASSERT_EQ(Ui().ButtonAt(at), button) << path << " is covered or hidden";
        Ui().Click(at);
    }
    // Takes the full path, unlike Click, since the preview character is not under the menu canvas.
    // A missing object counts as inactive, and so does one whose parent is switched off.
    bool Active(std::string_view path) {
        dw::SceneObject* o = Obj(path);
        return o && o->activeInHierarchy();
    }
    // Counts the plays of the shared sound source; the tests compare it with their own number of
    // presses.
    uint32_t Clicks() { return Find<dw::AudioSource>("UI Sounds")->playCount(); }
};

// Visits the hidden pages too, as the search includes inactive objects. Each text, image or
// control must have a placement on a canvas laid out for 1280 x 720.
TEST_F(MainMenuTest, EveryTextAndControlSitsOnTheReferenceScreen) {
    Open();
    int placed = 0;
    for (const auto& root : scene->roots())
        for (auto* c : root->GetAllInChildren<dw::Component>(true)) {
            const bool ui = dynamic_cast<dw::Text*>(c) || dynamic_cast<dw::Image*>(c) ||
                            dynamic_cast<dw::RawImage*>(c) || dynamic_cast<dw::UiControl*>(c);
            if (!ui) continue;
            auto* placement = c->Get<dw::RectPlacement>();
            ASSERT_NE(placement, nullptr) << c->object().Path();
            ASSERT_NE(placement->canvas(), nullptr) << c->object().Path();
            EXPECT_EQ(placement->canvas()->referenceResolution, dw::Vec2(1280, 720));
            const dw::ScreenRect r = placement->rect();
            // A backdrop reaches past every edge so that screens of another shape are covered too.
            const bool backdrop = r.min.x <= 0 && r.min.y <= 0 && r.max.x >= 1280 && r.max.y >= 720;
            // A rectangle must either lie wholly inside the screen or cover all of it. One
            // reaching from x = 1200 to 1300 does neither and fails.
            EXPECT_TRUE(backdrop || (r.min.x >= 0 && r.min.y >= 0 && r.max.x <= 1280 && r.max.y <= 720))
                << c->object().Path();
            ++placed;
        }
    // Guards against an empty pass: with no elements found, the loops above would check nothing
    // and still succeed.
    EXPECT_GT(placed, 40);
}

TEST_F(MainMenuTest, TheMapPageStepsMapAndArenaTogether) {
    // Best scores are stored under the map's displayed name, space included.
    prefs.SetInt("Gas Station", 1234567);
    Open();
    EXPECT_TRUE(Active("Menu Canvas/MapPage"));
    EXPECT_EQ(TextOf(Canvas("MapPage/Map Name")), "Parking Lot");
    EXPECT_EQ(TextOf(Canvas("MapPage/Best Score")), "0");
    EXPECT_EQ(Find<dw::RawImage>(Canvas("MapPage/Map Picture"))->picture->path, "pictures/parking_lot.png");

    Click("MapPage/Next");
    EXPECT_EQ(TextOf(Canvas("MapPage/Map Name")), "Camp");
    EXPECT_EQ(Find<dw::RawImage>(Canvas("MapPage/Map Picture"))->picture->path, "pictures/camp.png");
    // One press has to move both the map shown and the arena index that Play will load; if they
    // drifted apart, the player would start in another arena than the one pictured.
    EXPECT_EQ(LevelLoader::currentSceneIndex, 1);
    Click("MapPage/Previous");
    // The first press goes from 1 to 0, the second below the first entry and so to the last, 2.
    Click("MapPage/Previous");
    EXPECT_EQ(TextOf(Canvas("MapPage/Map Name")), "Gas Station");
    EXPECT_EQ(TextOf(Canvas("MapPage/Best Score")), "1,234,567");
    EXPECT_EQ(LevelLoader::currentSceneIndex, 2);
    EXPECT_EQ(Clicks(), 3u);
}

TEST_F(MainMenuTest, PlayHidesTheBannerAndShowsTheLoadingScreen) {
    Open();
    Frames(10);  // the banner loads
    auto banner = engine->system<dw::AdServices>()->localAdUnits()->banners().at(0);
    // The banner must be seen first, or the check after Play would also pass for a banner that
    // never loaded.
    EXPECT_TRUE(banner->visible());
    EXPECT_EQ(banner->position(), dw::AdPosition::Bottom);
    Click("MapPage/Play");
    EXPECT_FALSE(banner->visible());
    EXPECT_TRUE(Active("Menu Canvas/Loading Screen"));
    EXPECT_EQ(TextOf(Canvas("Loading Screen/Progress Text")), "0%");
    EXPECT_TRUE(Find<dw::Component>("Ads")->IsRoutineRunning("ShowLoadingAdWhenReady"));
    // Asks for the button under the point instead of using Click, which would fail here because
    // the button is meant to be covered.
    const dw::Vec2 next = Ui().RectOf(*Find<dw::RectPlacement>(Canvas("MapPage/Next"))).center();
    EXPECT_NE(Ui().ButtonAt(next), Find<dw::Button>(Canvas("MapPage/Next")))
        << "the loading screen takes the presses";
}

TEST_F(MainMenuTest, TheCharacterPageDressesThePreviewAndStoresEachStep) {
    // Both values go in before Open, so the preview is dressed from the store and not by presses.
    prefs.SetInt("PlayerBody", 3);  // the last body
    prefs.SetInt("PlayerColorBody", 3);
    Open();
    EXPECT_FALSE(Active("Display Character"));
    Click("Character Tab");
    EXPECT_TRUE(Active("Menu Canvas/CustomizePage"));
    EXPECT_FALSE(Active("Menu Canvas/MapPage"));
    // No head was stored, so the preview falls back to the first one.
    EXPECT_TRUE(Active("Display Character/Heads/Head0"));
    EXPECT_TRUE(Active("Display Character/Bodies/Body3"));
    EXPECT_FALSE(Active("Display Character/Bodies/Body0"));
    std::string error;
    // The expected colour comes from the palette file itself, so a change of shade in the content
    // does not break the test; what is checked is that index 3 picks that file.
    const auto blue = dw::Assets::Load<dw::Material>("materials/palette_3.json", error);
    auto* body = Find<dw::Renderer>("Display Character/Bodies/Body3");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material().color(), blue->color());

    Click("CustomizePage/Head Next");
    // 0 - 1 is below the first colour and lands on the last of eight, index 7.
    Click("CustomizePage/Head Colour Previous");
    EXPECT_TRUE(Active("Display Character/Heads/Head1"));
    EXPECT_FALSE(Active("Display Character/Heads/Head0"));
    EXPECT_EQ(prefs.GetInt("PlayerHead", -1), 1);
    EXPECT_EQ(prefs.GetInt("PlayerColorHead", -1), 7);
    Click("CustomizePage/Body Next");  // past the last: the first
    EXPECT_EQ(CustomizeModels::GetBody(), 0);
    EXPECT_TRUE(Active("Display Character/Bodies/Body0"));
    EXPECT_FALSE(Active("Display Character/Bodies/Body3"));

    Click("CustomizePage/Done");
    EXPECT_TRUE(Active("Menu Canvas/MapPage"));
    EXPECT_FALSE(Active("Display Character"));
}

// The arenas' characters index their own heads, bodies and palette with the menu's choice, so
// the menu's last head, body and colour must be each arena's last one too.
TEST_F(MainMenuTest, TheLastChoiceOfEachKindDressesEveryArenaCharacterWithItsLastModel) {
    Open();
    Click("Character Tab");
    // A single step back from index 0 gives the last index whatever the number of entries, so the
    // test does not need to know how many heads or bodies there are.
    Click("CustomizePage/Head Previous");  // below the first: the last of each kind
    Click("CustomizePage/Body Previous");
    Click("CustomizePage/Head Colour Previous");
    Click("CustomizePage/Body Colour Previous");
    const int head = CustomizeModels::GetHead();
    const int body = CustomizeModels::GetBody();
    ASSERT_EQ(CustomizeModels::GetHeadColor(), 7);
    ASSERT_EQ(CustomizeModels::GetBodyColor(), 7);
    std::string error;
    const auto last = dw::Assets::Load<dw::Material>("materials/palette_7.json", error);
    ASSERT_NE(last, nullptr) << error;

    // Entries 1 to 3 of the build list are the arenas. The choice reaches them through the static
    // indices, which a scene load leaves alone.
    for (int arena = 1; arena <= 3; ++arena)
        for (const char* name : {"Soldier", "Survivor"}) {
            const std::string character = name;
            SCOPED_TRACE(scenes().buildList().at(static_cast<size_t>(arena)) + " " + character);
            LoadNow(arena);
            Frames();
            const std::string heads = character + "/Model/Heads";
            const std::string bodies = character + "/Model/Bodies";
            ASSERT_NE(Obj(heads), nullptr);
            ASSERT_NE(Obj(bodies), nullptr);
            // The last index plus one is the number of models, so an arena with one model more or
            // fewer than the menu fails here.
            EXPECT_EQ(Obj(heads)->ChildCount(), static_cast<size_t>(head + 1));
            EXPECT_EQ(Obj(bodies)->ChildCount(), static_cast<size_t>(body + 1));
            // No frame runs between enabling the component and the checks, so the model must be
            // dressed by the time SetEnabled returns.
            Find<PlayerSelect>(character)->SetEnabled(true);
            auto* shownHead = Find<dw::Renderer>(heads + "/Head" + std::to_string(head));
            auto* shownBody = Find<dw::Renderer>(bodies + "/Body" + std::to_string(body));
            ASSERT_TRUE(shownHead && shownBody);
            EXPECT_TRUE(shownHead->object().activeSelf());
            EXPECT_TRUE(shownBody->object().activeSelf());
            EXPECT_EQ(shownHead->material().color(), last->color());
            EXPECT_EQ(shownBody->material().color(), last->color());
        }
}

// The records dropdown: the two stored scores, stepped by the buttons beside it.
TEST_F(MainMenuTest, TheRecordsDropdownListsTheTwoStoredScores) {
    // This list uses the name without a space, while the map page's best score uses the one with
    // it. The 999 stored below would appear in the list if the two keys were mixed up.
    prefs.SetInt("ParkingLot", 321);
    prefs.SetInt("Parking Lot", 999);  // the first map's best score: not this list's key
    prefs.SetInt("Camp", 4200);
    Open();
    auto* records = Find<dw::Dropdown>(Canvas("MapPage/Records"));
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->options(), (std::vector<std::string>{"321", "4,200"}));
    EXPECT_EQ(TextOf(Canvas("MapPage/Records/Caption")), "321");
    Click("MapPage/Records Next");
    EXPECT_EQ(TextOf(Canvas("MapPage/Records/Caption")), "4,200");
    Click("MapPage/Records Next");  // held at the last entry: no wrap with two entries
    // Unlike the map steps, which jump to the other end, this value is held at 1.
    EXPECT_EQ(records->value(), 1);
    Click("MapPage/Records Previous");
    EXPECT_EQ(TextOf(Canvas("MapPage/Records/Caption")), "321");
    // Three presses, three sounds: the one held at the last entry is counted too.
    EXPECT_EQ(Clicks(), 3u);
}

TEST_F(MainMenuTest, TheSettingsPageShowsAndAppliesTheStoredSettings) {
    Open();
    std::string error;
    // The menu's volumes can be read here because loading the same path gives the mixer the menu
    // itself has set. Both mixers name their parameter MusicVol, so the file is what tells music
    // from effects.
    auto music = dw::Assets::Load<dw::AudioMixer>("mixers/music.json", error);
    auto sfx = dw::Assets::Load<dw::AudioMixer>("mixers/sfx.json", error);
    // The mixer works in decibels, 20 x log10 of the linear volume: 0.5 gives -6.0206 and 0.3
    // gives -10.4576.
    EXPECT_NEAR(*music->GetFloat("MusicVol"), -6.0206f, 1e-3f) << "applied at start";
    EXPECT_NEAR(*sfx->GetFloat("MusicVol"), -10.4576f, 1e-3f);
    EXPECT_TRUE(Find<dw::AudioSource>("Music")->IsPlaying());

    Click("Settings Tab");
    auto* quality = Find<dw::Dropdown>(Canvas("SettingsPage/Quality"));
    EXPECT_EQ(quality->value(), 2);
    EXPECT_EQ(TextOf(Canvas("SettingsPage/Quality/Caption")), "High");
    const dw::Vec2 at = Ui().RectOf(*quality->placement()).center();
    // Picking the option must both change the running quality level and store it, without a
    // separate confirming step.
    ASSERT_TRUE(Ui().ChooseOption(at, 0));
    EXPECT_EQ(engine->system<dw::QualitySettings>()->GetQualityLevel(), 0);
    EXPECT_EQ(prefs.GetInt("Quality", -1), 0);

    const dw::ScreenRect bar = Ui().RectOf(*Find<dw::RectPlacement>(Canvas("SettingsPage/Music")));
    // The right edge of the bar is the full volume 1.0, and 20 x log10(1) is 0 dB.
    ASSERT_TRUE(Ui().SetSliderAt(dw::Vec2(bar.max.x, bar.center().y)));
    EXPECT_NEAR(*music->GetFloat("MusicVol"), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume", -1), 1.0f);

    // Leaving the settings goes straight back to the maps: no full-screen ad in between.
    Frames(40);  // past the ad's loading time
    Click("SettingsPage/Back");
    EXPECT_EQ(engine->system<dw::AdServices>()->localAdUnits()->showingFullScreenAd(), nullptr);
    // Together with the check above this covers both outcomes of asking for an ad: one that is
    // showing, and one that was not loaded and left just this message.
    EXPECT_EQ(dw::Log::Count("Full screen ad not Loaded"), 0);
    EXPECT_TRUE(Active("Menu Canvas/MapPage"));
}

}  // namespace
