#include "ads/LoadingAd.h"

#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

LoadingAd::LoadingAd()
    : gameId(dw::AdSettings::FromContent().gameId),
      appId(dw::AdSettings::FromContent().applicationId),
      testMode(dw::AdSettings::FromContent().testMode) {}

dw::AdServices* LoadingAd::services() const { return engine().system<dw::AdServices>(); }

void LoadingAd::OnFirstFrame() {
    dw::AdServices* ads = services();
    if (!ads) return;
    ads->placements().Initialize(gameId, testMode);
    ads->adUnits().Initialize(appId);
    RequestBanner();
}

void LoadingAd::RequestBanner() {
    dw::Log::Write("HEREE");
    dw::AdServices* ads = services();
    if (!ads) return;
    // Two banners would stack at the bottom of the screen: the replaced one goes.
    if (bannerView) bannerView->Destroy();
    bannerView = ads->adUnits().CreateBannerView(dw::AdSettings::FromContent().bannerAdUnitId,
                                                 dw::AdSize::Banner(), dw::AdPosition::Bottom);
    if (!bannerView) return;
    // The banner may outlive this component (a service keeps its views as it likes): the
    // handlers hold it weakly.
    const dw::Handle<LoadingAd> self(this);
    // The handlers are attached before LoadAd at the end, so an event raised during loading finds
    // them in place. Once the component is gone, self.get() gives null and the event is dropped.
    bannerView->onAdLoaded += [self](dw::BannerView& s, const dw::AdEventArgs& a) {
        if (LoadingAd* ad = self.get()) ad->HandleOnAdLoaded(s, a);
    };
    bannerView->onAdFailedToLoad +=
        [self](dw::BannerView& s, const dw::AdFailedToLoadEventArgs& a) {
            if (LoadingAd* ad = self.get()) ad->HandleOnAdFailedToLoad(s, a);
        };
    bannerView->onAdOpening += [self](dw::BannerView& s, const dw::AdEventArgs& a) {
        if (LoadingAd* ad = self.get()) ad->HandleOnAdOpened(s, a);
    };
    bannerView->onAdClosed += [self](dw::BannerView& s, const dw::AdEventArgs& a) {
        if (LoadingAd* ad = self.get()) ad->HandleOnAdClosed(s, a);
    };
    bannerView->onAdLeavingApplication += [self](dw::BannerView& s, const dw::AdEventArgs& a) {
        if (LoadingAd* ad = self.get()) ad->HandleOnAdLeavingApplication(s, a);
    };
    bannerView->LoadAd(dw::AdRequestBuilder().Build());
}

// Hiding keeps the view in bannerView, but showing does not bring that view back: a fresh banner
// is created and loaded, and the hidden one is destroyed on the way.
void LoadingAd::ShowBannerAd() { RequestBanner(); }

void LoadingAd::HideBannerAd() {
    if (bannerView) bannerView->Hide();
}

void LoadingAd::ShowLoadingAd() {
    StartRoutine("ShowLoadingAdWhenReady", ShowLoadingAdWhenReady());
}

// Checks at once and then about every 0.25 seconds, with no limit on the number of tries. A
// placement that becomes ready 0.6 seconds in is shown at the check near 0.75.
dw::Routine LoadingAd::ShowLoadingAdWhenReady() {
    const dw::WaitSeconds recheck(0.25f);
    while (true) {
        // The service is looked up again in each round rather than held across the wait; if there
        // is none, the routine ends.
        dw::AdServices* ads = services();
        if (!ads) co_return;
        if (ads->placements().IsReady(loadingPlacement)) {
            ads->placements().Show(loadingPlacement);
            co_return;
        }
        co_await recheck;
    }
}

void LoadingAd::HandleOnAdLoaded(dw::BannerView&, const dw::AdEventArgs&) {
    dw::Log::Write("HandleAdLoaded event received");
}

void LoadingAd::HandleOnAdFailedToLoad(dw::BannerView&, const dw::AdFailedToLoadEventArgs& args) {
    dw::Log::Write("HandleFailedToReceiveAd event received with message: " + args.message);
}

void LoadingAd::HandleOnAdOpened(dw::BannerView&, const dw::AdEventArgs&) {
    dw::Log::Write("HandleAdOpened event received");
}

void LoadingAd::HandleOnAdClosed(dw::BannerView&, const dw::AdEventArgs&) {
    dw::Log::Write("HandleAdClosed event received");
}

void LoadingAd::HandleOnAdLeavingApplication(dw::BannerView&, const dw::AdEventArgs&) {
    dw::Log::Write("HandleAdLeavingApplication event received");
}

DW_REGISTER_COMPONENT(LoadingAd) {
    t.Field("loadingPlacement", &LoadingAd::loadingPlacement);
    t.Op("ShowLoadingAd", &LoadingAd::ShowLoadingAd);
    t.Op("HideBannerAd", &LoadingAd::HideBannerAd);
    t.Op("ShowBannerAd", &LoadingAd::ShowBannerAd);
}
