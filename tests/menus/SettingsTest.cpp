#include <gtest/gtest.h>

#include <map>
#include <string>

#include "menus/Background.h"
#include "menus/CursorChanger.h"
#include "menus/MenuFixture.h"
#include "menus/OptionsMenu.h"
#include "menus/SetVolume.h"
#include "menus/UISounds.h"
#include "platform/content/Assets.h"
#include "platform/media/Audio.h"
#include "platform/media/Display.h"
#include "platform/media/Picture.h"

namespace {

using menutest::MenuFixture;

// The settings page: the quality dropdown, authored at level 0, and the two sliders, authored at
// 1, whose changes apply their volume.
constexpr std::string_view kSettings = R"({ "name": "Settings", "components": [
    { "type": "OptionsMenu", "qualitydropdown": "Settings/Quality#Dropdown" },
    { "type": "SetVolume", "musicmixer": "mixers/music.json", "sfxmixer": "mixers/sfx.json",
      "music": "Settings/Music#Slider", "sfx": "Settings/Effects#Slider" } ],
  "children": [
    { "name": "Quality", "components": [ { "type": "Dropdown", "options": ["Low", "Medium", "High", "Ultra"] } ] },
    { "name": "Music", "components": [ { "type": "Slider", "value": 1,
        "onValueChanged": [ { "target": "Settings#SetVolume", "operation": "SetLevelmusic" } ] } ] },
    { "name": "Effects", "components": [ { "type": "Slider", "value": 1,
        "onValueChanged": [ { "target": "Settings#SetVolume", "operation": "SetLevelsfx" } ] } ] } ] })";

// Preferences a test wants the page to start from must be set before LoadSettings, which also
// steps the frame that brings them into the controls.
class SettingsTest : public MenuFixture {
protected:
    void LoadSettings() {
        Load({kSettings});
        Frames();
    }
    // Reads the level from the mixer asset itself. This works because loading the same path again
    // gives the mixer the page has been changing. Both mixers name their level "MusicVol", the
    // effects one too. 999 stands for a mixer or level that wasn't found and is far from every
    // level expected here, so the comparison fails.
    float Level(const char* mixer) {
        std::string error;
        auto m = dw::Assets::Load<dw::AudioMixer>(mixer, error);
        return m ? m->GetFloat("MusicVol").value_or(999) : 999;
    }
    dw::QualitySettings& Quality() { return *engine->system<dw::QualitySettings>(); }
    dw::Dropdown* QualityDropdown() { return Find<dw::Dropdown>("Settings/Quality"); }
};

// The page is authored with level 0 and sliders at 1, so 2, 0.5 and 0.3 can only come from the
// defaults. The levels follow 20 * log10(value): 0.5 gives about -6.02 dB and 0.3 about -10.46 dB.
// The volumes are thus applied at start, while the quality level is only selected.
TEST_F(SettingsTest, AFreshInstallShowsLevelTwoAndTheDefaultVolumesWithoutApplyingTheLevel) {
    LoadSettings();
    EXPECT_EQ(QualityDropdown()->value(), 2);
    EXPECT_EQ(Quality().setCount(), 0) << "the stored level is selected, not applied";
    EXPECT_FLOAT_EQ(Find<dw::Slider>("Settings/Music")->value(), 0.5f);
    EXPECT_FLOAT_EQ(Find<dw::Slider>("Settings/Effects")->value(), 0.3f);
    EXPECT_NEAR(Level("mixers/music.json"), -6.0206f, 1e-3f);
    EXPECT_NEAR(Level("mixers/sfx.json"), -10.4576f, 1e-3f);
}

TEST_F(SettingsTest, StoredSettingsAreShownAtStart) {
    prefs.SetInt("Quality", 1);
    prefs.SetFloat("MusicVolume", 0.8f);
    prefs.SetFloat("SFXVolume", 0.1f);
    LoadSettings();
    EXPECT_EQ(QualityDropdown()->value(), 1);
    EXPECT_FLOAT_EQ(Find<dw::Slider>("Settings/Music")->value(), 0.8f);
    EXPECT_FLOAT_EQ(Find<dw::Slider>("Settings/Effects")->value(), 0.1f);
    EXPECT_NEAR(Level("mixers/sfx.json"), -20.0f, 1e-4f);
}

