// Placeholder entry point until the real program (CLI, window, headless runner) lands.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("deadwave 0.1.0");
            return 0;
        }
    }
    std::fputs("deadwave: not playable yet (try --version)\n", stderr);
    return 1;
}
