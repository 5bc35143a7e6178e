// Pictures: PNG headers and described pictures. The first byte picks which (even: .png).
#include "fuzz/FuzzInput.h"
#include "platform/media/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string file = fuzzinput::AsFile(data + 1, size - 1, data[0] % 2 == 0 ? ".png" : ".json");
    std::string error;
    auto p = dw::LoadPictureFile(file, error);
    fuzzinput::ExpectReason(p != nullptr, error, file);
    if (p && (p->width <= 0 || p->height <= 0)) __builtin_trap();
    return 0;
}
