#pragma once
// SIGTERM and SIGINT (Ctrl+C) ask the program to stop. The frame loops look at the request once a
// frame and end the match as a quit ends it, so that what a quit saves is saved, then the program
// exits with 128 plus the signal's number. A second signal while that runs ends the program at
// once, as signals do by default.
namespace stopsignal {

// Takes both signals, except one that the program was started with ignored (a background job's
// SIGINT), which stays ignored.
void Install();
// The signal that asked the program to stop, or 0.
int Requested();
// 128 plus the signal's number: the exit status of a program ended by a signal.
inline int ExitStatus(int signal) { return 128 + signal; }
// "SIGTERM", "SIGINT".
const char* Name(int signal);

}  // namespace stopsignal
