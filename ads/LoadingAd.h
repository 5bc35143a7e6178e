#pragma once
#include <memory>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// The menu's ads: a banner at the bottom of the screen from the ad-unit service, and the
// placement ad shown while a map loads, as soon as the placement is ready. The identifiers are
// the game's ad settings (content/ads.json).
class LoadingAd : public dw::Component {
    DW_FIELDS_ACCESS(LoadingAd);

public:
    LoadingAd();

    // Starts the routine that shows the loading placement once it is ready.
    void ShowLoadingAd();
    void HideBannerAd();
    // Requests a new banner; the one shown so far is removed.
    void ShowBannerAd();

    // Banner events; each writes one line to the debug log and touches nothing else.
    void HandleOnAdLoaded(dw::BannerView& sender, const dw::AdEventArgs& args);
    void HandleOnAdFailedToLoad(dw::BannerView& sender, const dw::AdFailedToLoadEventArgs& args);
    void HandleOnAdOpened(dw::BannerView& sender, const dw::AdEventArgs& args);
    void HandleOnAdClosed(dw::BannerView& sender, const dw::AdEventArgs& args);
    void HandleOnAdLeavingApplication(dw::BannerView& sender, const dw::AdEventArgs& args);

    void OnFirstFrame() override;

private:
    void RequestBanner();
    dw::Routine ShowLoadingAdWhenReady();
    dw::AdServices* services() const;

    std::string loadingPlacement = "Loading";
    std::shared_ptr<dw::BannerView> bannerView;
    std::string gameId;
    std::string appId;
    bool testMode = true;
};
