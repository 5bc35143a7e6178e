#include "ads/LoadingAd.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "menus/MenuFixture.h"
#include "platform/ads/Ads.h"
#include "platform/core/Log.h"

namespace {

using menutest::MenuFixture;

// A placement service that turns ready at a game time the test sets, and records every check
// with the game time it was made at.
class ScriptedPlacements : public dw::PlacementAdService {
public:
    explicit ScriptedPlacements(const dw::Engine& engine) : engine_(engine) {}
    void Initialize(const std::string&, bool) override {}
    bool IsReady(const std::string& placement) const override {
        checks.push_back(engine_.timePrecise());
        checked.push_back(placement);
        return engine_.timePrecise() >= readyAt;
    }
    void Show(const std::string& placement) override {
        shown.push_back(placement);
        shownAt.push_back(engine_.timePrecise());
    }
    void AdvanceFrame(float) override {}

    // Infinity means never ready; 0 means ready from the start.
    double readyAt = std::numeric_limits<double>::infinity();
    // Mutable because the checks are recorded inside the const IsReady.
    mutable std::vector<double> checks;
    mutable std::vector<std::string> checked;
    std::vector<std::string> shown;
    std::vector<double> shownAt;

private:
    // Held by reference, so the engine must outlive this service.
    const dw::Engine& engine_;
};

class LoadingAdTest : public MenuFixture {
protected:
    dw::AdServices& Ads() { return *engine->system<dw::AdServices>(); }
    dw::LocalAdUnitService& AdUnits() { return *Ads().localAdUnits(); }
    std::shared_ptr<dw::LocalBannerView> Banner() {
        // The returned pointer shares ownership: while a test holds it, the banner stays in the
        // service's list and counts there.
        auto banners = AdUnits().banners();
        return banners.empty() ? nullptr : banners.back();
    }
    // The menu's ad component, past its first frame.
    LoadingAd* LoadAd(std::string_view fields = "") {
        // The extra fields are pasted straight after the type, so a non-empty text must begin with
        // a comma.
        Load({std::string(R"({ "name": "Ads", "components": [ { "type": "LoadingAd")") +
              std::string(fields) + " } ] }"});
        Frames();
        return Find<LoadingAd>("Ads");
    }
    // Called before LoadAd, so that the component's first frame already meets the scripted
    // service.
    ScriptedPlacements& ScriptPlacements() {
        auto s = std::make_unique<ScriptedPlacements>(*engine);
        // Taken before the move; it stays valid because only the ownership changes hands, not the
        // object's address.
        ScriptedPlacements& ref = *s;
        Ads().SetPlacementService(std::move(s));
        return ref;
    }
};

TEST_F(LoadingAdTest, TheFirstFrameInitializesBothServicesFromTheSettingsAndRequestsABanner) {
    Load({R"({ "name": "Ads", "components": [ { "type": "LoadingAd" } ] })"});
    EXPECT_EQ(Banner(), nullptr);
    Frames();
    const dw::LocalPlacementAdService& placements = *Ads().localPlacements();
    EXPECT_EQ(placements.gameId(), "test-game");
    EXPECT_FALSE(placements.testMode());
    EXPECT_EQ(AdUnits().applicationId(), "test-app");
    // This line is written once per banner request, so its count stands for the number of
    // requests.
    EXPECT_EQ(dw::Log::Count("HEREE"), 1);

    auto banner = Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->adUnitId(), "test-banner");
    EXPECT_EQ(banner->size(), dw::AdSize::Banner());
    EXPECT_EQ(banner->position(), dw::AdPosition::Bottom);
    EXPECT_TRUE(banner->loading());
    Frames(4);  // half a second: the service shows it once loaded, unasked
    EXPECT_TRUE(banner->visible());
    EXPECT_EQ(dw::Log::Count("HandleAdLoaded event received"), 1);
}

TEST_F(LoadingAdTest, EachBannerEventWritesItsOwnLine) {
    LoadAd();
    Frames(4);
    auto banner = Banner();
    struct Case {
        // A member pointer lets one loop drive all three events. An event that wrote another's
        // line would leave its own count at 0.
        void (dw::LocalBannerView::*act)();
        const char* line;
    };
    for (const Case& c : {Case{&dw::LocalBannerView::Open, "HandleAdOpened event received"},
                          Case{&dw::LocalBannerView::Close, "HandleAdClosed event received"},
                          Case{&dw::LocalBannerView::LeaveApplication,
                               "HandleAdLeavingApplication event received"}}) {
        ((*banner).*c.act)();
        Frames();
        EXPECT_EQ(dw::Log::Count(c.line), 1) << c.line;
    }
}

