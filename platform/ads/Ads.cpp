#include "platform/ads/Ads.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/content/Assets.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace dw {
namespace {

// Real seconds; sums of frame deltas fall a hair short of round latencies.
constexpr double kDue = 1e-6;

const char* const kNotInitialized = "The ad service was not initialized";

}  // namespace

// ---------------------------------------------------------------- settings

bool AdSettings::Parse(const std::string& text, const std::string& label, AdSettings& out,
                       std::string& error) {
    auto fail = [&](const std::string& why) {
        error = label + ": " + why;
        return false;
    };
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) return fail("not valid JSON: " + nul);
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("expected an object of settings");

    AdSettings s;
    const std::pair<const char*, std::string AdSettings::*> ids[] = {
        {"applicationId", &AdSettings::applicationId},
        {"bannerAdUnitId", &AdSettings::bannerAdUnitId},
        {"fullScreenAdUnitId", &AdSettings::fullScreenAdUnitId},
        {"gameId", &AdSettings::gameId},
    };
    const std::pair<const char*, float AdSettings::*> latencies[] = {
        {"bannerLatency", &AdSettings::bannerLatency},
        {"fullScreenLatency", &AdSettings::fullScreenLatency},
        {"placementLatency", &AdSettings::placementLatency},
    };
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        const auto& v = item.value();
        auto id = std::find_if(std::begin(ids), std::end(ids),
                               [&](const auto& e) { return key == e.first; });
        auto lat = std::find_if(std::begin(latencies), std::end(latencies),
                                [&](const auto& e) { return key == e.first; });
        if (id != std::end(ids)) {
            if (!v.is_string() || v.get<std::string>().empty())
                return fail("\"" + key + "\" must be a non-empty string");
            s.*(id->second) = v.get<std::string>();
        } else if (lat != std::end(latencies)) {
            float seconds = 0;
            if (!jsonnumber::ToFloat(v, seconds) || seconds < 0)
                return fail("\"" + key + "\" must be a number of seconds, 0 or more");
            s.*(lat->second) = seconds;
        } else if (key == "testMode") {
            if (!v.is_boolean()) return fail("\"testMode\" must be true or false");
            s.testMode = v.get<bool>();
        } else {
            return fail(
                "unknown key \"" + key +
                "\" (keys: applicationId, bannerAdUnitId, fullScreenAdUnitId, gameId, testMode, "
                "bannerLatency, fullScreenLatency, placementLatency)");
        }
    }
    for (const auto& [key, member] : ids)
        if (!j.contains(key)) return fail("missing key \"" + std::string(key) + "\"");
    out = std::move(s);
    return true;
}

bool AdSettings::LoadFile(const std::string& file, AdSettings& out, std::string& error) {
    std::string text;
    if (!Assets::ReadText(file, text)) {
        error = file + ": cannot open the file";
        return false;
    }
    return Parse(text, file, out, error);
}

const AdSettings& AdSettings::FromContent() {
    static std::map<std::string, AdSettings> byFile;
    std::string file = Assets::FullPath("ads.json");
    auto it = byFile.find(file);
    if (it == byFile.end()) {
        AdSettings s;
        std::string error;
        if (!LoadFile(file, s, error)) {
            Log::Write("Ads: " + error);
            s = AdSettings{};
        }
        it = byFile.emplace(file, std::move(s)).first;
    }
    return it->second;
}

// ---------------------------------------------------------------- banner view

LocalBannerView::LocalBannerView(LocalAdUnitService& service, std::string adUnitId, AdSize size,
                                 AdPosition position)
    : service_(service), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

void LocalBannerView::LoadAd(const AdRequest&) {
    if (destroyed_) return;
    loading_ = true;
    remaining_ = service_.bannerLatency_;
    fails_ = service_.failLoads_ || !service_.initialized_;
    failMessage_ = service_.initialized_ ? service_.failMessage_ : kNotInitialized;
}

void LocalBannerView::Hide() { hidden_ = true; }
void LocalBannerView::Show() { hidden_ = false; }

void LocalBannerView::Destroy() {
    destroyed_ = true;
    loading_ = false;
    open_ = false;
}

void LocalBannerView::Open() {
    if (!visible() || open_) return;
    open_ = true;
    service_.Post(weak_from_this(), [this] { onAdOpening.Fire(*this, {}); });
}

void LocalBannerView::Close() {
    if (!open_) return;
    open_ = false;
    service_.Post(weak_from_this(), [this] { onAdClosed.Fire(*this, {}); });
}

void LocalBannerView::LeaveApplication() {
    if (!visible()) return;
    service_.Post(weak_from_this(), [this] { onAdLeavingApplication.Fire(*this, {}); });
}

// ---------------------------------------------------------------- full-screen ad

LocalFullScreenAd::LocalFullScreenAd(LocalAdUnitService& service, std::string adUnitId)
    : service_(service), adUnitId_(std::move(adUnitId)) {}

void LocalFullScreenAd::LoadAd(const AdRequest&) {
    if (destroyed_) return;
    loading_ = true;
    loaded_ = false;
    remaining_ = service_.fullScreenLatency_;
    fails_ = service_.failLoads_ || !service_.initialized_;
    failMessage_ = service_.initialized_ ? service_.failMessage_ : kNotInitialized;
}

void LocalFullScreenAd::Show() {
    if (!IsLoaded() || showing_) return;
    showing_ = true;
    loaded_ = false;
    service_.Post(weak_from_this(), [this] { onAdOpening.Fire(*this, {}); });
}

void LocalFullScreenAd::Close() {
    if (!showing_) return;
    showing_ = false;
    service_.Post(weak_from_this(), [this] { onAdClosed.Fire(*this, {}); });
}

