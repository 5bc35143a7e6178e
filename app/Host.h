#pragma once
// What the program's host decides for the window. On the desktop the program owns its window:
// its size (remembered between starts), fullscreen and the pacing of frames. In the browser the
// page sizes the canvas, fullscreen is the browser's, and the browser paces every frame.
namespace host {

bool ProgramOwnsWindow();

}  // namespace host
