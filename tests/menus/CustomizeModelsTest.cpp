#include "menus/CustomizeModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menus/Character.h"
#include "menus/MenuFixture.h"
#include "platform/media/Rendering.h"

namespace {

using menutest::MenuFixture;

// Three heads and two bodies, the first of each shown; the palette's red channels are 0.1, 0.2
// and 0.3, the models' own material 0.9.
constexpr std::string_view kDisplay =
    R"({ "name": "Display", "components": [ { "type": "CustomizeModels",
    "heads": ["Display/Head0", "Display/Head1", "Display/Head2"], "bodies": ["Display/Body0", "Display/Body1"],
    "colors": ["materials/c0.json", "materials/c1.json", "materials/c2.json"] } ],
  "children": [
    { "name": "Head0", "components": [ { "type": "Renderer", "material": "materials/authored.json" } ] },
    { "name": "Head1", "active": false, "components": [ { "type": "Renderer", "material": "materials/authored.json" } ] },
    { "name": "Head2", "active": false, "components": [ { "type": "Renderer", "material": "materials/authored.json" } ] },
    { "name": "Body0", "components": [ { "type": "Renderer", "material": "materials/authored.json" } ] },
    { "name": "Body1", "active": false, "components": [ { "type": "Renderer", "material": "materials/authored.json" } ] } ] })";

class CustomizeModelsTest : public MenuFixture {
protected:
    // The frame is needed because the component reads the stored choice then, not during Load.
    // Keys that a test puts into the store must therefore be set before this call.
    void LoadDisplay() {
        Load({kDisplay});
        Frames();
        display = Find<CustomizeModels>("Display");
    }
    bool Shown(std::string_view model) {
        return Obj("Display/" + std::string(model))->activeSelf();
    }
    // The red channel tells which material a model wears: 0.1, 0.2 and 0.3 are palette entries 0,
    // 1 and 2, and 0.9 means it was never painted.
    float Red(std::string_view model) {
        return Find<dw::Renderer>("Display/" + std::string(model))->material().color().r;
    }
    // Gives -1 for a key that was never written, which keeps it apart from a stored index 0.
    int Stored(const char* key) { return prefs.HasKey(key) ? prefs.GetInt(key, -1) : -1; }

    // Belongs to the engine that loaded it; a test that replaces the engine has to look the
    // component up again.
    CustomizeModels* display = nullptr;
};

TEST_F(CustomizeModelsTest, AFreshInstallChoosesTheFirstOfEverythingAndStoresNothing) {
    LoadDisplay();
    for (int v : {CustomizeModels::GetHead(), CustomizeModels::GetHeadColor(),
                  CustomizeModels::GetBody(), CustomizeModels::GetBodyColor()})
        EXPECT_EQ(v, 0);
    // The defaults must stay out of the store: an index of 0 alone would not show whether it was
    // chosen or merely the starting value.
    for (const char* key : {"PlayerHead", "PlayerColorHead", "PlayerBody", "PlayerColorBody"})
        EXPECT_FALSE(prefs.HasKey(key)) << key;
}

TEST_F(CustomizeModelsTest, SwitchingHeadsHidesTheOldOneAndShowsTheNewOneInTheHeadColour) {
    LoadDisplay();
    display->SwitchColorHeads(1);
    // Head 0 - 1 is below the first, so it lands on 2. The colour index is already 1, so the head
    // coming into view must be painted with red 0.2 although it was hidden when the colour was
    // picked.
    display->SwitchHeads(-1);  // below the first: the last
    EXPECT_FALSE(Shown("Head0"));
    EXPECT_TRUE(Shown("Head2"));
    EXPECT_FLOAT_EQ(Red("Head2"), 0.2f);
    EXPECT_EQ(Stored("PlayerHead"), 2);

    display->SwitchHeads(1);  // past the last: the first
    EXPECT_FALSE(Shown("Head2"));
    EXPECT_TRUE(Shown("Head0"));
    EXPECT_FLOAT_EQ(Red("Head0"), 0.2f);
    EXPECT_EQ(CustomizeModels::GetHead(), 0);
    EXPECT_EQ(Stored("PlayerHead"), 0);
    EXPECT_TRUE(Shown("Body0")) << "the body is not touched";
    EXPECT_FLOAT_EQ(Red("Body0"), 0.9f);
}

