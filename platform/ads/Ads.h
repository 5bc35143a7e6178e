#pragma once
// The two ad services the game uses, as interfaces, and their local implementation: house ads
// that need no network, load after a latency in real seconds and can be told to fail. Every event
// is a callback run on the main thread from the ad facility's per-frame hook, never from inside
// the call that caused it.
//
// The ad-unit service serves banner views and full-screen ads by ad-unit identifier and loads
// them from ad requests. The placement service shows ads by placement name once a placement is
// ready. Identifiers are settings (content/ads.json), read through AdSettings.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace dw {

// Where the frontend draws a banner.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner's size in screen pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    // The service's standard banner size.
    static AdSize Banner() { return {320, 50}; }
    bool operator==(const AdSize&) const = default;
};

// What an ad is loaded with. The game builds it with no options: AdRequestBuilder().Build().
struct AdRequest {
    std::vector<std::string> keywords;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& AddKeyword(std::string k) {
        request_.keywords.push_back(std::move(k));
        return *this;
    }
    AdRequest Build() const { return request_; }

private:
    AdRequest request_;
};

struct AdEventArgs {};
struct AdFailedToLoadEventArgs : AdEventArgs {
    std::string message;
};

// An event of an ad: handlers get the sender and the event's arguments.
template <class Sender, class Args>
class AdEvent {
public:
    using Handler = std::function<void(Sender& sender, const Args& args)>;
    void Subscribe(Handler h) { handlers_.push_back(std::move(h)); }
    AdEvent& operator+=(Handler h) {
        Subscribe(std::move(h));
        return *this;
    }
    size_t handlerCount() const { return handlers_.size(); }
    void Fire(Sender& sender, const Args& args) const {
        const auto now = handlers_;  // a handler may subscribe more
        for (const auto& h : now) h(sender, args);
    }

private:
    std::vector<Handler> handlers_;
};

// A banner of the ad-unit service. Once it has loaded the service displays it until it is
// hidden; Show displays it again.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    // Removes the banner for good; later loads do nothing.
    virtual void Destroy() = 0;

    AdEvent<BannerView, AdEventArgs> onAdLoaded;
    AdEvent<BannerView, AdFailedToLoadEventArgs> onAdFailedToLoad;
    AdEvent<BannerView, AdEventArgs> onAdOpening;
    AdEvent<BannerView, AdEventArgs> onAdClosed;
    AdEvent<BannerView, AdEventArgs> onAdLeavingApplication;
};

// A full-screen ad of the ad-unit service. Show does nothing unless it is loaded; a shown ad
// stays up until the player closes it.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    AdEvent<FullScreenAd, AdEventArgs> onAdLoaded;
    AdEvent<FullScreenAd, AdFailedToLoadEventArgs> onAdFailedToLoad;
    AdEvent<FullScreenAd, AdEventArgs> onAdOpening;
    AdEvent<FullScreenAd, AdEventArgs> onAdClosed;
};

// The ad-unit ad service, addressed by an application identifier.
class AdUnitService {
public:
    virtual ~AdUnitService() = default;
    // May be called again (by each component that uses the service); the latest identifier wins.
    virtual void Initialize(const std::string& applicationId) = 0;
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<FullScreenAd> CreateFullScreenAd(const std::string& adUnitId) = 0;
    // Runs due events (main thread, once per frame); `realDelta` in unscaled seconds.
    virtual void AdvanceFrame(float realDelta) = 0;
};

// The placement ad service, addressed by a game identifier and a test-mode flag.
class PlacementAdService {
public:
    virtual ~PlacementAdService() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    // Shows the placement's ad if it is ready; otherwise nothing happens.
    virtual void Show(const std::string& placement) = 0;
    virtual void AdvanceFrame(float realDelta) = 0;

    // The placement's ad began showing / was closed by the player.
    AdEvent<PlacementAdService, std::string> onPlacementShown;
    AdEvent<PlacementAdService, std::string> onPlacementClosed;
};

// The ad settings (content/ads.json, format in content/ads.md).
struct AdSettings {
    std::string applicationId;  // the ad-unit service's application
    std::string bannerAdUnitId;
    std::string fullScreenAdUnitId;
    std::string gameId;  // the placement service's game
    bool testMode = true;
    // Latencies of the local services, real seconds.
    float bannerLatency = 1.0f;
    float fullScreenLatency = 2.0f;
    float placementLatency = 1.5f;

    // Strict: a missing identifier, an unknown key or a wrong type is an error naming the file
    // and the key.
    static bool LoadFile(const std::string& file, AdSettings& out, std::string& error);
    static bool Parse(const std::string& text, const std::string& label, AdSettings& out,
                      std::string& error);
    // The settings under the current content folder, read once per folder. A bad file is logged
    // once and gives empty identifiers.
    static const AdSettings& FromContent();
};

// ---- The local implementation.

class LocalAdUnitService;

// A banner of the local service: the frontend draws it while visible() and reports the player's
// taps through Open, Close and LeaveApplication.
class LocalBannerView : public BannerView, public std::enable_shared_from_this<LocalBannerView> {
public:
    LocalBannerView(LocalAdUnitService& service, std::string adUnitId, AdSize size,
                    AdPosition position);

    void LoadAd(const AdRequest& request) override;
    void Hide() override;
    void Show() override;
    void Destroy() override;

