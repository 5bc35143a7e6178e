#pragma once
// What a replay checks and restores around the input: a hash of the game state for the
// checkpoints, a hash of the content folder, and the preference values a match reads.
#include <cstdint>
#include <string>
#include <vector>

#include "app/replay/ReplayFile.h"

namespace dw {
class Engine;
class PrefStore;
}  // namespace dw

// The state of the match in the arena (the scene of that build index) as one number: the frame and game
// time, the random generator, and every active object's name, tag, placement and text. Objects of
// other scenes (the menu's, the ones kept across loads) do not count.
uint64_t GameStateHash(dw::Engine& engine, int arenaBuildIndex);

// Every file under `dir`, by relative path and bytes, in path order. 0 when `dir` cannot be read.
uint64_t ContentHash(const std::string& dir);

// The stored values of the keys a match can read (best scores, customisation, settings).
std::vector<ReplayPref> SnapshotPrefs(const dw::PrefStore& prefs);
void RestorePrefs(const std::vector<ReplayPref>& values, dw::PrefStore& prefs);

// The character's dress as the arena will put it on (the customisation the menu chose).
void GetDress(int out[4]);
void SetDress(const int dress[4]);