void LocalFullScreenAd::Destroy() {
    destroyed_ = true;
    loading_ = false;
    loaded_ = false;
    showing_ = false;
}

// ---------------------------------------------------------------- ad-unit service

void LocalAdUnitService::Initialize(const std::string& applicationId) {
    initialized_ = true;
    applicationId_ = applicationId;
    ++initializeCount_;
}

std::shared_ptr<BannerView> LocalAdUnitService::CreateBannerView(const std::string& adUnitId,
                                                                 AdSize size, AdPosition position) {
    auto b = std::make_shared<LocalBannerView>(*this, adUnitId, size, position);
    banners_.push_back(b);
    return b;
}

std::shared_ptr<FullScreenAd> LocalAdUnitService::CreateFullScreenAd(const std::string& adUnitId) {
    auto a = std::make_shared<LocalFullScreenAd>(*this, adUnitId);
    fullScreenAds_.push_back(a);
    return a;
}

void LocalAdUnitService::FailLoads(bool fail, std::string message) {
    failLoads_ = fail;
    failMessage_ = std::move(message);
}

void LocalAdUnitService::Post(std::weak_ptr<const void> ad, std::function<void()> fire) {
    pending_.push_back({std::move(ad), std::move(fire)});
}

void LocalAdUnitService::AdvanceFrame(float realDelta) {
    std::erase_if(banners_, [](const auto& w) { return w.expired(); });
    std::erase_if(fullScreenAds_, [](const auto& w) { return w.expired(); });

    // A load completes in the frame its latency runs out.
    auto advance = [&](const auto& ad) {
        if (!ad->loading_ || (ad->remaining_ -= realDelta) > kDue) return;
        ad->loading_ = false;
        if (ad->fails_) {
            Post(ad, [raw = ad.get(), msg = ad->failMessage_] {
                AdFailedToLoadEventArgs args;
                args.message = msg;
                raw->onAdFailedToLoad.Fire(*raw, args);
            });
        } else {
            ad->loaded_ = true;
            Post(ad, [raw = ad.get()] { raw->onAdLoaded.Fire(*raw, {}); });
        }
    };
    for (const auto& b : banners()) advance(b);
    for (const auto& a : fullScreenAds()) advance(a);

    // Events posted by the handlers themselves wait for the next frame.
    std::vector<Pending> due;
    due.swap(pending_);
    for (const Pending& p : due)
        if (auto alive = p.ad.lock()) p.fire();
}

std::vector<std::shared_ptr<LocalBannerView>> LocalAdUnitService::banners() const {
    std::vector<std::shared_ptr<LocalBannerView>> out;
    for (const auto& w : banners_)
        if (auto b = w.lock()) out.push_back(std::move(b));
    return out;
}

std::vector<std::shared_ptr<LocalFullScreenAd>> LocalAdUnitService::fullScreenAds() const {
    std::vector<std::shared_ptr<LocalFullScreenAd>> out;
    for (const auto& w : fullScreenAds_)
        if (auto a = w.lock()) out.push_back(std::move(a));
    return out;
}

std::shared_ptr<LocalFullScreenAd> LocalAdUnitService::showingFullScreenAd() const {
    for (auto& a : fullScreenAds())
        if (a->showing()) return a;
    return nullptr;
}

// ---------------------------------------------------------------- placement service

void LocalPlacementAdService::Initialize(const std::string& gameId, bool testMode) {
    // Later calls (each menu load makes one) keep the readiness already reached.
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
}

bool LocalPlacementAdService::IsReady(const std::string& placement) const {
    if (!initialized_ || !showing_.empty() || sinceInitialize_ + kDue < latency_) return false;
    return std::none_of(cooling_.begin(), cooling_.end(),
                        [&](const auto& c) { return c.first == placement; });
}

void LocalPlacementAdService::Show(const std::string& placement) {
    if (!IsReady(placement)) return;
    showing_ = placement;
    ++showCount_;
    pending_.push_back([this, placement] { onPlacementShown.Fire(*this, placement); });
}

void LocalPlacementAdService::Close() {
    if (showing_.empty()) return;
    std::string placement = std::move(showing_);
    showing_.clear();
    cooling_.emplace_back(placement, latency_);
    pending_.push_back([this, placement] { onPlacementClosed.Fire(*this, placement); });
}

void LocalPlacementAdService::AdvanceFrame(float realDelta) {
    if (initialized_) sinceInitialize_ += realDelta;
    for (auto& c : cooling_) c.second -= realDelta;
    std::erase_if(cooling_, [](const auto& c) { return c.second <= kDue; });

    std::vector<std::function<void()>> due;
    due.swap(pending_);
    for (const auto& f : due) f();
}

// ---------------------------------------------------------------- facility

AdServices::AdServices(Engine& engine) : engine_(engine) {
    const AdSettings& s = AdSettings::FromContent();
    auto units = std::make_unique<LocalAdUnitService>(s.bannerLatency, s.fullScreenLatency);
    auto places = std::make_unique<LocalPlacementAdService>(s.placementLatency);
    localAdUnits_ = units.get();
    localPlacements_ = places.get();
    adUnits_ = std::move(units);
    placements_ = std::move(places);
}

void AdServices::SetAdUnitService(std::unique_ptr<AdUnitService> s) {
    localAdUnits_ = dynamic_cast<LocalAdUnitService*>(s.get());
    adUnits_ = std::move(s);
}

void AdServices::SetPlacementService(std::unique_ptr<PlacementAdService> s) {
    localPlacements_ = dynamic_cast<LocalPlacementAdService*>(s.get());
    placements_ = std::move(s);
}

void AdServices::AfterFrameSteps(float) {
    float dt = engine_.unscaledDeltaTime();
    adUnits_->AdvanceFrame(dt);
    placements_->AdvanceFrame(dt);
}

}  // namespace dw