// Full volume is 0 dB and each tenfold drop takes off 20 dB, so 0.1 gives -20. Zero has no finite
// logarithm and must give the fixed silence level instead.
TEST_F(SettingsTest, SliderValuesBecomeDecibelsOnTheMusicVolLevelAndAreStored) {
    LoadSettings();
    struct Case {
        float value;
        float dB;
    };
    for (const Case& c : {Case{1, 0}, Case{0.5f, -6.0206f}, Case{0.3f, -10.4576f}, Case{0.1f, -20},
                          Case{0, dw::kSilenceDecibels}}) {
        SCOPED_TRACE(c.value);
        // SetValue runs the slider's authored onValueChanged, which calls SetLevelmusic or
        // SetLevelsfx. Each case differs from the one before, and the first from the defaults, so
        // every set is a real change.
        Find<dw::Slider>("Settings/Music")->SetValue(c.value);
        Find<dw::Slider>("Settings/Effects")->SetValue(c.value);
        EXPECT_NEAR(Level("mixers/music.json"), c.dB, 1e-3f);
        EXPECT_NEAR(Level("mixers/sfx.json"), c.dB, 1e-3f);
        // The fallback of -1 is no slider value, so a setting that was never stored can't pass.
        EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume", -1), c.value);
        EXPECT_FLOAT_EQ(prefs.GetFloat("SFXVolume", -1), c.value);
    }
}

TEST_F(SettingsTest, EveryEnablingAddsAListenerSoOneChangeAppliesOncePerEnabling) {
    LoadSettings();
    dw::SceneObject* page = Obj("Settings");
    // Loading enables the page once and this loop twice more. Disabling doesn't take the listener
    // off, so three are attached and the single change to 3 below is applied three times.
    for (int i = 0; i < 2; ++i) {
        page->SetActive(false);
        page->SetActive(true);
    }
    EXPECT_EQ(Quality().setCount(), 0) << "re-selecting the stored level changes nothing";
    QualityDropdown()->SetValue(3);
    EXPECT_EQ(Quality().setCount(), 3);
    EXPECT_EQ(Quality().GetQualityLevel(), 3);
    EXPECT_TRUE(Quality().expensiveChangesApplied());
    EXPECT_EQ(prefs.GetInt("Quality", -1), 3);

    QualityDropdown()->SetValue(3);  // the value it has: no change, no apply
    EXPECT_EQ(Quality().setCount(), 3);
}

// ---------------------------------------------------------------- music, clicks, cursor

class SoundsTest : public MenuFixture {
protected:
    std::string ClipOf(std::string_view path) {
        const auto& clip = Find<dw::AudioSource>(path)->clip;
        return clip ? clip->name : "<none>";
    }
};

TEST_F(SoundsTest, BackgroundPicksItsClipBeforeTheFirstFrameAndPlaysOnlyWhenAsked) {
    Load({R"({ "name": "Music", "components": [ { "type": "AudioSource", "loop": true },
        { "type": "Background", "backMusic": ["sounds/two.json"] } ] })"});
    // Loading alone chooses nothing. The pick comes with the first frame, and even then the source
    // stays silent until PlayMusic.
    EXPECT_EQ(ClipOf("Music"), "<none>");
    Frames();
    EXPECT_EQ(ClipOf("Music"), "two");
    EXPECT_FALSE(Find<dw::AudioSource>("Music")->IsPlaying());
    Find<Background>("Music")->PlayMusic();
    EXPECT_TRUE(Find<dw::AudioSource>("Music")->IsPlaying());
}

