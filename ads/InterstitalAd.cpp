#include "ads/InterstitalAd.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

InterstitalAd::InterstitalAd()
    : appId(dw::AdSettings::FromContent().applicationId),
      fullscreenAdID(dw::AdSettings::FromContent().fullScreenAdUnitId) {}

void InterstitalAd::OnFirstFrame() {
    // Initialization comes before the request, which creates its ad through the same service;
    // without an ad service both steps do nothing.
    if (dw::AdServices* ads = engine().system<dw::AdServices>()) ads->adUnits().Initialize(appId);
    RequestFullScreenAd();
}

void InterstitalAd::RequestFullScreenAd() {
    dw::AdServices* ads = engine().system<dw::AdServices>();
    if (!ads) return;
    fullscreenAd = ads->adUnits().CreateFullScreenAd(fullscreenAdID);
    if (fullscreenAd) fullscreenAd->LoadAd(dw::AdRequestBuilder().Build());
}

void InterstitalAd::ShowFullScreenAd() {
    if (fullscreenAd && fullscreenAd->IsLoaded()) {
        fullscreenAd->Show();
        return;
    }
    dw::Log::Write("Full screen ad not Loaded");
}

DW_REGISTER_COMPONENT(InterstitalAd) { t.Op("ShowFullScreenAd", &InterstitalAd::ShowFullScreenAd); }
