#include <emscripten.h>

#include "platform/store/StoreSync.h"

namespace {

// The page mounted the preference folder on the browser's storage before main (web/shell.js);
// copying it out is asynchronous, and the page reports a failure once.
EM_JS(void, SyncFolderToBrowser, (const char* folder), {
    if (Module.deadwavePersist) Module.deadwavePersist(UTF8ToString(folder));
});

}  // namespace

namespace dw {

// The files live in memory; an fsync would wait on a copy of the whole store per call.
bool SyncToDisk(int) { return true; }

void PersistFolder(const std::string& folder) { SyncFolderToBrowser(folder.c_str()); }

}  // namespace dw
