/*
 * Ignores the frame, so the window can call WatchFrame the same way in either build.
 */
#include "app/FrameWatch.h"

void WatchFrame(const dw::Engine&, double) {}
