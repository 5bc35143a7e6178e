// Sound patch files, synthesised when they load.
#include "fuzz/FuzzInput.h"
#include "platform/media/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::LoadAsFile(dw::LoadSoundPatchFile, data, size, ".json");
    return 0;
}
