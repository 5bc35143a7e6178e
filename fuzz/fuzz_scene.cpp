// Scene files through the strict content loader.
#include "fuzz/FuzzInput.h"
#include "platform/content/Content.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzinput::UseShippedContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dw::LoadedContent got = dw::ContentLoader::LoadSceneText("fuzz.json", fuzzinput::Text(data, size));
    // A file with errors hands out no objects.
    if (!got.errors.empty() && !got.roots.empty()) __builtin_trap();
    return 0;
}
