// Material files.
#include "fuzz/FuzzInput.h"
#include "platform/media/Rendering.h"

// This loader takes a path, so LoadAsFile writes the bytes out first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::LoadAsFile(dw::LoadMaterialFile, data, size, ".json");
    return 0;
}
