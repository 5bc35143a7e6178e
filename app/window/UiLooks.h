#pragma once
// What the interface's looks are drawn from, with no device: the weapons' silhouettes for the
// HUD, which side of the HUD a line belongs to, and the page a menu tab shows. UiDrawArt.cpp and
// UiDrawHud.cpp draw them; tests check them.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace dw {
class Button;
class RectPlacement;
class SceneObject;
}  // namespace dw

// One piece of an icon, in a box from (0, 0) top-left to (1, 1) bottom-right: a convex polygon
// (clockwise on screen), or a circle (`points` holds its centre alone, `radius` is in the box's
// heights). `accent` pieces take the accent colour (a rocket's warhead, a flame's tip).
struct IconPiece {
    std::vector<dw::Vec2> points;
    float radius = 0;
    bool accent = false;
};

// A weapon's silhouette pointing right, by its name in the weapon table. The boxes it is drawn
// in are kWeaponIconAspect times as wide as they are high. A name the table does not know gets
// the rifle's shape, and `known` (when given) is false.
constexpr float kWeaponIconAspect = 2.6f;
const std::vector<IconPiece>& WeaponSilhouette(std::string_view name, bool* known = nullptr);
// The grenade's, in a square box.
const std::vector<IconPiece>& GrenadeSilhouette();

// The HUD's clusters along the top of the screen: each line belongs to the side its placement is
// anchored to.
enum class HudSide { Left, Centre, Right };
HudSide SideOf(const dw::RectPlacement& placement);

// The page a tab shows: an object its click makes active while making at least two of that
// object's siblings inactive (a menu's pages, one at a time), from a button on none of those
// pages. nullptr for any other button. The tab reads as selected while its page is active.
const dw::SceneObject* PageShownBy(const dw::Button& button);