TEST_F(LoadingAdTest, ABannerThatFailsIsLoggedWithItsMessageAndNotRequestedAgain) {
    // LoadAd would not do here: it runs the first frame, and the banner would be requested before
    // the failure is set.
    Load({R"({ "name": "Ads", "components": [ { "type": "LoadingAd" } ] })"});
    AdUnits().FailLoads(true, "No fill");
    Frames(20);
    EXPECT_EQ(dw::Log::Count("HandleFailedToReceiveAd event received with message: No fill"), 1);
    EXPECT_EQ(dw::Log::Count("HEREE"), 1);
    EXPECT_EQ(AdUnits().banners().size(), 1u);
    EXPECT_FALSE(Banner()->visible());
}

TEST_F(LoadingAdTest, ShowBannerAdReplacesTheBannerWithANewOne) {
    LoadingAd* ad = LoadAd();
    Frames(4);
    // Keeps the old banner alive past its replacement, so that its destroyed state can still be
    // read.
    auto first = Banner();
    ad->ShowBannerAd();
    EXPECT_EQ(dw::Log::Count("HEREE"), 2);
    EXPECT_TRUE(first->destroyed()) << "the replaced banner does not stay on screen";
    ASSERT_EQ(AdUnits().banners().size(), 2u);  // the old one is still held here
    // With this pointer gone the list shrinks to one, which shows that the component let go of the
    // old banner too.
    first.reset();
    ASSERT_EQ(AdUnits().banners().size(), 1u);
    EXPECT_TRUE(Banner()->loading());
    Frames(4);
    EXPECT_TRUE(Banner()->visible());
    EXPECT_EQ(dw::Log::Count("HandleAdLoaded event received"), 2);
}

TEST_F(LoadingAdTest, HideBannerAdHidesEvenABannerThatHasNotLoadedYet) {
    LoadingAd* ad = LoadAd();
    ad->HideBannerAd();
    EXPECT_TRUE(Banner()->hidden());
    // One second, twice what a banner needs to load, so the hiding has to outlast the load.
    Frames(8);
    EXPECT_TRUE(Banner()->loaded());
    EXPECT_FALSE(Banner()->visible());
}

TEST_F(LoadingAdTest, AReadyPlacementIsShownInsideTheCall) {
    ScriptedPlacements& placements = ScriptPlacements();
    placements.readyAt = 0;
    LoadingAd* ad = LoadAd();
    ad->ShowLoadingAd();
    EXPECT_EQ(placements.shown, std::vector<std::string>{"Loading"});
    EXPECT_FALSE(ad->IsRoutineRunning("ShowLoadingAdWhenReady"));
    // 1.25 seconds, room for five rechecks if the routine were still running.
    Frames(10);
    EXPECT_EQ(placements.checks.size(), 1u);
}

TEST_F(LoadingAdTest, APlacementReadyLaterIsShownAtTheFirstRecheckAfterIt) {
    ScriptedPlacements& placements = ScriptPlacements();
    LoadingAd* ad = LoadAd(R"(, "loadingPlacement": "Arena")");
    const double start = engine->timePrecise();
    // Falls between two checks: at 0.5 the placement is not ready, at 0.75 it is.
    placements.readyAt = start + 0.6;
    ad->ShowLoadingAd();
    Frames(12);
    std::vector<double> after;
    for (double t : placements.checks) after.push_back(t - start);
    // Exact comparison works because multiples of 0.125 have no rounding error in binary. The 12
    // frames last 1.5 seconds, so the list also shows that checking stops after the success.
    EXPECT_EQ(after, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(placements.checked.back(), "Arena");
    ASSERT_EQ(placements.shown, std::vector<std::string>{"Arena"});
    // Shown at the very time of the check that succeeded, with no further wait.
    EXPECT_DOUBLE_EQ(placements.shownAt[0] - start, 0.75);
    EXPECT_FALSE(ad->IsRoutineRunning("ShowLoadingAdWhenReady"));
}

// A menu reached from a paused match runs at time scale 0: the wait between checks never ends.
TEST_F(LoadingAdTest, AtTimeScaleZeroOnlyTheFirstCheckRunsUntilTheMenuGoes) {
    ScriptedPlacements& placements = ScriptPlacements();
    LoadingAd* ad = LoadAd();
    engine->SetTimeScale(0);
    // The first check happens inside this call, so it is recorded although game time stands still.
    ad->ShowLoadingAd();
    placements.readyAt = 0;  // ready from now on, but nobody looks again
    Frames(40);
    EXPECT_EQ(placements.checks.size(), 1u);
    EXPECT_TRUE(placements.shown.empty());
    EXPECT_TRUE(ad->IsRoutineRunning("ShowLoadingAdWhenReady"));

    // Destroyed before time runs again: a routine still waiting would otherwise wake, find the
    // placement ready and show it.
    engine->Destroy(Obj("Ads"));
    Frames();
    engine->SetTimeScale(1);
    Frames(10);
    EXPECT_EQ(placements.checks.size(), 1u) << "the routine ended with its object";
}

}  // namespace
