// The music's cost: a second of each score's busiest section (the menu's calm, the arenas'
// frenzy), in the blocks of 1024 frames the sound output asks for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sound/MusicScore.h"
#include "app/sound/MusicSynth.h"
#include "platform/content/Assets.h"
#include "platform/media/Audio.h"

namespace {

const char* const kScores[] = {"music", "music_lot", "music_camp", "music_station"};

void BM_MusicSecond(benchmark::State& state) {
    std::string error;
    const auto score = LoadMusicScoreFile(dw::Assets::FullPath(std::string("music/") + kScores[state.range(0)] + ".json"), error);
    if (!score) {
        state.SkipWithError(error.c_str());
        return;
    }
    MusicSynth synth(*score);
    synth.Request(state.range(0) == 0 ? MusicSection::Calm : MusicSection::Frenzy);
    std::vector<float> block(2 * 1024);
    // Past the first bar, where the section asked for plays.
    for (int i = 0; i < 200; ++i) synth.Render(block.data(), 1024);
    for (auto _ : state) {
        for (int i = 0; i < 43; ++i) synth.Render(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetLabel(score->name);
}
BENCHMARK(BM_MusicSecond)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Making one effect clip's samples from its patch, as the sound output does ahead of its first
// sound: each is made whole in one frame, so the longest is the most a frame can take for it.
void BM_ClipSynthesis(benchmark::State& state) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dw::Assets::FullPath("sounds")))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    const std::string name = names.at(static_cast<size_t>(state.range(0)) % names.size());
    const std::string file = dw::Assets::FullPath("sounds/" + name + ".json");
    for (auto _ : state) {
        std::string error;
        const auto clip = dw::LoadSoundPatchFile(file, error);
        if (!clip) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(clip->samples().data());
    }
    state.SetLabel(name);
}
BENCHMARK(BM_ClipSynthesis)->DenseRange(0, 26)->Unit(benchmark::kMillisecond);

}  // namespace
