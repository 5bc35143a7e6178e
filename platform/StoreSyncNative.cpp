#include "platform/StoreSync.h"

namespace dw {

// The save itself made the file durable (temp file, fsync, rename, folder fsync).
void PersistFolder(const std::string&) {}

}  // namespace dw
