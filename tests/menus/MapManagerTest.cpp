#include "menus/MapManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/HighScore.h"
#include "menus/MenuFixture.h"
#include "platform/media/Picture.h"
#include "platform/media/UI.h"

namespace {

using menutest::MenuFixture;

constexpr std::string_view kPage = R"({ "name": "Page", "components": [ { "type": "MapManager",
    "mapImages": ["pictures/a.json", "pictures/b.json", "pictures/c.json"],
    "highScores": "Page/Score#Text", "mapName": "Page/Name#Text", "mapImage": "Page/Picture#RawImage" } ],
  "children": [
    { "name": "Name", "components": [ { "type": "Text" } ] },
    { "name": "Score", "components": [ { "type": "Text" } ] },
    { "name": "Picture", "components": [ { "type": "RawImage" } ] } ] })";

// In map order, so the index matches the picture's place in mapImages and the `from` of the wrap
// cases.
const char* const kNames[] = {"Parking Lot", "Camp", "Gas Station"};

class MapManagerTest : public MenuFixture {
protected:
    MapManager* Page() { return Find<MapManager>("Page"); }
    // Name, best score and picture shown.
    std::vector<std::string> Shown() {
        const auto& picture = Find<dw::RawImage>("Page/Picture")->picture;
        return {TextOf("Page/Name"), TextOf("Page/Score"), picture ? picture->path : "<none>"};
    }
};

TEST_F(MapManagerTest, AFreshInstallShowsEveryMapInOrderWithABestScoreOfZero) {
    Load({kPage});
    using Shows = std::vector<std::string>;
    EXPECT_EQ(Shown(), (Shows{"Parking Lot", "0", "pictures/a.json"})) << "shown at creation";
    Page()->SwitchMap(1);
    EXPECT_EQ(Shown(), (Shows{"Camp", "0", "pictures/b.json"}));
    Page()->SwitchMap(1);
    EXPECT_EQ(Shown(), (Shows{"Gas Station", "0", "pictures/c.json"}));
}

// With three maps, 0 - 1 = -1 falls below the first and lands on 2, and 2 + 1 = 3 passes the last
// and lands on 0. The size of the overshoot doesn't count: 0 + 4 also gives 0, and 2 - 4 also
// gives 2.
TEST_F(MapManagerTest, SwitchMapJumpsToTheFarEndInsteadOfWrappingByModulo) {
    Load({kPage});
    struct Case {
        int from;
        int change;
        const char* shown;
    };
    // A modulo would show Camp for the last two.
    for (const Case& c :
         {Case{0, -1, "Gas Station"}, Case{2, 1, "Parking Lot"}, Case{1, 1, "Gas Station"},
          Case{0, 4, "Parking Lot"}, Case{2, -4, "Gas Station"}}) {
        // The cases share one page, so each starts where the last one ended. Single steps forward
        // reach any of the three maps in two moves at most, and the bound ends the loop if the
        // names never match.
        for (int i = 0; i < 3 && TextOf("Page/Name") != kNames[c.from]; ++i) Page()->SwitchMap(1);
        ASSERT_EQ(TextOf("Page/Name"), kNames[c.from]);
        Page()->SwitchMap(c.change);
        EXPECT_EQ(TextOf("Page/Name"), c.shown) << c.from << " + " << c.change;
    }
}

TEST_F(MapManagerTest, BestScoresAreReadUnderTheMapNamesAtEveryStep) {
    prefs.SetInt("Gas Station", 1234567);
    prefs.SetInt("ParkingLot", 77);  // not the first map's key: that one has a space
    Load({kPage});
    EXPECT_EQ(TextOf("Page/Score"), "0");
    Page()->SwitchMap(-1);
    EXPECT_EQ(TextOf("Page/Score"), "1,234,567");
    // Camp hasn't been shown yet. The score must be read at the switch: one remembered from
    // loading would still be 0.
    prefs.SetInt("Camp", 4200);  // a match on Camp raised its best score since the page loaded
    Page()->SwitchMap(-1);
    EXPECT_EQ(TextOf("Page/Score"), "4,200");
}

