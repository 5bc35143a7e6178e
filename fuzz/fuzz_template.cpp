// Template files through the strict content loader.
#include "fuzz/FuzzInput.h"
#include "platform/content/Content.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzinput::UseShippedContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dw::LoadedContent got =
        dw::ContentLoader::LoadTemplateText("fuzz.json", fuzzinput::Text(data, size));
    // A template is one root, or errors and nothing.
    if (got.errors.empty() ? got.roots.size() != 1 : !got.roots.empty()) __builtin_trap();
    return 0;
}
