#include "platform/media/Audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "ScratchPath.h"

namespace fs = std::filesystem;

namespace {

using dw::AudioClip;
using dw::AudioSource;
using dw::AudioWorld;

std::shared_ptr<const AudioClip> Clip(const char* name, float seconds) {
    return std::make_shared<AudioClip>(name,
                                       std::vector<float>(static_cast<size_t>(seconds * dw::kAudioSampleRate), 0.0f));
}

// Writes patch or mixer texts to a scratch folder.
class ScratchFiles {
public:
    ScratchFiles()
        : dir_(fs::temp_directory_path() / ("dw_audio_test_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~ScratchFiles() { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }

private:
    fs::path dir_;
};

TEST(AudioDecibelsTest, ConvertBothWays) {
    struct Case {
        float linear, dB;
    } cases[] = {{1, 0}, {0.5f, -6.0206f}, {0.3f, -10.4576f}, {0.1f, -20}, {10, 20}};
    for (const Case& c : cases) {
        EXPECT_NEAR(dw::LinearToDecibels(c.linear), c.dB, 1e-3) << c.linear;
        EXPECT_NEAR(dw::DecibelsToLinear(c.dB), c.linear, 1e-4) << c.dB;
    }
    // Silence is -80 dB both ways, never minus infinity.
    EXPECT_EQ(dw::LinearToDecibels(0), -80);
    EXPECT_EQ(dw::LinearToDecibels(-1), -80);
    EXPECT_EQ(dw::LinearToDecibels(1e-6f), -80);
    EXPECT_EQ(dw::DecibelsToLinear(-80), 0);
    EXPECT_EQ(dw::DecibelsToLinear(-200), 0);
}

TEST(AudioMixerTest, ExposedParametersAreClampedAndFeedTheGroups) {
    dw::AudioMixer m;
    m.Expose("MusicVol", 0);
    m.Expose("SFXVol", -6);
    m.groups = {{"Master", {"MusicVol"}}, {"Effects", {"MusicVol", "SFXVol"}}};

    EXPECT_FALSE(m.SetFloat("Volume", -3));
    EXPECT_FALSE(m.GetFloat("Volume").has_value());
    EXPECT_TRUE(m.SetFloat("MusicVol", std::log10(0.0f) * 20));  // a slider at 0
    EXPECT_EQ(*m.GetFloat("MusicVol"), -80);
    EXPECT_EQ(m.GroupGain("Master"), 0);
    EXPECT_EQ(m.GroupGain("Effects"), 0);

    m.SetFloat("MusicVol", dw::LinearToDecibels(0.5f));
    EXPECT_NEAR(m.GroupGain("Master"), 0.5f, 1e-4);
    EXPECT_NEAR(m.GroupGain("Effects"), 0.5f * dw::DecibelsToLinear(-6), 1e-4);
    EXPECT_NEAR(m.GroupGain(""), 0.5f, 1e-4);  // the first group
    m.SetFloat("SFXVol", 100);
    EXPECT_EQ(*m.GetFloat("SFXVol"), 20);
    m.ResetParameters();
    EXPECT_EQ(*m.GetFloat("SFXVol"), -6);
    EXPECT_EQ(*m.GetFloat("MusicVol"), 0);
}

TEST(AudioMixerTest, ContentMixersExposeTheVolumeParameters) {
    for (const char* path : {"mixers/music.json", "mixers/sfx.json"}) {
        std::string error;
        auto m = dw::Assets::Load<dw::AudioMixer>(path, error);
        ASSERT_NE(m, nullptr) << error;
        EXPECT_TRUE(m->HasParameter("MusicVol")) << path;
        EXPECT_TRUE(m->HasParameter("SFXVol")) << path;
        EXPECT_FALSE(m->groups.empty());
    }
}

TEST(AudioMixerTest, LoaderErrorsNameTheFileAndTheKey) {
    ScratchFiles files;
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"parameters": {"MusicVol": 0}, "groups": [{"name": "Master", "parameters": ["Vol"]}]})",
         "groups[0].parameters[0]: \"Vol\" is not an exposed parameter"},
        {R"({"parameters": {"MusicVol": -90}, "groups": [{"name": "Master"}]})",
         "parameters.MusicVol: must be from -80"},
        {R"({"parameters": {"MusicVol": 0}})", "groups: missing"},
        {R"({"parameters": {"MusicVol": 0}, "groups": [{"name": "A"}, {"name": "A"}]})",
         "groups[1].name: a group of that name"},
        {R"({"parameters": {"MusicVol": 0}, "groups": [{"name": "A", "gain": 1}]})",
         "groups[0].gain: unknown key"},
        {R"({"params": {}})", "params: unknown key"},
        {R"({"parameters": {"MusicVol": -1e999}, "groups": [{"name": "A"}]})", "not valid JSON"},
        {R"({"parameters": {"MusicVol": -1e300}, "groups": [{"name": "A"}]})",
         "parameters.MusicVol: must be from -80"},
    };
    for (const Case& c : cases) {
        std::string file = files.Write("mixer.json", c.text);
        std::string error;
        EXPECT_EQ(dw::LoadMixerFile(file, error), nullptr) << c.text;
        EXPECT_EQ(error.rfind(file + ": " + c.expected, 0), 0u) << error;
    }
}

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSource* MakeSource(const char* name, float clipSeconds) {
        auto* s = e.CreateObject(name)->Add<AudioSource>();
        s->clip = Clip(name, clipSeconds);
        return s;
    }
    dw::Engine e;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthInRealTimeAndRestartsOnPlay) {
    AudioSource* shot = MakeSource("Shot", 0.5f);
    e.SetTimeScale(0);  // sounds go on while the game is frozen
    EXPECT_FALSE(shot->IsPlaying());
    shot->Play();
    e.StepFrame(0.25f);
    EXPECT_TRUE(shot->IsPlaying());
    EXPECT_FLOAT_EQ(shot->time(), 0.25f);
    e.StepFrame(0.125f);
    shot->Play();  // cuts off and starts again
    EXPECT_EQ(shot->time(), 0);
    EXPECT_EQ(shot->playCount(), 2u);
    e.StepFrame(0.25f);
    e.StepFrame(0.125f);
    EXPECT_TRUE(shot->IsPlaying());
    EXPECT_FLOAT_EQ(shot->time(), 0.375f);
    e.StepFrame(0.125f);
    EXPECT_FALSE(shot->IsPlaying());
    EXPECT_EQ(shot->time(), 0);

    // A frame longer than the engine's delta cap still counts in full for sound.
    shot->Play();
    e.StepFrame(0.6f);
    EXPECT_FALSE(shot->IsPlaying());
}

