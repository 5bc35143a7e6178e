#pragma once
// Where files the game saves must be handed on to outlast the program. On the desktop a file
// renamed into place and its folder synced are already kept; in the browser the files live in
// memory and are copied to the browser's own storage after each save (StoreSyncWeb.cpp).
#include <string>

namespace dw {

// Flushes an open file (or folder) to the disk; false with errno set when that failed. In the
// browser this does nothing and succeeds: PersistFolder keeps the files there.
bool SyncToDisk(int fd);

// Called after a file in `folder` was saved; returns at once (the browser copies in the
// background and reports a failure to persist once, on the page).
void PersistFolder(const std::string& folder);

}  // namespace dw
