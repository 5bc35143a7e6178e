// The content the game ships: every scene and template loads through the strict loader, a broken
// copy is reported at the file, object and field that are broken, and the Parking Lot plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "MatchStatics.h"
#include "match/FloatingEnemyController.h"
#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "match/ScoreManager.h"
#include "platform/content/Assets.h"
#include "platform/media/Camera.h"
#include "platform/content/Content.h"
#include "platform/core/Engine.h"
#include "platform/content/SceneManager.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"
#include "ScratchPath.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The macro must expand to a string literal, because it is joined to "/content" at compile time.
// The tests therefore read the source tree's content, whatever the working directory.
const std::string kShipped = DEADWAVE_SOURCE_DIR "/content";

// Each entry starts with a line break and an indent, so the result can follow a message directly;
// an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

TEST(ShippedContent, EverySceneAndTemplateLoads) {
    // An empty list is the only sign of success, and on failure the whole list is printed, so one
    // run shows every error found.
    const std::vector<std::string> errors = dw::CheckContent(kShipped);
    EXPECT_TRUE(errors.empty()) << Lines(errors);
}

// ---------------------------------------------------------------- a broken copy

// The shipped content copied into a temporary folder that is also named "content", so that the
// messages read as they do for the real folder.
class ShippedContentCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that stopped before TearDown leaves its folder behind, and stale files in it would
        // mix with the new copy.
        fs::remove_all(base_);
        fs::create_directories(base_);
        // The copy creates root_ itself but not its parents, which is why base_ is made first. As
        // root_ does not exist yet, the contents of kShipped land directly in it.
        fs::copy(kShipped, root_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(base_); }

    Json ReadScene(const std::string& name) const {
        // A missing or malformed file makes the parser throw, which fails the test at once instead
        // of handing back an empty scene.
        std::ifstream in(root_ / "scenes" / (name + ".json"));
        return Json::parse(in);
    }
    void WriteScene(const std::string& name, const Json& scene) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // a check that follows reads the complete file.
        std::ofstream(root_ / "scenes" / (name + ".json")) << scene.dump(1);
    }

    // The component of `type` on the object at `path` ("Canvas UI/HUD/Health").
    static Json& ComponentAt(Json& scene, std::string_view path, std::string_view type) {
        // Points into the caller's scene, not into a copy, so assigning through the returned
        // reference changes what WriteScene later saves.
        Json* level = &scene["objects"];
        Json* found = nullptr;
        for (size_t start = 0; start <= path.size();) {
            // The last part has no slash after it; find then gives npos and the minimum turns that
            // into the path's length. In "Canvas UI/HUD/Health" (20 characters) the parts start at
            // 0, 10 and 14, and after the last one start becomes 21, which ends the walk.
            const size_t slash = std::min(path.find('/', start), path.size());
            const std::string_view part = path.substr(start, slash - start);
            // Cleared for each part, otherwise a missing child would pass as its parent, found one
            // level up.
            found = nullptr;
            for (Json& o : *level)
                if (o["name"] == part) found = &o;
            if (!found) throw std::runtime_error("no object " + std::string(path));
            start = slash + 1;
            if (start > path.size()) break;
            // Only objects along the path are looked into: a leaf keeps its missing children.
            if (!found->contains("children")) throw std::runtime_error("no object " + std::string(path));
            level = &(*found)["children"];
        }
        // An object without components gains a null entry here; looping over null does nothing, so
        // the throw below reports it.
        for (Json& c : (*found)["components"])
            if (c["type"] == type) return c;
        throw std::runtime_error("no " + std::string(type) + " on " + std::string(path));
    }

    fs::path base_ = ScratchPath("shipped-content");
    fs::path root_ = base_ / "content";
};