// 600 draws over three clips should give about 200 each. The standard deviation is sqrt(600 * 1/3
// * 2/3), about 11.5, so the tolerance of 60 is over five deviations: chance alone will hardly
// ever fail this, while a clearly uneven pick will.
TEST_F(SoundsTest, EachCandidateClipIsEquallyLikely) {
    constexpr int kDraws = 600;
    const std::string clips = R"(["sounds/one.json", "sounds/two.json", "sounds/three.json"])";
    Load({R"({ "name": "Click", "components": [ { "type": "AudioSource" },
        { "type": "UISounds", "UISound": )" +
          clips + " } ] }"});
    // Background picks once per object, so every draw needs an object of its own. UISounds picks
    // at each call to random(), so one object serves for all its draws.
    for (int i = 0; i < kDraws; ++i)
        Load({R"({ "name": "Music)" + std::to_string(i) +
              R"(", "components": [ { "type": "AudioSource" },
            { "type": "Background", "backMusic": )" +
              clips + " } ] }"});
    Frames();
    std::map<std::string, int> music, clicks;
    for (int i = 0; i < kDraws; ++i) ++music[ClipOf("Music" + std::to_string(i))];
    auto* click = Find<dw::AudioSource>("Click");
    for (int i = 0; i < kDraws; ++i) {
        Find<UISounds>("Click")->random();
        EXPECT_TRUE(click->IsPlaying());
        ++clicks[ClipOf("Click")];
    }
    // Every call starts the source again, even while the previous clip is still playing.
    EXPECT_EQ(click->playCount(), static_cast<uint32_t>(kDraws));
    for (const auto* counts : {&music, &clicks}) {
        ASSERT_EQ(counts->size(), 3u);
        for (const auto& [name, n] : *counts) EXPECT_NEAR(n, kDraws / 3, 60) << name;
    }
}

// Repeated, because a pick that could run past a list of one might still land right on a single
// try.
TEST_F(SoundsTest, ASingleCandidateIsAlwaysTheOneChosen) {
    constexpr int kDraws = 20;
    Load({R"({ "name": "Click", "components": [ { "type": "AudioSource" },
        { "type": "UISounds", "UISound": ["sounds/three.json"] } ] })"});
    for (int i = 0; i < kDraws; ++i)
        Load({R"({ "name": "Music)" + std::to_string(i) +
              R"(", "components": [ { "type": "AudioSource" },
            { "type": "Background", "backMusic": ["sounds/one.json"] } ] })"});
    Frames();
    for (int i = 0; i < kDraws; ++i) {
        EXPECT_EQ(ClipOf("Music" + std::to_string(i)), "one");
        Find<UISounds>("Click")->random();
        EXPECT_EQ(ClipOf("Click"), "three");
    }
}

// Nothing to pick from: the source keeps the clip authored on it.
TEST_F(SoundsTest, WithNoCandidatesTheSourcesOwnClipIsUsed) {
    Load(
        {R"({ "name": "Music", "components": [ { "type": "AudioSource", "clip": "sounds/one.json" },
              { "type": "Background" } ] })",
         R"({ "name": "Click", "components": [ { "type": "AudioSource", "clip": "sounds/two.json" },
              { "type": "UISounds" } ] })"});
    Frames();
    EXPECT_EQ(ClipOf("Music"), "one");
    // An empty list skips only the choice of clip; the sound is still played.
    Find<UISounds>("Click")->random();
    EXPECT_EQ(ClipOf("Click"), "two");
    EXPECT_TRUE(Find<dw::AudioSource>("Click")->IsPlaying());
}

TEST_F(SoundsTest, TheCursorImageIsSetWithItsHotSpotAtTheTopLeft) {
    Load(
        {R"({ "name": "Cursor", "components": [ { "type": "CursorChanger", "cursor": "pictures/cursor.json" } ] })"});
    const dw::Cursor& cursor = *engine->system<dw::Cursor>();
    EXPECT_FALSE(cursor.HasImage());
    Frames();
    // Fatal, since the next line reads through the image. It arrives with the first frame, not
    // with loading.
    ASSERT_NE(cursor.image(), nullptr);
    EXPECT_EQ(cursor.image()->path, "pictures/cursor.json");
    EXPECT_EQ(cursor.hotspot(), dw::Vec2(0, 0));
    EXPECT_EQ(cursor.mode(), dw::CursorMode::Auto);
}

}  // namespace
