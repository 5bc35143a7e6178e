// Animation controller files.
#include "fuzz/FuzzInput.h"
#include "platform/anim/AnimatorController.h"

// Parse and ExpectReason must get the same name, or a refusal that correctly names its file would
// trap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto c = dw::AnimatorController::Parse(fuzzinput::Text(data, size), "fuzz.json", error);
    fuzzinput::ExpectReason(c != nullptr, error, "fuzz.json");
    return 0;
}
