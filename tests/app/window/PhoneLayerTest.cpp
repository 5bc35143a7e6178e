// The interface on a phone over the real main menu and the arena's touch controls: every control
// a fingertip in both directions on a phone on its side and upright, the upright menu on the
// screen with readable texts, the desktop's layout back when the phone is put away, the
// floating walk stick, the stick size and the left-handed swap.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SceneText.h"
#include "app/window/PhoneLayer.h"
#include "app/window/TouchTargets.h"
#include "menus/FrontendPrefs.h"
#include "menus/MenuFixture.h"
#include "platform/media/Display.h"
#include "platform/media/Effects.h"
#include "platform/media/Input.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"

namespace {

using menutest::MenuFixture;

class PhoneLayerTest : public MenuFixture {
protected:
    std::string ContentDir() const override { return DEADWAVE_SOURCE_DIR "/content"; }

    dw::UiWorld& Ui() { return *engine->system<dw::UiWorld>(); }

    // The screen a window of `window` CSS pixels gives the game, and the form it takes.
    float Hold(dw::Vec2 window) {
        const UiForm form = FormFor(window);
        const ScreenFit fit = FitScreen(window, FormReference(form, {1280, 720}));
        engine->system<dw::Screen>()->SetSize(static_cast<int>(fit.screen.x), static_cast<int>(fit.screen.y));
        layer.Arrange(*engine, form, settings);
        return fit.scale;
    }
    void Tab(const std::string& name) {
        auto* button = Find<dw::Button>("Menu Canvas/" + name);
        ASSERT_NE(button, nullptr);
        button->Click();
        Frames();
    }

