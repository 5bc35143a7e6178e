#pragma once
// Lets the program's host watch the window's frames: the browser page reads the game's state
// through it (FrameWatchWeb.cpp); on the desktop nothing watches (FrameWatchDesktop.cpp).
namespace dw {
class Engine;
}

// Called by the window once per frame, after the engine's step; `seconds` is the frame's length.
// `watchingReplay`: the frame showed a recorded match, not one being played.
void WatchFrame(const dw::Engine& engine, double seconds, bool watchingReplay);
