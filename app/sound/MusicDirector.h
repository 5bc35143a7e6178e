#pragma once
// Which section of the music fits the match now, read off the match's models by the sound output
// once a frame. Presentation only: it reads the match and never changes it.
//   - Calm: the menu, the arena before a character is chosen, and between waves (few zombies
//     left and none coming for a while).
//   - Fight: a wave is on; Frenzy on a frenzy wave (every fifth).
//   - Close: the character has died; the close plays out and the music ends.
#include "app/sound/MusicScore.h"

namespace dw {
class Engine;
}

// What the music needs to know of a match.
struct MatchMood {
    bool inArena = false;      // a match manager runs
    bool chosen = false;       // a character has been chosen and lives, or has died
    bool playerAlive = false;
    int wave = 0;              // the spawner's wave number, 0 before the first
    int zombies = 0;           // zombies standing (bodies do not count)
};
MatchMood ReadMood(const dw::Engine& engine);

class MusicDirector {
public:
    // Between waves: this many zombies or fewer, and none new for kQuietSeconds.
    static constexpr int kStragglers = 3;
    static constexpr float kQuietSeconds = 2.5f;

    // `now`: seconds of game time.
    MusicSection Choose(const MatchMood& mood, float now);

private:
    int lastZombies_ = 0;
    float lastArrival_ = -1000;
    bool died_ = false;
};