TEST_F(ShippedContentCopy, BreakagesAreReportedAtTheirFileObjectAndField) {
    Json arena = ReadScene("ParkingLot");
    // Three different kinds of breakage: a value of the wrong type, a reference to an object that
    // is not there, and a template without a file. All go into one scene, so the check must carry
    // on past the first error to pass.
    ComponentAt(arena, "Canvas UI/HUD/Health", "Text")["fontSize"] = "large";
    ComponentAt(arena, "GameManager", "GameManager")["spawnpoint"] = "Spawn Point";
    ComponentAt(arena, "Enemy Spawners/Enemy Spawner", "EnemySpawner")["tankTemplates"] =
        Json::array({"@zombies/Tnak"});
    WriteScene("ParkingLot", arena);

    const std::vector<std::string> errors = dw::CheckContent(root_.string());
    const std::string file = "content/scenes/ParkingLot.json: ";
    // The first entry stops after the field name, leaving the wording of the type error open; the
    // other two pin their message as well.
    const std::vector<std::string> expected = {
        file + "Canvas UI/HUD/Health: Text.fontSize: ",
        file + "GameManager: GameManager.spawnpoint: no object \"Spawn Point\"",
        file + "Enemy Spawners/Enemy Spawner: EnemySpawner.tankTemplates: missing template "
               "\"@zombies/Tnak\" (no file content/templates/zombies/Tnak.json)",
    };
    for (const std::string& line : expected) {
        bool seen = false;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        for (const std::string& e : errors) seen = seen || e.rfind(line, 0) == 0;
        EXPECT_TRUE(seen) << "no error starting with: " << line << "\ngot:" << Lines(errors);
    }
    // The three prefixes differ, so with each one seen, an equal count leaves no room for
    // follow-on errors caused by the same breakage.
    EXPECT_EQ(errors.size(), expected.size()) << "one error per breakage, nothing else:" << Lines(errors);
}

// ---------------------------------------------------------------- a match

class ParkingLotMatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The content root is shared by the whole process, so it is saved here and put back in
        // TearDown for the tests that run afterwards.
        previousRoot_ = dw::Assets::ContentRoot();
        dw::Assets::SetContentRoot(kShipped);
        ResetStatics();
    }
    void TearDown() override {
        ResetStatics();
        dw::Assets::SetContentRoot(previousRoot_);
    }
    static void ResetStatics() { matchstatics::ResetArenaStatics(); }

private:
    std::string previousRoot_;
};

// Each start button chooses its character and the camera that follows it, and starts the match.
TEST_F(ParkingLotMatch, StartButtonsBeginTheFirstWave) {
    struct Case {
        const char* button;
        const char* character;
        const char* camera;
    };
    for (const Case& c : {Case{"Start", "Soldier", "Main Camera"}, Case{"Start B", "Survivor", "Camera B"}}) {
        SCOPED_TRACE(c.button);
        // A new engine for each case, so the second button also meets an arena in which nothing
        // has been chosen.
        dw::Engine engine;
        std::vector<std::string> errors;
        dw::Scene* arena = engine.system<dw::SceneManager>()->LoadSceneNow(1, &errors);
        ASSERT_NE(arena, nullptr) << Lines(errors);
        EXPECT_EQ(arena->name(), "ParkingLot");

        engine.StepFrame(1.0f / 60);
        EXPECT_EQ(engine.timeScale(), 0) << "the arena waits, frozen, for a choice";
        EXPECT_EQ(engine.CountWithTag("Zombie"), 0u);

        dw::SceneObject* button = arena->FindRoot(std::string("Canvas UI/Start Screen/") + c.button);
        ASSERT_NE(button, nullptr);
        auto* ui = engine.system<dw::UiWorld>();
        // Clicks the middle of the button's laid-out rectangle rather than calling its handler, so
        // the placement and the wiring in the scene are tested too.
        ASSERT_TRUE(ui->Click(ui->RectOf(*button->Get<dw::RectPlacement>()).center()));
        // Five seconds of frames, enough for the first wave to put at least one zombie in the
        // arena.
        for (int i = 0; i < 300; ++i) engine.StepFrame(1.0f / 60);

        // Stops here if either is unset, since the next line goes through both.
        ASSERT_TRUE(GameManager::Instance && GameManager::Instance->Player);
        EXPECT_EQ(GameManager::Instance->Player->object().name(), c.character);
        const dw::Camera* main = dw::Camera::Main(engine);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->object().name(), c.camera);
        EXPECT_FALSE(arena->FindRoot("Canvas UI/Start Screen")->activeSelf());
        EXPECT_EQ(arena->FindRoot("Canvas UI/HUD/Wave")->Get<dw::Text>()->text, "Wave1");
        EXPECT_GE(engine.CountWithTag("Zombie"), 1u);
        EXPECT_TRUE(ScoreManager::Instance) << "the score keeper woke up";
    }
}

}  // namespace

