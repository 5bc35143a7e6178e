// The input mapping file (keys, mouse buttons and gamepad to the game's axes and buttons).
#include "fuzz/FuzzInput.h"
#include "platform/media/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dw::InputMapping mapping;
    std::string error;
    bool ok = dw::InputMapping::Parse(fuzzinput::Text(data, size), "fuzz.json", mapping, error);
    fuzzinput::ExpectReason(ok, error, "fuzz.json");
    return 0;
}
