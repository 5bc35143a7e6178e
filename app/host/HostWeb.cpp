#include <emscripten.h>

#include "app/host/Host.h"

namespace {

EM_JS(void, TellPageTheGameEnded, (int status), {
    if (Module.deadwaveEnded) Module.deadwaveEnded(status);
});

EM_JS(void, AddToPageLog, (const char* text, int length), {
    if (Module.deadwaveLog) Module.deadwaveLog(UTF8ToString(text, length));
});

// The sound the audio worklet asked for since the last frame (web/audio.js), mixed now rather
// than as a task of its own that could hold up the display's next frame.
EM_JS(void, MixDueSound, (), {
    if (typeof window == 'object' && window.deadwaveMixDue) window.deadwaveMixDue();
});

// The frame loop is suspended here (asyncify) until the browser's next display frame, whose time
// stamp (ms) is the answer.
EM_ASYNC_JS(double, WaitForAnimationFrame, (), {
    return await new Promise((resolve) => requestAnimationFrame(resolve));
});

// Set by the page's handler of the player's first touch or key (web/page.js), which also makes
// the audio output there, inside the gesture, as some browsers ask.
EM_JS(int, PageHeardAGesture, (), {
    return Module.deadwaveHeardGesture ? 1 : 0;
});

void PageLogLine(std::string_view line) { AddToPageLog(line.data(), static_cast<int>(line.size())); }

// Back in the next task, through a message to ourselves: a zero timer would be held back to 4 ms
// after a few in a row, and to a second while the page is hidden.
EM_ASYNC_JS(void, NextTask, (), {
    await new Promise((resume) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resume();
        channel.port2.postMessage(0);
    });
});

}  // namespace

namespace host {

bool ProgramOwnsWindow() { return false; }

void SessionEnded(int status) { TellPageTheGameEnded(status); }

int StartFailed(int status) {
    emscripten_force_exit(status);
    return status;
}

dw::Log::Sink LogSink() { return &PageLogLine; }

void GiveTurn() { NextTask(); }

double WaitForDisplayFrame() {
    MixDueSound();
    return WaitForAnimationFrame() / 1000.0;
}

bool SoundMayStart() { return PageHeardAGesture() != 0; }

}  // namespace host
