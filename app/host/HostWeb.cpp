#include <emscripten.h>

#include "app/host/Host.h"

namespace {

EM_JS(void, TellPageTheGameEnded, (int status), {
    if (Module.deadwaveEnded) Module.deadwaveEnded(status);
});

}  // namespace

namespace host {

bool ProgramOwnsWindow() { return false; }

void SessionEnded(int status) { TellPageTheGameEnded(status); }

}  // namespace host
