#pragma once
// An arena's music as a score the game plays itself: a key, a tempo, a chord progression and, for
// each part of a match, how the band plays (drum patterns, the bass line, how the chords are
// played, how busy the lead is). Read from content/music/<clip name>.json; MusicSynth renders it
// as it plays, so nothing is synthesized ahead. See content/music/README.md for the format.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The parts of a match the music follows.
enum class MusicSection { Calm, Fight, Frenzy, Close };
inline constexpr int kMusicSections = 4;
const char* MusicSectionName(MusicSection s);

struct MusicScore {
    enum class Scale { Minor, Dorian, Phrygian, Harmonic };
    enum class Wave { Sine, Square, Saw, Triangle };
    enum class Chords { None, Pad, Stabs, Arp };

    // How the band plays one section. A pattern is 16 steps (sixteenth notes) of one bar:
    // 'x' a hit, 'o' a soft hit, '.' a rest; the bass's 'x' is the chord's root, 'o' its octave
    // and '-' holds the note before.
    struct Part {
        std::string kick, snare, hat, bass;
        Chords chords = Chords::Pad;
        float lead = 0;      // share of eighth notes the lead plays, 0 to 1
        int leadOctave = 0;  // octaves above the lead's own range, 0 to 2
        float level = 1;     // the section's gain
    };

    std::string name;
    float tempo = 100;  // beats a minute (four sixteenths a beat)
    int root = 57;      // MIDI note of the key's root, as the chords sound (A3)
    Scale scale = Scale::Minor;
    Wave lead = Wave::Square;
    uint32_t seed = 1;  // the lead's phrases
    std::vector<int> progression;  // scale degrees 1 to 7, one chord a bar
    int closeBars = 2;             // bars the close plays before the music ends
    // By section; a section the score leaves out plays another (Frenzy: Fight, Close: Calm).
    std::array<std::optional<Part>, kMusicSections> parts;

    const Part& PartFor(MusicSection s) const;
    // Seconds of one bar.
    float BarSeconds() const { return 240.0f / tempo; }
};

// Reads a score (a full path); nullopt with `error` naming the file and the key on failure.
std::optional<MusicScore> LoadMusicScoreFile(const std::string& file, std::string& error);