TEST_F(AudioSourceTest, LoopStopNoClipAndDisable) {
    AudioSource* music = MakeSource("Music", 0.5f);
    music->loop = true;
    music->Play();
    for (int i = 0; i < 7; ++i) e.StepFrame(0.25f);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->time(), 0.25f);  // 1.75 s into a 0.5 s loop
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());

    music->Play();
    music->SetEnabled(false);
    EXPECT_FALSE(music->IsPlaying());
    music->Play();
    EXPECT_FALSE(music->IsPlaying());  // a disabled source does not play
    music->SetEnabled(true);
    music->clip = nullptr;
    music->Play();
    EXPECT_FALSE(music->IsPlaying());

    // Play on awake starts on every enabling.
    AudioSource* frenzy = MakeSource("Frenzy", 1);
    frenzy->playOnAwake = true;
    frenzy->object().SetActive(false);
    frenzy->object().SetActive(true);
    EXPECT_TRUE(frenzy->IsPlaying());
}

TEST_F(AudioSourceTest, WorldListsPlayingVoicesForTheFrontend) {
    auto mixer = std::make_shared<dw::AudioMixer>();
    mixer->Expose("SFXVol", 0);
    mixer->groups = {{"Master", {"SFXVol"}}};
    mixer->SetFloat("SFXVol", dw::LinearToDecibels(0.5f));

    AudioSource* a = MakeSource("A", 1);
    AudioSource* b = MakeSource("B", 0.25f);
    a->object().SetPosition(dw::Vec3(1, 2, 3));
    a->volume = 0.5f;
    a->mixer = mixer;
    a->Play();
    b->Play();
    auto* world = e.system<AudioWorld>();
    world->PlayOneShotAt(Clip("Boom", 0.5f), dw::Vec3(5, 0, 0));

    auto voices = world->Playing();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].source, a);
    EXPECT_NEAR(voices[0].gain, 0.25f, 1e-4);
    EXPECT_EQ(voices[0].position, dw::Vec3(1, 2, 3));
    EXPECT_EQ(voices[2].source, nullptr);
    EXPECT_EQ(voices[2].position, dw::Vec3(5, 0, 0));

    e.StepFrame(0.25f);
    voices = world->Playing();
    ASSERT_EQ(voices.size(), 2u);  // B has ended
    EXPECT_FLOAT_EQ(voices[0].time, 0.25f);
    uint64_t firstId = voices[0].id;
    a->Play();
    EXPECT_NE(world->Playing()[0].id, firstId);  // a restart is a new voice

    e.Destroy(&a->object());
    e.StepFrame(0.25f);
    EXPECT_TRUE(world->Playing().empty());  // the one-shot ended at 0.5 s too
}

