#include "app/host/Host.h"

namespace host {

bool ProgramOwnsWindow() { return true; }

void SessionEnded(int) {}

dw::Log::Sink LogSink() { return nullptr; }

void GiveTurn() {}

}  // namespace host
