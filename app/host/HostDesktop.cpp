#include "app/host/Host.h"

namespace host {

bool ProgramOwnsWindow() { return true; }

void SessionEnded(int) {}

}  // namespace host