TEST(AudioPatchTest, ContentPatchesSynthesizeToTheirLength) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    } cases[] = {{"shot", 0.05f, 1},       {"shotgun", 0.05f, 1.5f},   {"rocket", 0.2f, 3},
                 {"flame", 0.2f, 3},       {"explosion", 0.3f, 4},     {"impact1", 0.02f, 0.6f},
                 {"impact2", 0.02f, 0.6f}, {"click", 0.01f, 0.3f},     {"frenzy", 0.3f, 4},
                 {"music", 2, 30},         {"zombie_hit", 0.05f, 1.5f}};
    for (const Case& c : cases) {
        std::string error;
        auto clip = dw::Assets::Load<AudioClip>(std::string("sounds/") + c.name + ".json", error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->name, c.name);
        EXPECT_GE(clip->length(), c.minSeconds) << c.name;
        EXPECT_LE(clip->length(), c.maxSeconds) << c.name;
        float peak = 0;
        for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.05f) << c.name << " is silent";
        EXPECT_LE(peak, 1.0f);
    }
}

// A patch's clip knows its length before it makes its samples, and makes them once.
TEST(AudioPatchTest, ClipHasItsLengthBeforeItsSamples) {
    dw::SoundPatch p;
    p.name = "blip";
    p.length = 0.0123f;  // 542.43 samples: rounded to 542
    p.layers = {dw::SoundLayer{}};
    const auto clip = dw::Synthesize(p);
    const uint64_t before = AudioClip::Rendered();
    EXPECT_EQ(clip->frameCount(), 542u);
    EXPECT_FLOAT_EQ(clip->length(), 542.0f / dw::kAudioSampleRate);
    EXPECT_EQ(clip->name, "blip");
    EXPECT_EQ(AudioClip::Rendered(), before);
    const std::vector<float>& samples = clip->samples();
    EXPECT_EQ(samples.size(), 542u);
    EXPECT_EQ(&clip->samples(), &samples);
    EXPECT_EQ(AudioClip::Rendered(), before + 1);
}

TEST(AudioPatchTest, LayersSoundOnlyInTheirSpanAndRepeatTheSameWay) {
    dw::SoundPatch p;
    p.length = 1;
    p.seed = 7;
    dw::SoundLayer noise;
    noise.type = dw::SoundLayer::Type::Noise;
    noise.start = 0.25f;
    noise.end = 0.5f;
    p.layers = {noise};
    auto clip = dw::Synthesize(p);
    ASSERT_EQ(clip->samples().size(), 44100u);
    auto peak = [&](float from, float to) {
        float m = 0;
        for (size_t i = static_cast<size_t>(from * 44100); i < static_cast<size_t>(to * 44100); ++i)
            m = std::max(m, std::abs(clip->samples()[i]));
        return m;
    };
    EXPECT_EQ(peak(0, 0.25f), 0);
    EXPECT_GT(peak(0.3f, 0.45f), 0.5f);
    EXPECT_EQ(peak(0.5f, 1), 0);
    EXPECT_EQ(dw::Synthesize(p)->samples(), clip->samples());  // same seed, same sound
    p.seed = 8;
    EXPECT_NE(dw::Synthesize(p)->samples(), clip->samples());
}

