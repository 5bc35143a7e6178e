#include "platform/ads/Ads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/core/Engine.h"

namespace {

constexpr float kStep = 0.1f;

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        ads.localAdUnits()->SetBannerLatency(0.5f);
        ads.localAdUnits()->SetFullScreenLatency(0.5f);
        ads.localPlacements()->SetLatency(0.6f);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) e.StepFrame(kStep);
    }

    dw::Engine e;
    dw::AdServices& ads = *e.system<dw::AdServices>();
    dw::AdUnitService& units = ads.adUnits();
    std::vector<std::string> events;
};

TEST_F(AdsTest, BannerLoadsAfterItsLatencyInRealTimeAndReportsOnce) {
    e.SetTimeScale(0);  // a paused game still loads ads
    units.Initialize("app");
    auto banner = units.CreateBannerView("banner", dw::AdSize::Banner(), dw::AdPosition::Bottom);
    banner->onAdLoaded +=
        [&](dw::BannerView&, const dw::AdEventArgs&) { events.push_back("loaded"); };
    banner->onAdFailedToLoad +=
        [&](dw::BannerView&, const dw::AdFailedToLoadEventArgs&) { events.push_back("failed"); };
    banner->LoadAd(dw::AdRequestBuilder().Build());

    auto local = ads.localAdUnits()->banners().at(0);
    Steps(4);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(local->visible());
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(local->visible()) << "a loaded banner shows without being asked";
    Steps(20);
    EXPECT_EQ(events.size(), 1u);

    banner->Hide();
    EXPECT_FALSE(local->visible());
    EXPECT_EQ(local->position(), dw::AdPosition::Bottom);
}

TEST_F(AdsTest, FailingLoadsReportTheirMessage) {
    std::vector<std::string> messages;
    auto failing = [&](std::shared_ptr<dw::BannerView> b) {
        b->onAdLoaded +=
            [&](dw::BannerView&, const dw::AdEventArgs&) { messages.push_back("loaded"); };
        b->onAdFailedToLoad += [&](dw::BannerView&, const dw::AdFailedToLoadEventArgs& a) {
            messages.push_back(a.message);
        };
        b->LoadAd(dw::AdRequestBuilder().Build());
        return b;
    };
    auto early =
        failing(units.CreateBannerView("banner", dw::AdSize::Banner(), dw::AdPosition::Bottom));
    units.Initialize("app");
    ads.localAdUnits()->FailLoads(true, "No fill");
    auto told =
        failing(units.CreateBannerView("banner", dw::AdSize::Banner(), dw::AdPosition::Bottom));
    Steps(5);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"The ad service was not initialized", "No fill"}));
    EXPECT_FALSE(ads.localAdUnits()->banners().at(1)->visible());
}

TEST_F(AdsTest, EventsFireFromTheFrameHookAndNotForReleasedAds) {
    units.Initialize("app");
    int heard = 0;
    auto banner = units.CreateBannerView("banner", dw::AdSize::Banner(), dw::AdPosition::Bottom);
    banner->onAdLoaded += [&](dw::BannerView&, const dw::AdEventArgs&) { ++heard; };
    banner->LoadAd(dw::AdRequestBuilder().Build());
    banner.reset();  // its owner went away (a menu that was unloaded)
    Steps(10);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(ads.localAdUnits()->banners().empty());

    auto kept = units.CreateBannerView("banner", dw::AdSize::Banner(), dw::AdPosition::Bottom);
    kept->onAdOpening +=
        [&](dw::BannerView&, const dw::AdEventArgs&) { events.push_back("opening"); };
    kept->onAdClosed +=
        [&](dw::BannerView&, const dw::AdEventArgs&) { events.push_back("closed"); };
    kept->LoadAd(dw::AdRequestBuilder().Build());
    Steps(5);
    auto local = ads.localAdUnits()->banners().at(0);
    local->Open();
    local->Close();
    EXPECT_TRUE(events.empty()) << "events wait for the frame";
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(AdsTest, FullScreenAdShowsOnlyOnceLoadedAndReportsItsClose) {
    units.Initialize("app");
    auto ad = units.CreateFullScreenAd("fullscreen");
    ad->onAdOpening +=
        [&](dw::FullScreenAd&, const dw::AdEventArgs&) { events.push_back("opening"); };
    ad->onAdClosed +=
        [&](dw::FullScreenAd&, const dw::AdEventArgs&) { events.push_back("closed"); };
    ad->LoadAd(dw::AdRequestBuilder().Build());
    ad->Show();
    Steps(5);
    EXPECT_TRUE(events.empty()) << "showing before the load does nothing";
    ASSERT_TRUE(ad->IsLoaded());

    ad->Show();
    Steps(3);
    auto showing = ads.localAdUnits()->showingFullScreenAd();
    ASSERT_NE(showing, nullptr) << "a shown ad stays up until closed";
    EXPECT_FALSE(ad->IsLoaded());
    showing->Close();
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
    EXPECT_EQ(ads.localAdUnits()->showingFullScreenAd(), nullptr);
}

TEST_F(AdsTest, PlacementGetsReadyAfterItsLatencyAndReportsItsClose) {
    dw::PlacementAdService& places = ads.placements();
    auto* local = ads.localPlacements();
    places.onPlacementShown +=
        [&](dw::PlacementAdService&, const std::string& p) { events.push_back("shown " + p); };
    places.onPlacementClosed +=
        [&](dw::PlacementAdService&, const std::string& p) { events.push_back("closed " + p); };
    EXPECT_FALSE(places.IsReady("Loading"));
    places.Initialize("game", true);
    EXPECT_TRUE(local->testMode());

    std::vector<bool> ready;
    for (int i = 0; i < 7; ++i) {
        e.StepFrame(kStep);
        ready.push_back(places.IsReady("Loading"));
    }
    EXPECT_EQ(ready, (std::vector<bool>{false, false, false, false, false, true, true}));

    places.Show("Loading");
    EXPECT_EQ(local->showing(), "Loading");
    EXPECT_FALSE(places.IsReady("Loading"));
    places.Initialize("game", true);
    Steps(30);
    EXPECT_EQ(local->showing(), "Loading") << "it stays up until closed";
    local->Close();
    EXPECT_EQ(events, (std::vector<std::string>{"shown Loading"}));
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"shown Loading", "closed Loading"}));
    EXPECT_FALSE(places.IsReady("Loading"));
    Steps(6);
    EXPECT_TRUE(places.IsReady("Loading")) << "ready again a latency after the close";
    EXPECT_EQ(local->showCount(), 1);
}

