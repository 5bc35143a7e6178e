#include "app/Host.h"

namespace host {

bool ProgramOwnsWindow() { return true; }

}  // namespace host