// The rule adds the change, then sends a result below 0 to the last entry and one past the end to
// entry 0. Bodies 0 + 3 gives 0 where modulo 2 would give 1; colours 0 - 3 gives 2 where modulo 3
// would give 0.
TEST_F(CustomizeModelsTest, EachSwitchStepsWithTheWrapRuleAndStoresItsOwnKey) {
    struct Case {
        // Lambdas without captures convert to plain function pointers, and the getters are static,
        // so one table can hold both.
        void (*op)(CustomizeModels&, int);
        int change;
        int (*getter)();
        const char* key;
        int expected;
    };
    // Two bodies, three colours; a modulo would end elsewhere for every step of 3 or 4.
    const Case cases[] = {
        {[](CustomizeModels& m, int c) { m.SwitchBodies(c); }, -1, &CustomizeModels::GetBody, "PlayerBody", 1},
        {[](CustomizeModels& m, int c) { m.SwitchBodies(c); }, 3, &CustomizeModels::GetBody, "PlayerBody", 0},
        {[](CustomizeModels& m, int c) { m.SwitchColorHeads(c); }, -1, &CustomizeModels::GetHeadColor, "PlayerColorHead",
         2},
        {[](CustomizeModels& m, int c) { m.SwitchColorHeads(c); }, 3, &CustomizeModels::GetHeadColor, "PlayerColorHead",
         0},
        {[](CustomizeModels& m, int c) { m.SwitchColorBodies(c); }, 2, &CustomizeModels::GetBodyColor, "PlayerColorBody",
         2},
        {[](CustomizeModels& m, int c) { m.SwitchColorBodies(c); }, -3, &CustomizeModels::GetBodyColor, "PlayerColorBody",
         2},
        {[](CustomizeModels& m, int c) { m.SwitchHeads(c); }, 4, &CustomizeModels::GetHead, "PlayerHead", 0},
    };
    LoadDisplay();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.change));
        // Every case starts from index 0, whatever the one before chose. The store is not cleared,
        // so the second PlayerBody case also proves that the 1 left by the first is overwritten.
        ResetStatics();
        c.op(*display, c.change);
        EXPECT_EQ(c.getter(), c.expected);
        EXPECT_EQ(Stored(c.key), c.expected);
    }
}

TEST_F(CustomizeModelsTest, ColourSwitchesRecolourOnlyTheShownModelOfTheirPart) {
    LoadDisplay();
    display->SwitchColorHeads(-1);
    EXPECT_TRUE(Shown("Head0"));
    EXPECT_FLOAT_EQ(Red("Head0"), 0.3f);
    EXPECT_FLOAT_EQ(Red("Body0"), 0.9f);
    // A hidden head keeps its own material when the colour changes; it is painted later, when
    // SwitchHeads shows it.
    EXPECT_FLOAT_EQ(Red("Head1"), 0.9f);
    display->SwitchColorBodies(1);
    EXPECT_FLOAT_EQ(Red("Body0"), 0.2f);
    EXPECT_FLOAT_EQ(Red("Head0"), 0.3f);
    display->SwitchHeads(1);
    EXPECT_FLOAT_EQ(Red("Head1"), 0.3f) << "the colour choice survives switching heads";
    EXPECT_EQ(Stored("PlayerColorHead"), 2);
}

TEST_F(CustomizeModelsTest, AStoredChoiceIsLoadedBeforeTheFirstFrameOfTheNextRun) {
    LoadDisplay();
    display->SwitchHeads(2);
    display->SwitchColorHeads(1);
    display->SwitchBodies(1);
    display->SwitchColorBodies(2);

    // The app restarts: the statics are back to 0, the store keeps the choice.
    engine.reset();
    ResetStatics();
    // Rebuilds by hand what the fixture had set up. The same preferences object must be attached
    // before the first frame, or the new component would find no stored choice.
    engine = std::make_unique<dw::Engine>();
    engine->SetPrefs(&prefs);
    scene = &engine->CreateScene("Test", -1);
    engine->SetActiveScene(*scene);
    Load({kDisplay});
    // Still 0 after Load: the frame that follows is what brings the stored values in.
    EXPECT_EQ(CustomizeModels::GetHead(), 0);
    Frames();
    EXPECT_EQ(CustomizeModels::GetHead(), 2);
    EXPECT_EQ(CustomizeModels::GetHeadColor(), 1);
    EXPECT_EQ(CustomizeModels::GetBody(), 1);
    EXPECT_EQ(CustomizeModels::GetBodyColor(), 2);
    EXPECT_TRUE(Shown("Head0")) << "loading does not change what is shown";

    // The old display pointer died with the first engine, hence the new lookup. The update turns
    // the chosen models on without turning others off, so two heads and two bodies are active
    // afterwards.
    Find<CustomizeModels>("Display")->UpdateCustomization();
    EXPECT_TRUE(Shown("Head2"));
    EXPECT_FLOAT_EQ(Red("Head2"), 0.2f);
    EXPECT_TRUE(Shown("Body1"));
    EXPECT_FLOAT_EQ(Red("Body1"), 0.3f);
    EXPECT_TRUE(Shown("Head0")) << "the others are left as they are";
    EXPECT_TRUE(Shown("Body0"));
}