    PhoneLayer layer;
    PhoneSettings settings;
};

const char* const kTabs[] = {"Maps Tab", "Character Tab", "Settings Tab", "Controls Tab"};

TEST_F(PhoneLayerTest, EveryMenuControlIsAFingertipOnAPhoneOnItsSideAndUpright) {
    LoadNow(0);
    Frames();
    for (const dw::Vec2 window : {dw::Vec2(844, 390), dw::Vec2(390, 844), dw::Vec2(640, 360)}) {
        const float scale = Hold(window);
        for (const char* tab : kTabs) {
            Tab(tab);
            const std::vector<ControlTap> taps = ControlTapAreas(Ui(), TapSide(scale));
            int measured = 0;
            for (const ControlTap& t : taps) {
                // The key bindings are for a keyboard; a phone never needs them.
                if (t.path.find(" Key ") != std::string::npos) continue;
                const std::string where = t.path + " at " + std::to_string(int(window.x)) + "x" + std::to_string(int(window.y));
                EXPECT_GE(t.area.width() * scale, kTapSideCss - 0.01f) << where;
                EXPECT_GE(t.area.height() * scale, kTapSideCss - 0.01f) << where;
                // The middle of its area presses the control itself.
                const dw::Vec2 at = TouchPressPoint(Ui(), TapSide(scale), t.area.centre());
                EXPECT_EQ(Ui().ControlAt<dw::UiControl>(FlipY(at, Ui().screenSize().y)), t.control) << where;
                ++measured;
            }
            EXPECT_GE(measured, 5) << tab;  // the tabs and Quit at least
        }
    }
}

TEST_F(PhoneLayerTest, TheUprightMenuStaysOnTheScreenWithTextsOfTwelvePixelsAtLeast) {
    LoadNow(0);
    Frames();
    const float scale = Hold({390, 844});
    const dw::Vec2 screen = Ui().screenSize();
    EXPECT_EQ(screen, dw::Vec2(700, 1515));
    const float floor = TextFloor(UiForm::Portrait, scale);
    for (const char* tab : kTabs) {
        Tab(tab);
        int texts = 0;
        for (const auto& root : scene->roots())
            for (auto* t : root->GetAllInChildren<dw::Text>(false)) {
                if (!t->IsActiveAndEnabled() || t->text.empty()) continue;
                const dw::ScreenRect r = Ui().RectOf(*t->Get<dw::RectPlacement>());
                const bool backdrop = r.size().x >= 4000;
                if (backdrop) continue;
                EXPECT_GE(std::max(static_cast<float>(t->fontSize), floor) * scale, kPortraitTextCss) << t->object().Path();
                EXPECT_GE(r.min.x, 0) << t->object().Path() << " on the " << tab;
                EXPECT_LE(r.max.x, screen.x) << t->object().Path() << " on the " << tab;
                EXPECT_GE(r.min.y, 0) << t->object().Path() << " on the " << tab;
                ++texts;
            }
        EXPECT_GE(texts, 6) << tab;
    }
    // Without the floor the smallest texts (20 pixels) would come out under 12.
    EXPECT_LT(20 * scale, kPortraitTextCss);
    EXPECT_EQ(TextFloor(UiForm::Standard, 1), 0);
}

TEST_F(PhoneLayerTest, PuttingThePhoneAwayBringsBackTheAuthoredLayout) {
    LoadNow(0);
    Frames();
    auto* play = Find<dw::RectPlacement>("Menu Canvas/MapPage/Play");
    const dw::ScreenRect authored = Ui().RectOf(*play);
    dw::SceneObject* touch = Obj("Menu Canvas/SettingsPage/Touch");
    ASSERT_NE(touch, nullptr);
    EXPECT_FALSE(touch->activeSelf()) << "the touch settings are not the desktop's";
    Hold({390, 844});
    EXPECT_NE(Ui().RectOf(*play).size(), authored.size());
    EXPECT_TRUE(touch->activeSelf());
    // The touch settings store what the window reads.
    Tab("Settings Tab");
    Find<dw::Dropdown>("Menu Canvas/SettingsPage/Touch/Stick Size")->SetValue(3);
    Find<dw::Dropdown>("Menu Canvas/SettingsPage/Touch/Left-handed")->SetValue(1);
    Find<dw::Dropdown>("Menu Canvas/SettingsPage/Touch/Vibration")->SetValue(0);
    const frontendprefs::Settings stored = frontendprefs::Read(&prefs);
    EXPECT_EQ(stored.stickSize, 1.5f);
    EXPECT_TRUE(stored.leftHanded);
    EXPECT_EQ(stored.vibration, 0);
    Hold({844, 390});
    Hold({1280, 720});
    EXPECT_EQ(Ui().RectOf(*play).min, authored.min);
    EXPECT_EQ(Ui().RectOf(*play).max, authored.max);
    EXPECT_FALSE(touch->activeSelf());
}

// The arena's touch controls as authored (content/scenes/ParkingLot.json), without the calls
// into the arena they would make.
class ArenaControlsTest : public PhoneLayerTest {
protected:
    void SetUp() override {
        PhoneLayerTest::SetUp();
        std::ifstream in(DEADWAVE_SOURCE_DIR "/content/scenes/ParkingLot.json");
        const nlohmann::json arena = nlohmann::json::parse(in);
        nlohmann::json controls;
        for (const auto& o : arena["objects"])
            if (o["name"] == "Canvas UI")
                for (const auto& c : o["children"])
                    if (c["name"] == "Controls") controls = c;
        ASSERT_FALSE(controls.is_null());
        for (auto& child : controls["children"])
            for (auto& component : child["components"]) {
                component.erase("calls");
                component.erase("onClick");
            }
        const nlohmann::json canvas{{"name", "Canvas UI"},
                                    {"components", {{{"type", "Canvas"}, {"referenceResolution", {1280, 720}}}}},
                                    {"children", {controls}}};
        const std::string text = canvas.dump();
        scenetext::LoadInto(*scene, {text});
        engine->system<dw::Screen>()->SetSize(1558, 720);
        stick = Find<dw::TouchStick>("Canvas UI/Controls/MoveStick");
        ASSERT_NE(stick, nullptr);
    }
    dw::Vec2 Centre(std::string_view path) {
        return ToPixels(Ui().RectOf(*Find<dw::RectPlacement>(path)), 720).centre();
    }
    dw::TouchStick* stick = nullptr;
};

TEST_F(ArenaControlsTest, TheWalkStickCentresWhereTheThumbLandsAndGoesHomeAfter) {
    layer.Arrange(*engine, UiForm::Compact, settings);
    const dw::Vec2 home = Centre("Canvas UI/Controls/MoveStick");
    ASSERT_TRUE(layer.FingerDown(*engine, 1, {500, 300}, false));
    EXPECT_EQ(Centre("Canvas UI/Controls/MoveStick"), dw::Vec2(500, 300));
    EXPECT_TRUE(stick->dragging());
    EXPECT_EQ(stick->Horizontal(), 0);
    // A thumb pushed right and up walks right and forward.
    EXPECT_TRUE(layer.FingerMove(*engine, 1, {500 + stick->radius, 300 - stick->radius}));
    EXPECT_NEAR(stick->Horizontal(), 0.7071f, 1e-3f);
    EXPECT_NEAR(stick->Vertical(), 0.7071f, 1e-3f);
    EXPECT_FALSE(layer.FingerMove(*engine, 2, {0, 0})) << "another finger is not the stick's";
    EXPECT_TRUE(layer.FingerUp(*engine, 1));
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(Centre("Canvas UI/Controls/MoveStick"), home);
    // The right half belongs to aiming; a thumb at the very edge keeps the ring on screen.
    EXPECT_FALSE(layer.FingerDown(*engine, 1, {1200, 300}, false));
    ASSERT_TRUE(layer.FingerDown(*engine, 1, {5, 715}, false));
    const dw::Vec2 edge = Centre("Canvas UI/Controls/MoveStick");
    EXPECT_GT(edge.x, 100);
    EXPECT_LT(edge.y, 620);
    // Meanwhile a second finger on the aim stick drags it, outside the interface's routing, so a
    // recording holds the stick's values and no press where a stick happened to stand.
    auto* aim = Find<dw::TouchStick>("Canvas UI/Controls/AimStick");
    ASSERT_TRUE(layer.FingerDown(*engine, 2, Centre("Canvas UI/Controls/AimStick"), false));
    EXPECT_TRUE(aim->dragging());
    EXPECT_EQ(Ui().Captured(2), nullptr);
    EXPECT_TRUE(layer.FingerMove(*engine, 2, Centre("Canvas UI/Controls/AimStick") + dw::Vec2(aim->radius, 0)));
    EXPECT_NEAR(aim->Horizontal(), 1, 1e-4f);
    EXPECT_TRUE(layer.FingerUp(*engine, 2));
    EXPECT_FALSE(aim->dragging());
    layer.FingerUp(*engine, 1);
}

TEST_F(ArenaControlsTest, APhoneBuzzesWhenTheCharacterIsHitAndAtEachBlast) {
    scenetext::LoadInto(*scene, {R"({ "name": "Hero", "tag": "Player", "components": [ { "type": "Animator", "controller": "controllers/player_pistol.json" }, { "type": "PlayerHealth" } ] })",
                                 R"({ "name": "Blast", "components": [ { "type": "ParticleEffect", "kind": "explosion", "duration": 2 } ] })"});
    Frames();
    EXPECT_EQ(layer.HapticPulse(*engine), 0);
    Find<PlayerHealth>("Hero")->TakeDamage(10);
    EXPECT_GT(layer.HapticPulse(*engine), 0);
    EXPECT_EQ(layer.HapticPulse(*engine), 0) << "one buzz a hit";
    auto* blast = Find<dw::ParticleEffect>("Blast");
    blast->Play();
    const int bang = layer.HapticPulse(*engine);
    EXPECT_GT(bang, 0);
    Frames();
    EXPECT_EQ(layer.HapticPulse(*engine), 0) << "one buzz a blast";
    // The same effect played again once it has ended is another blast.
    blast->Stop();
    EXPECT_EQ(layer.HapticPulse(*engine), 0);
    blast->Play();
    EXPECT_EQ(layer.HapticPulse(*engine), bang);
}

TEST_F(ArenaControlsTest, LeftHandedSwapsTheSticksAndTheSizeSettingScalesThem) {
    const dw::Vec2 move = Centre("Canvas UI/Controls/MoveStick");
    const dw::Vec2 aim = Centre("Canvas UI/Controls/AimStick");
    const dw::Vec2 pause = Centre("Canvas UI/Controls/Pause");
    const float radius = stick->radius;
    settings.leftHanded = true;
    layer.Arrange(*engine, UiForm::Compact, settings);
    // On a screen wider than the canvas the mirror keeps each one's distance from its edge.
    EXPECT_FLOAT_EQ(Centre("Canvas UI/Controls/MoveStick").x, 1558 - move.x);
    EXPECT_FLOAT_EQ(Centre("Canvas UI/Controls/AimStick").x, 1558 - aim.x);
    EXPECT_FLOAT_EQ(Centre("Canvas UI/Controls/MoveStick").y, move.y);
    EXPECT_EQ(Centre("Canvas UI/Controls/Pause"), pause);
    // The walk half is now the right one, where a press on the pause button stays the button's.
    EXPECT_FALSE(layer.FingerDown(*engine, 1, pause, true));
    ASSERT_TRUE(layer.FingerDown(*engine, 1, {1200, 300}, true));
    layer.FingerUp(*engine, 1);

    settings = {1.5f, false};
    layer.Arrange(*engine, UiForm::Compact, settings);
    EXPECT_FLOAT_EQ(stick->radius, radius * 1.5f);
    EXPECT_FLOAT_EQ(Ui().RectOf(*stick->placement()).size().x, 260 * 1.5f);
    EXPECT_EQ(Centre("Canvas UI/Controls/MoveStick"), move * 1.5f + dw::Vec2(0, 720 - 720 * 1.5f))
        << "grown about the bottom-left corner it is anchored to";
    settings = {};
    layer.Arrange(*engine, UiForm::Standard, settings);
    EXPECT_EQ(Centre("Canvas UI/Controls/MoveStick"), move);
    EXPECT_FLOAT_EQ(stick->radius, radius);
}

}  // namespace
