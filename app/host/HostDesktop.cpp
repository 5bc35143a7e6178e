#include "app/host/Host.h"

namespace host {

bool ProgramOwnsWindow() { return true; }

void SessionEnded(int) {}

int StartFailed(int status) { return status; }

dw::Log::Sink LogSink() { return nullptr; }

void GiveTurn() {}
double WaitForDisplayFrame() { return -1; }

bool SoundMayStart() { return true; }

}  // namespace host