    const std::string& adUnitId() const { return adUnitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    bool hidden() const { return hidden_; }
    bool destroyed() const { return destroyed_; }
    // Drawn: loaded, not hidden, not destroyed.
    bool visible() const { return loaded_ && !hidden_ && !destroyed_; }
    bool open() const { return open_; }

    // The player tapped the banner (opening), closed what it opened (closed), or followed it
    // out of the game (leaving the application). Ignored unless visible (Close: unless open).
    void Open();
    void Close();
    void LeaveApplication();

private:
    friend class LocalAdUnitService;
    LocalAdUnitService& service_;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    bool loading_ = false;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    bool open_ = false;
    double remaining_ = 0;  // real seconds until the pending load completes
    bool fails_ = false;
    std::string failMessage_;
};

// A full-screen ad of the local service. Showing uses it up: it is no longer loaded.
class LocalFullScreenAd : public FullScreenAd,
                          public std::enable_shared_from_this<LocalFullScreenAd> {
public:
    LocalFullScreenAd(LocalAdUnitService& service, std::string adUnitId);

    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override { return loaded_ && !destroyed_; }
    void Show() override;
    void Destroy() override;

    const std::string& adUnitId() const { return adUnitId_; }
    bool loading() const { return loading_; }
    bool showing() const { return showing_; }
    // The player closed the shown ad; ignored unless showing.
    void Close();

private:
    friend class LocalAdUnitService;
    LocalAdUnitService& service_;
    std::string adUnitId_;
    bool loading_ = false;
    bool loaded_ = false;
    bool showing_ = false;
    bool destroyed_ = false;
    double remaining_ = 0;
    bool fails_ = false;
    std::string failMessage_;
};

// The ad-unit service with house ads. Loads complete after their latency, or fail when told to
// (or when the service was never initialized). It holds its ads weakly: an ad nobody keeps is
// gone, and its pending events with it; so a component that subscribes handlers capturing itself
// keeps the ad in a field, and the handlers cannot outlive it.
class LocalAdUnitService : public AdUnitService {
public:
    LocalAdUnitService(float bannerLatency, float fullScreenLatency)
        : bannerLatency_(bannerLatency), fullScreenLatency_(fullScreenLatency) {}

    void Initialize(const std::string& applicationId) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    std::shared_ptr<FullScreenAd> CreateFullScreenAd(const std::string& adUnitId) override;
    void AdvanceFrame(float realDelta) override;

    bool initialized() const { return initialized_; }
    const std::string& applicationId() const { return applicationId_; }
    int initializeCount() const { return initializeCount_; }

    void SetBannerLatency(float seconds) { bannerLatency_ = seconds; }
    void SetFullScreenLatency(float seconds) { fullScreenLatency_ = seconds; }
    // Loads requested from now on fail with `message` (until FailLoads(false)).
    void FailLoads(bool fail, std::string message = "No fill");

    // The live ads, oldest first (the frontend draws these).
    std::vector<std::shared_ptr<LocalBannerView>> banners() const;
    std::vector<std::shared_ptr<LocalFullScreenAd>> fullScreenAds() const;
    // The full-screen ad being shown, or nullptr.
    std::shared_ptr<LocalFullScreenAd> showingFullScreenAd() const;

private:
    friend class LocalBannerView;
    friend class LocalFullScreenAd;
    // Events wait here until the next AdvanceFrame; they are dropped if their ad is gone by then.
    void Post(std::weak_ptr<const void> ad, std::function<void()> fire);

    float bannerLatency_;
    float fullScreenLatency_;
    bool initialized_ = false;
    int initializeCount_ = 0;
    std::string applicationId_;
    bool failLoads_ = false;
    std::string failMessage_;
    std::vector<std::weak_ptr<LocalBannerView>> banners_;
    std::vector<std::weak_ptr<LocalFullScreenAd>> fullScreenAds_;
    struct Pending {
        std::weak_ptr<const void> ad;
        std::function<void()> fire;
    };
    std::vector<Pending> pending_;
};

// The placement service with house ads. After Initialize every placement becomes ready once
// the latency has passed; a shown placement is not ready while it shows, and gets ready again a
// latency after it is closed.
class LocalPlacementAdService : public PlacementAdService {
public:
    explicit LocalPlacementAdService(float latency) : latency_(latency) {}

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override;
    void AdvanceFrame(float realDelta) override;

    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    void SetLatency(float seconds) { latency_ = seconds; }
    // The placement being shown ("" when none), and closing it (the player did).
    const std::string& showing() const { return showing_; }
    void Close();
    int showCount() const { return showCount_; }

private:
    float latency_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = true;
    double sinceInitialize_ = 0;  // real seconds; readiness starts once it reaches the latency
    std::string showing_;
    int showCount_ = 0;
    // Placements closed recently: not ready again until their time runs out.
    std::vector<std::pair<std::string, double>> cooling_;
    std::vector<std::function<void()>> pending_;
};

// The ad facility (engine.system<AdServices>()): holds the two services (the local ones unless
// replaced) and advances them once per frame with the unscaled frame time, after the frame steps.
class AdServices : public EngineSystem {
public:
    explicit AdServices(Engine& engine);

    AdUnitService& adUnits() { return *adUnits_; }
    PlacementAdService& placements() { return *placements_; }
    // The local services, or nullptr once replaced.
    LocalAdUnitService* localAdUnits() { return localAdUnits_; }
    LocalPlacementAdService* localPlacements() { return localPlacements_; }
    void SetAdUnitService(std::unique_ptr<AdUnitService> s);
    void SetPlacementService(std::unique_ptr<PlacementAdService> s);

    void AfterFrameSteps(float) override;

private:
    Engine& engine_;
    std::unique_ptr<AdUnitService> adUnits_;
    std::unique_ptr<PlacementAdService> placements_;
    LocalAdUnitService* localAdUnits_ = nullptr;
    LocalPlacementAdService* localPlacements_ = nullptr;
};

}  // namespace dw
