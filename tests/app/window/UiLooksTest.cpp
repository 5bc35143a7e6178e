// What the interface's looks are drawn from: the weapons' silhouettes, and which buttons of the
// shipped menus are tabs of which page.
#include "app/window/UiLooks.h"

#include "app/window/UiDrawLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "menus/MenuFixture.h"
#include "platform/media/UI.h"

namespace {

// Each piece inside its box (a box `aspect` times as wide as high), each polygon convex and
// clockwise on screen, as the drawing's filled polygons need.
void ExpectDrawable(const std::vector<IconPiece>& pieces, float aspect, const std::string& what) {
    ASSERT_FALSE(pieces.empty()) << what;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const IconPiece& p = pieces[i];
        const std::string where = what + ", piece " + std::to_string(i);
        if (p.radius > 0) {
            ASSERT_EQ(p.points.size(), 1u) << where;
            const dw::Vec2 c = p.points[0];
            const float rx = p.radius / aspect;
            EXPECT_TRUE(c.x - rx >= 0 && c.x + rx <= 1 && c.y - p.radius >= 0 && c.y + p.radius <= 1) << where;
            continue;
        }
        ASSERT_GE(p.points.size(), 3u) << where;
        float area = 0;
        for (size_t k = 0; k < p.points.size(); ++k) {
            const dw::Vec2 a = p.points[k], b = p.points[(k + 1) % p.points.size()],
                           c = p.points[(k + 2) % p.points.size()];
            EXPECT_TRUE(a.x >= 0 && a.x <= 1 && a.y >= 0 && a.y <= 1) << where << ", point " << k;
            // Screen y grows down: a clockwise turn has a positive cross product.
            const dw::Vec2 u = b - a, v = c - b;
            EXPECT_GE(u.x * v.y - u.y * v.x, 0) << where << ": not convex and clockwise at point " << k + 1;
            area += a.x * b.y - b.x * a.y;
        }
        EXPECT_GT(area, 0) << where << ": no area";
    }
}

// The names in the shipped weapon table, as the HUD is handed them.
std::set<std::string> ShippedWeaponNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DEADWAVE_SOURCE_DIR "/content/templates/weapons")) {
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in);
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
            if (j.is_object()) {
                if (auto it = j.find("weaponName"); it != j.end() && it->is_string()) names.insert(it->get<std::string>());
                for (const auto& [key, value] : j.items()) walk(value);
            } else if (j.is_array()) {
                for (const auto& value : j) walk(value);
            }
        };
        walk(doc);
    }
    return names;
}

TEST(WeaponSilhouetteTest, EveryWeaponOfTheTableHasAShapeOfItsOwn) {
    const std::set<std::string> names = ShippedWeaponNames();
    ASSERT_EQ(names.size(), 9u);
    std::set<const std::vector<IconPiece>*> shapes;
    for (const std::string& name : names) {
        bool known = false;
        const auto& shape = WeaponSilhouette(name, &known);
        EXPECT_TRUE(known) << name << " is drawn as another weapon";
        ExpectDrawable(shape, kWeaponIconAspect, name);
        shapes.insert(&shape);
    }
    EXPECT_EQ(shapes.size(), names.size());
    ExpectDrawable(GrenadeSilhouette(), 1, "the grenade");
}

TEST(WeaponSilhouetteTest, AnUnknownNameStillGetsAGun) {
    bool known = true;
    const auto& shape = WeaponSilhouette("Water Pistol", &known);
    EXPECT_FALSE(known);
    EXPECT_EQ(&shape, &WeaponSilhouette("Assault Rifle"));
}

TEST(CloseUpRowsTest, AnEmptyRowBetweenShownLinesClosesUp) {
    // The score's cluster: score, multiplier (caption and value side by side), the weapon bonus
    // (caption and value, empty with the pistol in hand), the old best score.
    const PixelRect score{430, 4, 850, 60}, multCaption{372, 60, 632, 96}, mult{648, 60, 808, 96},
        bonusCaption{372, 96, 632, 132}, bonus{648, 96, 808, 132}, best{430, 133, 850, 163};
    struct Case {
        const char* what;
        std::vector<HudRow> rows;
        std::vector<float> up;
    };
    const Case cases[] = {
        {"every line shown", {{score}, {multCaption}, {mult}, {bonusCaption}, {bonus}, {best}}, {0, 0, 0, 0, 0, 0}},
        {"the bonus row empty: the best score moves up by its height",
         {{score}, {multCaption}, {mult}, {bonusCaption, false}, {bonus, false}, {best}},
         {0, 0, 0, 0, 0, 36}},
        {"only the bonus value empty: its caption still holds the row",
         {{score}, {multCaption}, {mult}, {bonusCaption}, {bonus, false}, {best}}, {0, 0, 0, 0, 0, 0}},
        {"two empty rows close up together",
         {{score}, {multCaption, false}, {mult, false}, {bonusCaption, false}, {bonus, false}, {best}},
         {0, 0, 0, 0, 0, 72}},
        {"a row a shown line reaches into stays",
         {{{430, 4, 850, 70}}, {multCaption, false}, {mult, false}, {bonusCaption}, {bonus}, {best}},
         {0, 0, 0, 0, 0, 0}},
        {"rows above the first shown line stay: nothing moves up past the top",
         {{score, false}, {multCaption, false}, {mult, false}, {bonusCaption}, {bonus}, {best}},
         {0, 0, 0, 0, 0, 0}},
        {"an empty row at the bottom moves nothing", {{score}, {multCaption}, {mult}, {best, false}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(CloseUpRows(c.rows), c.up) << c.what;
}

class MenuTabsTest : public menutest::MenuFixture {
protected:
    std::string ContentDir() const override { return DEADWAVE_SOURCE_DIR "/content"; }

    // Every button of the loaded scenes (hidden ones too) that is a tab, with its page's name.
    std::map<std::string, std::string> Tabs() const {
        std::map<std::string, std::string> tabs;
        for (const auto& s : engine->scenes())
            for (const auto& root : s->roots())
                for (const dw::Button* b : root->GetAllInChildren<dw::Button>(true))
                    if (const dw::SceneObject* page = PageShownBy(*b)) tabs[b->object().name()] = page->name();
        return tabs;
    }
};

TEST_F(MenuTabsTest, TheMainMenusTabsAreItsFourPagesAndNoOtherButtonIsATab) {
    LoadNow(0);
    // The character tab also shows the character on its stand: its page is still the page.
    const std::map<std::string, std::string> expected = {{"Maps Tab", "MapPage"},
                                                         {"Character Tab", "CustomizePage"},
                                                         {"Settings Tab", "SettingsPage"},
                                                         {"Controls Tab", "ControlsPage"}};
    EXPECT_EQ(Tabs(), expected);
}

TEST_F(MenuTabsTest, AnArenasButtonsThatOpenOneScreenAreNotTabs) {
    // The pause screen's settings button shows a page with no siblings to hide; game over's
    // buttons hide one screen and show another.
    LoadNow(1);
    EXPECT_TRUE(Tabs().empty());
}

}  // namespace
