#pragma once
// Moments of the program's start, for `--bench-startup`: the start of main, the scene read, the
// navmesh baked, the first frame. Off unless DEADWAVE_STARTUP_MARKS names a file; then each mark
// is one read of the monotonic clock, which every process on the machine shares, so the process
// that started this one can place the marks after its own start.
#include <string>

namespace dw::startupmarks {

// Notes the moment `name` (a string that lives as long as the program) when marks are on.
void Mark(const char* name);
// Adds a line "name value" of a figure that is not a moment (clips synthesized).
void Note(const char* name, long long value);
// Writes the marks to the file named by DEADWAVE_STARTUP_MARKS, one "name nanoseconds" a line.
void Write();
bool On();

}  // namespace dw::startupmarks
