#include "app/Host.h"

namespace host {

bool ProgramOwnsWindow() { return false; }

}  // namespace host
