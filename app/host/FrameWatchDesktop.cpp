#include "app/host/FrameWatch.h"

void WatchFrame(const dw::Engine&, double, bool) {}
