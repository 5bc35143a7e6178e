// The ad settings file.
#include "fuzz/FuzzInput.h"
#include "platform/ads/Ads.h"

// The text is parsed under an invented file name, and a refusal must mention that name in its
// error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dw::AdSettings settings;
    std::string error;
    bool ok = dw::AdSettings::Parse(fuzzinput::Text(data, size), "fuzz.json", settings, error);
    fuzzinput::ExpectReason(ok, error, "fuzz.json");
    return 0;
}