// Arrays shortened since the choice was stored: the index is used as read, and what lies
// outside an array is simply not shown or painted.
TEST_F(CustomizeModelsTest, AStoredIndexOutsideItsArrayShowsNothingForItAndStillSteps) {
    // The display has three heads and three colours, so 7 and 9 both lie past the end of their
    // arrays.
    prefs.SetInt("PlayerHead", 7);
    prefs.SetInt("PlayerColorBody", 9);
    LoadDisplay();
    EXPECT_EQ(CustomizeModels::GetHead(), 7);
    display->UpdateCustomization();
    EXPECT_FALSE(Shown("Head1"));
    EXPECT_FALSE(Shown("Head2"));
    EXPECT_TRUE(Shown("Body0"));
    EXPECT_FLOAT_EQ(Red("Body0"), 0.9f);

    display->SwitchHeads(-1);  // 6 is past the last: the first
    EXPECT_EQ(CustomizeModels::GetHead(), 0);
    EXPECT_TRUE(Shown("Head0"));
    // 9 + 1 = 10 is past the last colour, so the index becomes 0 and the body gets red 0.1; one
    // step brings a stray index back into range.
    display->SwitchColorBodies(1);
    EXPECT_EQ(CustomizeModels::GetBodyColor(), 0);
    EXPECT_FLOAT_EQ(Red("Body0"), 0.1f);
}

// ---------------------------------------------------------------- the kept instance

class CharacterTest : public MenuFixture {
protected:
    // Three equal candidates let the tests choose them in any order; which one becomes the
    // instance is decided by ChooseCharacter, not by the load.
    void SetUp() override {
        MenuFixture::SetUp();
        Load({R"({ "name": "A", "components": [ { "type": "Character" } ] })",
              R"({ "name": "B", "components": [ { "type": "Character" } ] })",
              R"({ "name": "C", "components": [ { "type": "Character" } ] })"});
    }
    Character* Of(std::string_view name) { return Find<Character>(name); }
};

// The move to the persistent scene is what carries A through the replacing load. B is removed as a
// later choice, which shows once a frame has run.
TEST_F(CharacterTest, TheFirstChoiceIsKeptAcrossLoadsAndLaterOnesAreDestroyed) {
    Of("A")->ChooseCharacter();
    EXPECT_EQ(Character::instance.get(), Of("A"));
    EXPECT_EQ(Obj("A")->scene(), engine->persistentSceneIfAny());

    Of("B")->ChooseCharacter();
    Frames();
    EXPECT_EQ(Obj("B"), nullptr);
    EXPECT_EQ(Character::instance.get(), Of("A"));

    LoadNow(2);  // a replacing load
    ASSERT_NE(Obj("A"), nullptr);
    EXPECT_EQ(Character::instance.get(), Of("A"));
}

TEST_F(CharacterTest, ChoosingTheInstanceAgainDestroysItAndTheNextChoiceRegistersAnew) {
    Of("A")->ChooseCharacter();
    Frames();
    Of("A")->ChooseCharacter();
    Frames();
    EXPECT_EQ(Obj("A"), nullptr);
    // The static reference tests false once its object is gone, so C finds the place empty and
    // registers as a first choice would.
    EXPECT_FALSE(Character::instance);
    Of("C")->ChooseCharacter();
    EXPECT_EQ(Character::instance.get(), Of("C"));
    EXPECT_EQ(Obj("C")->scene(), engine->persistentSceneIfAny());
}

// No frame runs between the three calls, so A is marked but not yet gone when B is chosen. If the
// mark were ignored, B would be destroyed as a later choice and neither would be left.
TEST_F(CharacterTest, AnInstanceMarkedForRemovalCountsAsNoneWithinTheSameFrame) {
    Of("A")->ChooseCharacter();
    Of("A")->ChooseCharacter();
    Of("B")->ChooseCharacter();
    Frames();
    EXPECT_EQ(Obj("A"), nullptr);
    ASSERT_NE(Obj("B"), nullptr);
    EXPECT_EQ(Character::instance.get(), Of("B"));
}

}  // namespace
