#pragma once
// What the program's host decides for the window. On the desktop the program owns its window:
// its size (remembered between starts), fullscreen and the pacing of frames. In the browser the
// page sizes the canvas, fullscreen is the browser's, and the display paces every frame; a page
// outlives the game in it.
#include "platform/core/Log.h"

namespace host {

bool ProgramOwnsWindow();
// The window closed (the player quit, or the match options ended the run) with `status`. On the
// desktop the program then ends; the page says the game has closed and offers to start it again.
void SessionEnded(int status);
// The session could not start (the error is on stderr). Returns `status`, which main returns; in
// the browser main's return no longer reaches the page once the start has given it a turn, so the
// program ends here with it, as a refused option ends it, and the page shows the error line.
int StartFailed(int status);
// Where the engine's debug lines go while the window runs: stderr on the desktop (nullptr); in
// the browser the page's own bounded log (shown with ?log=1), not the console, every frame.
dw::Log::Sink LogSink();
// Between the long steps of the program's start (the window, the engine, the fonts, the first
// scene). In the browser the page takes its turn there (it paints, hears input, reads the
// network), so that no step holds the page for the whole start; on the desktop nothing happens.
// Only the start's own functions may call it (cmake/Web.cmake lists them for asyncify).
void GiveTurn();
// Ends a window frame where the host paces frames. In the browser the page gets its turn until the
// display's next frame (so the game draws at the screen's rate, not as fast as the page's timers
// run), and the answer is that display frame's time in seconds: the game steps by those times, so
// a frame the page starts late still moves the world by one display frame. On the desktop the
// window paces itself; this returns -1 at once.
double WaitForDisplayFrame();
// Whether the game may open its sound output yet. A browser keeps a page's sound off until the
// player first touches it or presses a key, so the page opens its audio output at that moment
// and the game's start does not spend time on a device it could not play yet; on the desktop
// the sound opens with the window.
bool SoundMayStart();

}  // namespace host