// ---------------------------------------------------------------- settings

TEST(AdsSettings, IdentifiersComeFromTheSettingsFile) {
    std::ifstream in(dw::Assets::FullPath("ads.json"));
    ASSERT_TRUE(in) << "content/ads.json ships with the game";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const dw::AdSettings& s = dw::AdSettings::FromContent();
    for (const std::string* id :
         {&s.applicationId, &s.bannerAdUnitId, &s.fullScreenAdUnitId, &s.gameId}) {
        EXPECT_FALSE(id->empty());
        EXPECT_NE(text.find("\"" + *id + "\""), std::string::npos)
            << *id << " is read from the file";
    }

    dw::AdSettings parsed;
    std::string error;
    ASSERT_TRUE(dw::AdSettings::Parse(
        R"({"applicationId": "a", "bannerAdUnitId": "b", "fullScreenAdUnitId": "f", "gameId": "g",
            "testMode": false, "placementLatency": 0})",
        "ads.json", parsed, error))
        << error;
    EXPECT_EQ(parsed.fullScreenAdUnitId, "f");
    EXPECT_FALSE(parsed.testMode);
    EXPECT_EQ(parsed.placementLatency, 0);
    EXPECT_EQ(parsed.bannerLatency, 1) << "latencies left out keep their defaults";
}

TEST(AdsSettings, BadSettingsNameTheFileAndTheKey) {
    const std::string ids =
        R"("applicationId": "a", "bannerAdUnitId": "b", "fullScreenAdUnitId": "f")";
    struct Bad {
        std::string text;
        std::string error;
    };
    const std::string f = "content/ads.json: ";
    const Bad bad[] = {
        {"{" + ids + "}", f + "missing key \"gameId\""},
        {R"({"gameId": "g"})", f + "missing key \"applicationId\""},
        {"{" + ids + R"(, "gameId": "")" + "}", f + "\"gameId\" must be a non-empty string"},
        {"{" + ids + R"(, "gameId": "g", "testMode": "yes")" + "}",
         f + "\"testMode\" must be true or false"},
        {"{" + ids + R"(, "gameId": "g", "bannerLatency": -1)" + "}",
         f + "\"bannerLatency\" must be a number of seconds, 0 or more"},
        {"{" + ids + R"(, "gameId": "g", "appId": "x")" + "}",
         f + "unknown key \"appId\" (keys: applicationId, bannerAdUnitId, fullScreenAdUnitId, "
             "gameId, testMode, "
             "bannerLatency, fullScreenLatency, placementLatency)"},
        {"[]", f + "expected an object of settings"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        dw::AdSettings s;
        std::string error;
        EXPECT_FALSE(dw::AdSettings::Parse(b.text, "content/ads.json", s, error));
        EXPECT_EQ(error, b.error);
    }
}

}  // namespace
