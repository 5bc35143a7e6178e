#pragma once
#include <memory>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/core/Component.h"

// One full-screen ad, requested before the first frame and shown on request once it has loaded.
// It never asks for another one.
class InterstitalAd : public dw::Component {
    DW_FIELDS_ACCESS(InterstitalAd);

public:
    InterstitalAd();

    // Creates and loads a new full-screen ad.
    void RequestFullScreenAd();
    // Shows the loaded ad, or logs that there is none.
    void ShowFullScreenAd();

    void OnFirstFrame() override;

private:
    std::shared_ptr<dw::FullScreenAd> fullscreenAd;
    std::string appId;
    std::string fullscreenAdID;
};
