// The map page's "Watch best run": offered only for a map whose best run the frontend keeps, and
// pressed, it asks for that map's run.
#include <gtest/gtest.h>

#include <memory>

#include "menus/MenuFixture.h"
#include "platform/media/ReplayLibrary.h"
#include "platform/media/UI.h"

namespace {

// Runs on the game's own content instead of the small test scenes, so the object paths below must
// match its menu scene.
class WatchBestRunTest : public menutest::MenuFixture {
protected:
    std::string ContentDir() const override { return DEADWAVE_SOURCE_DIR "/content"; }
    // False both when the button is missing and when it or a parent is inactive.
    bool Offered() {
        dw::SceneObject* o = Obj("Menu Canvas/MapPage/Watch Best Run");
        return o && o->activeInHierarchy();
    }
    // Clicks the middle of the button on screen, after checking that this button is the one found
    // there, so a covered button fails instead of being pressed by name.
    void Press(const char* path) {
        auto* ui = engine->system<dw::UiWorld>();
        auto* button = Find<dw::Button>(path);
        ASSERT_NE(button, nullptr) << path;
        const dw::Vec2 at = ui->RectOf(*button->placement()).center();
        ASSERT_EQ(ui->ButtonAt(at), button) << path << " is covered or hidden";
        ui->Click(at);
    }
};

}  // namespace

TEST_F(WatchBestRunTest, OfferedForTheMapsWithABestRunAndAsksForTheOneOnShow) {
    LoadNow(0);
    Frames();
    EXPECT_FALSE(Offered()) << "no frontend keeps replays here";

    auto& library = engine->AddSystem(std::make_unique<dw::ReplayLibrary>(*engine));
    library.SetBestRun("Camp", true);
    Frames();
    EXPECT_FALSE(Offered()) << "Parking Lot is on show";

    Press("Menu Canvas/MapPage/Next");
    Frames();
    ASSERT_TRUE(Offered());
    Press("Menu Canvas/MapPage/Watch Best Run");
    EXPECT_EQ(library.TakeRequest(), std::optional<std::string>("Camp"));
    // Taking a request clears it, so one press is answered once.
    EXPECT_EQ(library.TakeRequest(), std::nullopt);

    Press("Menu Canvas/MapPage/Next");
    Frames();
    EXPECT_FALSE(Offered());
}
