// Music scores, and a moment of each section they play.
#include <vector>

#include "app/sound/MusicScore.h"
#include "app/sound/MusicSynth.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzinput::AsFile(data, size, ".json");
    std::string error;
    const auto score = LoadMusicScoreFile(file, error);
    fuzzinput::ExpectReason(score.has_value(), error, file);
    if (!score) return 0;
    std::vector<float> out(2 * 4096);
    MusicSynth synth(*score);
    for (MusicSection s : {MusicSection::Calm, MusicSection::Fight, MusicSection::Frenzy, MusicSection::Close}) {
        synth.Request(s);
        for (int i = 0; i < 2; ++i) {
            synth.Render(out.data(), 4096);
            for (float v : out)
                if (!(v >= -1 && v <= 1)) __builtin_trap();
        }
    }
    return 0;
}
