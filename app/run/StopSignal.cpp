#include "app/run/StopSignal.h"

#include <csignal>
#include <initializer_list>

namespace stopsignal {
namespace {

volatile std::sig_atomic_t requested = 0;

void OnSignal(int signal) { requested = signal; }

}  // namespace

void Install() {
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // Once: the handler gives way to the default action, so a second signal ends the program.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

int Requested() { return requested; }

const char* Name(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"; }

}  // namespace stopsignal
