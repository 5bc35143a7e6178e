// Sound patch files, read and then synthesised (as the sound output does when it first plays one).
#include "fuzz/FuzzInput.h"
#include "platform/media/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::LoadAsFile(
        [](const std::string& file, std::string& error) {
            auto clip = dw::LoadSoundPatchFile(file, error);
            if (clip && clip->samples().size() != clip->frameCount()) __builtin_trap();
            return clip;
        },
        data, size, ".json");
    return 0;
}
