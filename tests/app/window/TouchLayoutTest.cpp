// The rules for fingers: the forms, tap areas of at least a fingertip that never take a press
// from a nearer control, the floating stick's centre and the left-handed mirror.
#include <gtest/gtest.h>

#include <vector>

#include "app/window/TouchLayout.h"

namespace {

TEST(TouchLayoutTest, TheFormFollowsTheWindowsShapeAndSize) {
    struct Case {
        dw::Vec2 window;
        UiForm form;
    };
    for (const Case& c : {Case{{1280, 720}, UiForm::Standard}, Case{{1920, 1080}, UiForm::Standard},
                          Case{{960, 540}, UiForm::Standard}, Case{{844, 390}, UiForm::Compact},
                          Case{{640, 360}, UiForm::Compact}, Case{{390, 844}, UiForm::Portrait},
                          Case{{720, 1280}, UiForm::Portrait}, Case{{0, 0}, UiForm::Standard}})
        EXPECT_EQ(FormFor(c.window), c.form) << c.window.x << "x" << c.window.y;
    EXPECT_EQ(FormReference(UiForm::Standard, {1280, 720}), dw::Vec2(1280, 720));
    EXPECT_EQ(FormReference(UiForm::Compact, {1280, 720}), dw::Vec2(1280, 700));
    EXPECT_EQ(FormReference(UiForm::Portrait, {1280, 720}), dw::Vec2(700, 1280));
    // An upright phone keeps the interface at a landscape phone's scale, not 0.3 of it.
    const ScreenFit upright = FitScreen({390, 844}, FormReference(UiForm::Portrait, {1280, 720}));
    const ScreenFit onItsSide = FitScreen({844, 390}, FormReference(UiForm::Compact, {1280, 720}));
    EXPECT_FLOAT_EQ(upright.scale, onItsSide.scale);
    EXPECT_EQ(upright.screen.x, 700);
    // Buttons authored 80 pixels apart are a fingertip apart on a phone.
    EXPECT_GE(80 * onItsSide.scale, kTapSideCss);
}

TEST(TouchLayoutTest, SmallControlsGrowToAFingertipAboutTheirCentre) {
    const float side = TapSide(0.5f);  // 44 CSS pixels at half a CSS pixel each
    EXPECT_FLOAT_EQ(side, 88);
    const std::vector<PixelRect> areas = TapAreas({{100, 100, 150, 130}, {400, 100, 600, 300}}, side, {1280, 720});
    EXPECT_FLOAT_EQ(areas[0].width(), 88);
    EXPECT_FLOAT_EQ(areas[0].height(), 88);
    EXPECT_EQ(areas[0].centre(), dw::Vec2(125, 115));
    // A control already larger keeps its own rectangle.
    EXPECT_FLOAT_EQ(areas[1].x0, 400);
    EXPECT_FLOAT_EQ(areas[1].y1, 300);
}

TEST(TouchLayoutTest, AtAnEdgeTheAreaMovesInRatherThanShrinking) {
    const std::vector<PixelRect> areas = TapAreas({{0, 0, 40, 40}, {1250, 690, 1280, 720}}, 88, {1280, 720});
    EXPECT_EQ(areas[0].x0, 0);
    EXPECT_FLOAT_EQ(areas[0].width(), 88);
    EXPECT_FLOAT_EQ(areas[0].height(), 88);
    EXPECT_EQ(areas[1].x1, 1280);
    EXPECT_EQ(areas[1].y1, 720);
    EXPECT_FLOAT_EQ(areas[1].width(), 88);
}

TEST(TouchLayoutTest, NeighboursSplitTheGapBetweenThemAndAFingerPressesTheNearer) {
    // Two arrows 10 pixels apart side by side, a row below them 20 pixels down.
    const std::vector<PixelRect> drawn = {{100, 100, 150, 150}, {160, 100, 210, 150}, {100, 170, 210, 200}};
    const std::vector<PixelRect> areas = TapAreas(drawn, 88, {1280, 720});
    EXPECT_FLOAT_EQ(areas[0].x1, 155);
    EXPECT_FLOAT_EQ(areas[1].x0, 155);
    EXPECT_FLOAT_EQ(areas[0].y1, 160);
    EXPECT_FLOAT_EQ(areas[2].y0, 160);
    EXPECT_EQ(TapAreaAt(areas, {152, 125}), 0);
    EXPECT_EQ(TapAreaAt(areas, {158, 125}), 1);
    EXPECT_EQ(TapAreaAt(areas, {120, 165}), 2);
    EXPECT_EQ(TapAreaAt(areas, {900, 600}), -1);
    // Overlapping controls keep their areas: the later one is drawn over and wins.
    const std::vector<PixelRect> stacked = TapAreas({{0, 0, 400, 400}, {100, 100, 140, 140}}, 88, {1280, 720});
    EXPECT_EQ(TapAreaAt(stacked, {120, 120}), 1);
    EXPECT_FLOAT_EQ(stacked[1].width(), 88);
}

TEST(TouchLayoutTest, APressInAnAreaLandsOnItsControl) {
    const PixelRect r{100, 100, 150, 130};
    EXPECT_EQ(ClampInto(r, {90, 140}), dw::Vec2(100, 130));
    EXPECT_EQ(ClampInto(r, {120, 110}), dw::Vec2(120, 110));
}

TEST(TouchLayoutTest, TheFloatingStickCentresUnderTheThumbAndKeepsItsRingOnScreen) {
    const dw::Vec2 screen{1558, 720};
    EXPECT_EQ(FloatingStickCentre({400, 300}, 130, screen), dw::Vec2(400, 300));
    EXPECT_EQ(FloatingStickCentre({20, 710}, 130, screen), dw::Vec2(130, 590));
    EXPECT_TRUE(InWalkHalf({400, 300}, screen, false));
    EXPECT_FALSE(InWalkHalf({1200, 300}, screen, false));
    EXPECT_TRUE(InWalkHalf({1200, 300}, screen, true));
    EXPECT_FALSE(InWalkHalf({400, 300}, screen, true));
}

TEST(TouchLayoutTest, TheLeftHandedMirrorKeepsTheDistanceFromTheOtherEdge) {
    // The walk stick, 170 pixels in from the left corner, goes 170 in from the right one.
    const AnchoredPlace move = MirrorPlace({{0, 0}, {170, 170}}, 1280);
    EXPECT_EQ(move.anchor, dw::Vec2(1, 0));
    EXPECT_EQ(move.position, dw::Vec2(1110, 170));
    const AnchoredPlace centred = MirrorPlace({{0.5f, 0.5f}, {700, 100}}, 1280);
    EXPECT_EQ(centred.position, dw::Vec2(580, 100));
    const AnchoredPlace back = MirrorPlace(move, 1280);
    EXPECT_EQ(back.anchor, dw::Vec2(0, 0));
    EXPECT_EQ(back.position, dw::Vec2(170, 170));
}

}  // namespace

namespace {

TEST(TouchLayoutTest, TheAdsCloseButtonAndADropdownsRowsAreAFingertipOnATouchScreen) {
    // The desktop's sizes stay; a phone's fingertip is the floor.
    EXPECT_NEAR(FullScreenCloseRect({1558, 720}).width(), 57.6f, 1e-3f);
    const PixelRect close = FullScreenCloseRect({1558, 720}, 81.2f);
    EXPECT_NEAR(close.width(), 81.2f, 1e-3f);
    EXPECT_NEAR(close.height(), 81.2f, 1e-3f);
    EXPECT_LE(close.x1, 1558);
    const PixelRect dropdown{100, 100, 320, 146};
    EXPECT_FLOAT_EQ(DropdownOptionRects(dropdown, 3, 720)[1].height(), 46);
    const auto rows = DropdownOptionRects(dropdown, 3, 720, 81.2f);
    EXPECT_NEAR(rows[1].height(), 81.2f, 1e-3f);
    EXPECT_FLOAT_EQ(rows[0].y0, 146);
}

}  // namespace
