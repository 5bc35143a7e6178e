#include "ads/InterstitalAd.h"

#include <gtest/gtest.h>

#include "menus/MenuFixture.h"
#include "platform/ads/Ads.h"
#include "platform/core/Log.h"

namespace {

using menutest::MenuFixture;

constexpr std::string_view kAd =
    R"({ "name": "FullScreen", "components": [ { "type": "InterstitalAd" } ] })";

class InterstitalAdTest : public MenuFixture {
protected:
    dw::LocalAdUnitService& AdUnits() { return *engine->system<dw::AdServices>()->localAdUnits(); }
    InterstitalAd* Ad() { return Find<InterstitalAd>("FullScreen"); }
    int NotLoadedLines() { return dw::Log::Count("Full screen ad not Loaded"); }
};

TEST_F(InterstitalAdTest, OneAdIsRequestedBeforeTheFirstFrameFromTheSettings) {
    Load({kAd});
    EXPECT_TRUE(AdUnits().fullScreenAds().empty());
    Frames();
    EXPECT_EQ(AdUnits().applicationId(), "test-app");
    // An assertion, since the lines below index the first element.
    ASSERT_EQ(AdUnits().fullScreenAds().size(), 1u);
    EXPECT_EQ(AdUnits().fullScreenAds()[0]->adUnitId(), "test-fullscreen");
    EXPECT_TRUE(AdUnits().fullScreenAds()[0]->loading());
}

TEST_F(InterstitalAdTest, ShowingBeforeTheAdHasLoadedOnlyLogs) {
    Load({kAd});
    Ad()->ShowFullScreenAd();  // not even requested yet
    Frames(4);                 // half of the one-second load
    Ad()->ShowFullScreenAd();
    EXPECT_EQ(NotLoadedLines(), 2);
    EXPECT_EQ(AdUnits().showingFullScreenAd(), nullptr);
    EXPECT_EQ(AdUnits().fullScreenAds().size(), 1u) << "no new request";
}

TEST_F(InterstitalAdTest, ALoadedAdIsShownAndNoOtherIsRequestedAfterIt) {
    Load({kAd});
    // One frame for the request and eight for the load.
    Frames(9);
    Ad()->ShowFullScreenAd();
    EXPECT_EQ(NotLoadedLines(), 0);
    ASSERT_NE(AdUnits().showingFullScreenAd(), nullptr);
    AdUnits().showingFullScreenAd()->Close();
    // 2.5 seconds, enough for a second ad to be requested and loaded if the component asked for
    // one.
    Frames(20);
    Ad()->ShowFullScreenAd();  // the house service's ad is used up by one show
    EXPECT_EQ(NotLoadedLines(), 1);
    EXPECT_EQ(AdUnits().fullScreenAds().size(), 1u);
}

TEST_F(InterstitalAdTest, AFailedLoadIsNeitherReportedNorRetried) {
    Load({kAd});
    // Set before the first frame, because the request is made in that frame.
    AdUnits().FailLoads(true, "No fill");
    Frames(20);
    Ad()->ShowFullScreenAd();
    // Comparing the whole log also proves that the failed load wrote no line of its own.
    EXPECT_EQ(dw::Log::Lines(), std::vector<std::string>{"Full screen ad not Loaded"});
    EXPECT_EQ(AdUnits().fullScreenAds().size(), 1u);
}

}  // namespace
