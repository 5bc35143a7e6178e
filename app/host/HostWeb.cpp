#include <emscripten.h>

#include "app/host/Host.h"

namespace {

EM_JS(void, TellPageTheGameEnded, (int status), {
    if (Module.deadwaveEnded) Module.deadwaveEnded(status);
});

EM_JS(void, AddToPageLog, (const char* text, int length), {
    if (Module.deadwaveLog) Module.deadwaveLog(UTF8ToString(text, length));
});

void PageLogLine(std::string_view line) { AddToPageLog(line.data(), static_cast<int>(line.size())); }

}  // namespace

namespace host {

bool ProgramOwnsWindow() { return false; }

void SessionEnded(int status) { TellPageTheGameEnded(status); }

dw::Log::Sink LogSink() { return &PageLogLine; }

void GiveTurn() { emscripten_sleep(0); }

}  // namespace host