TEST(AudioPatchTest, LoaderErrorsNameTheFileAndTheKey) {
    ScratchFiles files;
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"layers": [{"type": "tone", "freq": 200}]})", "length: missing"},
        {R"({"length": 1, "layers": []})", "layers: expected a non-empty array"},
        {R"({"length": 1, "layers": [{"type": "chord"}]})",
         "layers[0].type: expected one of tone, noise, sweep"},
        {R"({"length": 1, "layers": [{"type": "tone"}]})", "layers[0].freq: missing"},
        {R"({"length": 1, "layers": [{"type": "noise"}, {"type": "tone", "freq": 9, "wave": "sqr"}]})",
         "layers[1].wave: expected one of sine, square, saw, triangle"},
        {R"({"length": 1, "layers": [{"type": "noise", "freq": 100}]})",
         "layers[0].freq: unknown key for a noise layer"},
        {R"({"length": 1, "layers": [{"type": "noise", "wobble": 1}]})",
         "layers[0].wobble: unknown key for a noise layer"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 90, "highpass": -5}]})",
         "layers[0].highpass: must be from 0 to 22050"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 90, "wobble": 13}]})",
         "layers[0].wobble: must be from 0 to 12"},
        {R"({"length": 1, "layers": [{"type": "sweep", "from": 900}]})", "layers[0].to: missing"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 90000}]})",
         "layers[0].freq: must be from 1 to 22050"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 90, "sustain": "half"}]})",
         "layers[0].sustain: expected a number"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 90, "start": 0.5, "end": 0.2}]})",
         "layers[0].end: must be after start"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 90, "start": 2}]})",
         "layers[0].start: must be before"},
        {R"({"length": 1, "volume": 1, "layers": [{"type": "noise"}]})", "volume: unknown key"},
        {R"([1, 2])", "expected an object"},
        {R"({"length": 1e999, "layers": [{"type": "noise"}]})", "not valid JSON"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 1e300}]})",
         "layers[0].freq: must be from 1 to 22050"},
        {R"({"length": 1, "seed": 4294967296, "layers": [{"type": "noise"}]})",
         "seed: expected a whole number from 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        std::string file = files.Write("patch.json", c.text);
        std::string error;
        EXPECT_EQ(dw::LoadSoundPatchFile(file, error), nullptr) << c.text;
        EXPECT_EQ(error.rfind(file + ": " + c.expected, 0), 0u) << error;
    }
}

}  // namespace

// The filters on every kind of layer: a low square tone loses its body to the high-pass and its
// edges to the low-pass; a wobble bends a tone's pitch without changing its level.
TEST(AudioPatchTest, FiltersAndWobbleShapeEveryLayer) {
    auto energy = [](const dw::SoundPatch& p) {
        const auto clip = dw::Synthesize(p);
        double e = 0;
        for (float s : clip->samples()) e += static_cast<double>(s) * s;
        return e;
    };
    auto differences = [](const dw::SoundPatch& p) {  // how much of it is high
        const auto clip = dw::Synthesize(p);
        const auto& x = clip->samples();
        double e = 0;
        for (size_t i = 1; i < x.size(); ++i) e += static_cast<double>(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        return e;
    };
    dw::SoundPatch p;
    p.length = 0.5f;
    dw::SoundLayer tone;
    tone.frequency = 100;
    tone.wave = dw::SoundLayer::Wave::Square;
    tone.gain = 0.5f;
    p.layers = {tone};
    const double plain = energy(p), plainHigh = differences(p);
    p.layers[0].highpass = 2000;
    EXPECT_LT(energy(p), plain * 0.3);
    p.layers[0].highpass = 0;
    p.layers[0].cutoff = 300;
    EXPECT_LT(differences(p), plainHigh * 0.2);
    p.layers[0].cutoff = 0;
    p.layers[0].wave = dw::SoundLayer::Wave::Sine;
    const auto still = dw::Synthesize(p)->samples();
    p.layers[0].wobble = 2;
    const auto bent = dw::Synthesize(p)->samples();
    EXPECT_NE(bent, still);
    EXPECT_NEAR(energy(p), energy([&] { auto q = p; q.layers[0].wobble = 0; return q; }()), plain * 0.05);

    std::string error;
    const std::string file = ScratchPath("wobble.json").string();
    std::ofstream(file) << R"({"length": 0.2, "layers": [{"type": "sweep", "from": 200, "to": 100, "wobble": 1, "cutoff": 900, "highpass": 120}]})";
    const auto read = dw::ReadSoundPatchFile(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_FLOAT_EQ(read->layers[0].wobble, 1);
    EXPECT_FLOAT_EQ(read->layers[0].cutoff, 900);
    EXPECT_FLOAT_EQ(read->layers[0].highpass, 120);
}