TEST_F(MapManagerTest, APageWithMorePicturesThanMapNamesShowsOnlyThePicturePastTheNames) {
    Load({R"({ "name": "Page", "components": [ { "type": "MapManager",
        "mapImages": ["pictures/a.json", "pictures/b.json", "pictures/c.json", "pictures/cursor.json"],
        "highScores": "Page/Score#Text", "mapName": "Page/Name#Text", "mapImage": "Page/Picture#RawImage" } ],
      "children": [ { "name": "Name", "components": [ { "type": "Text" } ] },
        { "name": "Score", "components": [ { "type": "Text" } ] },
        { "name": "Picture", "components": [ { "type": "RawImage" } ] } ] })"});
    // The number of pictures sets the far end, so one step back from 0 lands on index 3. There is
    // no fourth name, so the name and score texts stay as the first map left them.
    Page()->SwitchMap(-1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Parking Lot", "0", "pictures/cursor.json"}));
}

// ---------------------------------------------------------------- the two-score dropdown

class HighScoreTest : public MenuFixture {
protected:
    // `options` is the text of a JSON array. The listener is added after loading, so `changes`
    // records only what happens from then on.
    void LoadDropdown(std::string_view options) {
        Load(
            {std::string(
                 R"({ "name": "Scores", "components": [ { "type": "HighScore", "dropdown": "#Dropdown" },
            { "type": "Dropdown", "options": )") +
             std::string(options) + " } ] }"});
        // The scene owns the dropdown. The pointer is good until its object is destroyed, and the
        // next load replaces it.
        dropdown = Find<dw::Dropdown>("Scores");
        dropdown->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
    }
    dw::Dropdown* dropdown = nullptr;
    std::vector<int> changes;
};

TEST_F(HighScoreTest, AppendsTheTwoStoredScoresAfterTheAuthoredOptions) {
    prefs.SetInt("ParkingLot", 1234);
    prefs.SetInt("Parking Lot", 999);  // the map page's key, not read here
    prefs.SetInt("Camp", 56);
    LoadDropdown(R"(["Best"])");
    EXPECT_EQ(dropdown->options(), std::vector<std::string>{"Best"})
        << "appended before the first frame";
    Frames();
    EXPECT_EQ(dropdown->options(), (std::vector<std::string>{"Best", "1,234", "56"}));
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(HighScoreTest, AFreshInstallListsZeroTwice) {
    LoadDropdown("[]");
    Frames();
    EXPECT_EQ(dropdown->options(), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(dropdown->shownText(), "0");
}

// The dropdown keeps its value among its options and ignores a set to the value it has, so with
// only the two entries the top and bottom never wrap.
TEST_F(HighScoreTest, ChangeHighscoreMovesWithinTheDropdownAndWrapsOnlyPastOne) {
    struct Case {
        const char* options;
        int from;
        int change;
        int to;
        std::vector<int> changes;
    };
    // Three authored options plus two scores give indices 0 to 4, so 1 + 1 sets 2, which is past
    // one and is then set back to 0: two notifications. 0 + 4 goes the same way through 4.
    const Case cases[] = {
        {"[]", 0, 1, 1, {1}},
        {"[]", 1, -1, 0, {0}},
        {"[]", 1, 1, 1, {}},   // 2 is held at 1: a set to the value it has
        {"[]", 0, -1, 0, {}},  // -1 is held at 0
        {R"(["a", "b", "c"])", 1, 1, 0, {2, 0}},
        {R"(["a", "b", "c"])", 0, 4, 0, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + std::to_string(c.from) + " + " +
                     std::to_string(c.change));
        LoadDropdown(c.options);
        Frames();
        // Placed silently, so that `changes` holds only what changeHighscore causes.
        dropdown->SetValueWithoutNotify(c.from);
        Find<HighScore>("Scores")->changeHighscore(c.change);
        EXPECT_EQ(dropdown->value(), c.to);
        EXPECT_EQ(changes, c.changes);
        // The next case loads another "Scores" into the same scene. With the old one still there,
        // a lookup by path could find the wrong object.
        engine->DestroyNow(Obj("Scores"));
        changes.clear();
    }
}

}  // namespace