namespace {

// From the pause screen, and again from the game-over screen, the arena's Main Menu button brings
// the menu in beside the arena behind the loading screen and then removes the arena.
TEST_F(ParkingLotMatch, MainMenuButtonsLeaveTheArenaForTheMenu) {
    for (const char* screen : {"Pause Screen", "Game Over"}) {
        SCOPED_TRACE(screen);
        // Both passes run inside one test, so SetUp does not run between them and the statics left
        // by the first must be cleared here.
        ResetStatics();
        dw::Engine engine;
        std::vector<std::string> errors;
        dw::Scene* arena = engine.system<dw::SceneManager>()->LoadSceneNow(1, &errors);
        ASSERT_NE(arena, nullptr) << Lines(errors);
        engine.StepFrame(1.0f / 60);
        auto* ui = engine.system<dw::UiWorld>();
        // A failed ASSERT leaves only this lambda, not the test; the path in the message tells
        // which click went wrong.
        auto click = [&](const std::string& path) {
            dw::SceneObject* o = engine.Find(path);
            ASSERT_NE(o, nullptr) << path;
            ASSERT_TRUE(o->activeInHierarchy()) << path;
            ASSERT_TRUE(ui->Click(ui->RectOf(*o->Get<dw::RectPlacement>()).center())) << path;
        };
        click("Canvas UI/Start Screen/Start");
        engine.StepFrame(1.0f / 60);
        // Made a std::string so that the text is compared and not two pointers.
        if (std::string(screen) == "Pause Screen") {
            click("Canvas UI/Controls/Pause");
        } else {
            // Player is set only once a character has been chosen, so the Start click has to come
            // first. The damage is far beyond full health.
            GameManager::Instance->Player->TakeDamage(100000);
            // Waits at most ten seconds. If the screen never opens, the Main Menu click below
            // fails because its button is not active in the hierarchy.
            for (int i = 0; i < 600 && !engine.Find("Canvas UI/Game Over")->activeInHierarchy(); ++i)
                engine.StepFrame(1.0f / 60);
        }
        engine.StepFrame(1.0f / 60);
        // Taken after the screen has opened and before leaving it, so the comparison at the end
        // holds whatever scale that screen runs at.
        const float timeScale = engine.timeScale();
        click(std::string("Canvas UI/") + screen + "/Main Menu");
        // Checked before another frame runs: the click itself must show the loading screen.
        EXPECT_TRUE(engine.Find("Canvas UI/Loading Screen")->activeSelf());

        bool menuActive = false;
        for (int i = 0; i < 600 && !menuActive; ++i) {
            engine.StepFrame(1.0f / 60);
            menuActive = engine.activeScene() && engine.activeScene()->name() == "MainMenu";
        }
        ASSERT_TRUE(menuActive) << "the menu took over";
        // The menu can become the active scene while the arena is still loaded, so a few more
        // frames are allowed for its removal.
        for (int i = 0; i < 5; ++i) engine.StepFrame(1.0f / 60);
        for (const auto& s : engine.scenes()) EXPECT_NE(s->name(), "ParkingLot") << "the arena is gone";
        EXPECT_EQ(engine.timeScale(), timeScale) << "the way back leaves the time scale alone";
        EXPECT_NE(engine.Find("Menu Canvas"), nullptr);
    }
}

}  // namespace
