#include "platform/store/StoreSync.h"

#include <unistd.h>

namespace dw {

bool SyncToDisk(int fd) { return ::fsync(fd) == 0; }

// The save itself made the file durable (temp file, fsync, rename, folder fsync).
void PersistFolder(const std::string&) {}

}  // namespace dw
