#include "platform/media/UI.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

using dw::Vec2;

namespace {

// Records the operations the controls call on it, as "Op" or "Op:argument".
class UiTestProbe : public dw::Component {
public:
    std::vector<std::string> log;
    void Ping() { log.push_back("Ping"); }
    void Pick(int i) { log.push_back("Pick:" + std::to_string(i)); }
    void Level(float f) { log.push_back("Level:" + std::to_string(f)); }
    void Say(std::string s) { log.push_back("Say:" + s); }
};

}  // namespace

DW_REGISTER_COMPONENT(UiTestProbe) {
    t.Op("Ping", &UiTestProbe::Ping);
    t.Op("Pick", &UiTestProbe::Pick);
    t.Op("Level", &UiTestProbe::Level);
    t.Op("Say", &UiTestProbe::Say);
}

namespace {

class UITest : public ::testing::Test {
protected:
    UITest() {
        canvas = e.CreateObject("Canvas UI");
        canvas->Add<dw::Canvas>();
        probe = e.CreateObject("Probe")->Add<UiTestProbe>();
    }

    // A placed control under `parent` (the canvas by default), lower-left corner at `min`.
    template <class T>
    T* Placed(const char* name, Vec2 min, Vec2 size, dw::SceneObject* parent = nullptr) {
        dw::SceneObject* o = e.CreateObject(name, parent ? parent : canvas);
        o->Add<dw::RectPlacement>()->SetRect(min, size);
        return o->Add<T>();
    }

    dw::UiCall Call(const char* op, dw::OpArg arg = {}) { return dw::UiCall{probe, op, arg}; }

    dw::Engine e;
    dw::SceneObject* canvas;
    UiTestProbe* probe;
};

// ---------------------------------------------------------------- dropdown

TEST_F(UITest, DropdownKeepsItsIndexWithinTheOptionsAndIgnoresTheIndexItHas) {
    auto* d = e.CreateObject("Quality", canvas)->Add<dw::Dropdown>();
    d->AddOptions({"Low", "Medium", "High"});
    d->onValueChanged.calls.push_back(Call("Pick"));
    std::vector<int> heard;
    d->onValueChanged.AddListener([&](int v) { heard.push_back(v); });

    struct Step {
        int set;
        int value;
    };
    // Each change is heard once by the authored call and once by the listener; sets that land
    // on the index it already has are heard by neither.
    const Step steps[] = {{2, 2}, {2, 2}, {7, 2}, {-3, 0}, {0, 0}, {1, 1}};
    for (const Step& s : steps) {
        d->SetValue(s.set);
        EXPECT_EQ(d->value(), s.value) << "after SetValue(" << s.set << ")";
    }
    EXPECT_EQ(heard, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(probe->log, (std::vector<std::string>{"Pick:2", "Pick:0", "Pick:1"}));

    d->SetValueWithoutNotify(0);
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(heard.size(), 3u);

    d->onValueChanged.RemoveAllListeners();
    d->SetValue(2);
    EXPECT_EQ(heard.size(), 3u) << "run-time listeners removed";
    EXPECT_EQ(probe->log.back(), "Pick:2") << "authored calls stay";

    d->ClearOptions();
    d->SetValue(3);
    EXPECT_EQ(d->value(), 0) << "no options: the index stays 0";
}

TEST_F(UITest, DropdownShowsAddedOptionsOnlyOnRefresh) {
    auto* caption = e.CreateObject("Label", canvas)->Add<dw::Text>();
    auto* d = e.CreateObject("Scores", canvas)->Add<dw::Dropdown>();
    d->captionText = caption;
    d->AddOptions({"1,200", "300"});
    EXPECT_EQ(d->shownText(), "");
    d->RefreshShownValue();
    EXPECT_EQ(caption->text, "1,200");
    d->SetValue(1);
    EXPECT_EQ(caption->text, "300");
}

// ---------------------------------------------------------------- slider

TEST_F(UITest, SliderClampsAndFiresOnlyWhenItsValueChanges) {
    auto* s = e.CreateObject("Music", canvas)->Add<dw::Slider>();
    s->SetRange(0.0001f, 1);
    s->onValueChanged.calls.push_back(Call("Level"));
    std::vector<float> heard;
    s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    s->SetValue(0.5f);
    s->SetValue(0.5f);
    s->SetValue(3);
    s->SetValue(-1);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1, 0.0001f}));
    EXPECT_EQ(probe->log.size(), 3u);
    EXPECT_EQ(probe->log[0], "Level:" + std::to_string(0.5f));

    s->SetValueWithoutNotify(0.25f);
    EXPECT_EQ(s->value(), 0.25f);
    EXPECT_EQ(heard.size(), 3u);

    s->SetRange(0, 10);
    s->SetWholeNumbers(true);
    EXPECT_EQ(s->value(), 0) << "0.25 rounds to 0";
    s->SetValue(6.6f);
    EXPECT_EQ(s->value(), 7);
    s->SetRange(0, 5);
    EXPECT_EQ(s->value(), 5) << "a narrower range pulls the value in";
    EXPECT_EQ(heard.back(), 5);
}

// ---------------------------------------------------------------- button

TEST_F(UITest, ButtonClickCallsAuthoredOperationsByNameThenListeners) {
    auto* b = e.CreateObject("Next", canvas)->Add<dw::Button>();
    b->onClick.calls = {Call("Ping"), Call("Pick", 1), Call("Say", std::string("go")),
                        Call("NoSuchOp")};
    int heard = 0;
    b->onClick.AddListener([&] {
        ++heard;
        if (probe) probe->log.push_back("listener");
    });

    b->Click();
    EXPECT_EQ(probe->log, (std::vector<std::string>{"Ping", "Pick:1", "Say:go", "listener"}));

    b->interactable = false;
    b->Click();
    EXPECT_EQ(heard, 1) << "a button that is not interactable ignores clicks";

    b->interactable = true;
    e.Destroy(&probe->object());
    e.StepFrame(1 / 60.f);
    probe = nullptr;
    b->Click();  // the target is gone: its calls are skipped, the listener still runs
    EXPECT_EQ(heard, 2);
}

// A float handed to an int operation is rounded toward zero and held within an int.
TEST_F(UITest, FloatArgumentsToIntOperationsStayWithinAnInt) {
    for (float f : {2.9f, -2.9f, 1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN()})
        probe->Invoke("Pick", dw::OpArg(f));
    EXPECT_EQ(probe->log, (std::vector<std::string>{"Pick:2", "Pick:-2", "Pick:2147483647",
                                                    "Pick:-2147483648", "Pick:0"}));
}

// Authored calls come from content files and follow their targets into clones.
TEST_F(UITest, ButtonCallsLoadFromContentAndRemapInClones) {
    dw::LoadedContent menu =
        dw::ContentLoader::LoadSceneText("content/scenes/T.json", R"({"objects": [
        {"name": "Menu", "components": [{"type": "UiTestProbe"}], "children": [
          {"name": "Next", "components": [{"type": "Button", "onClick": [
            {"target": "Menu#UiTestProbe", "operation": "Pick", "argument": 1},
            {"target": "Menu#UiTestProbe", "operation": "Ping"}]}]}]}]})");
    ASSERT_TRUE(menu.ok()) << ::testing::PrintToString(menu.errors);

    dw::SceneObject* copy = e.Clone(*menu.roots[0]);
    copy->FindChild("Next")->Get<dw::Button>()->Click();
    EXPECT_EQ(copy->Get<UiTestProbe>()->log, (std::vector<std::string>{"Pick:1", "Ping"}));
    EXPECT_TRUE(menu.roots[0]->Get<UiTestProbe>()->log.empty()) << "the clone calls its own copy";

    struct Bad {
        const char* call;
        std::string error;
    };
    const std::string at = "content/scenes/T.json: Menu: Button.onClick: ";
    const Bad bad[] = {
        {R"({"target": "Menu#UiTestProbe", "operation": "Nope"})",
         at + "the call's target has no operation \"Nope\""},
        {R"({"target": "Menu#UiTestProbe"})",
         at + "a call needs \"operation\": the name of an operation of the target"},
        {R"({"target": "Menu#UiTestProbe", "operation": "Ping", "argument": [1]})",
         at + "a call's \"argument\" is a number, a bool or a string"},
        {R"({"target": "Menu#UiTestProbe", "operation": "Ping", "arg": 1})",
         at + "unknown key \"arg\" in a call (keys: target, operation, argument)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.call);
        std::string text =
            std::string(R"({"objects": [{"name": "Menu", "components": [{"type": "UiTestProbe"},
            {"type": "Button", "onClick": [)") +
            b.call + "]}]}]}";
        dw::LoadedContent got = dw::ContentLoader::LoadSceneText("content/scenes/T.json", text);
        ASSERT_FALSE(got.errors.empty());
        EXPECT_EQ(got.errors[0], b.error);
    }
}

// ---------------------------------------------------------------- hit-testing

TEST_F(UITest, HitTestingPicksTheTopmostActiveInteractableControl) {
    auto* ui = e.system<dw::UiWorld>();
    ASSERT_NE(ui, nullptr);
    auto* back = Placed<dw::Button>("Back", {0, 0}, {200, 200});
    auto* front = Placed<dw::Button>("Front", {100, 100}, {200, 200});
    auto* inner = Placed<dw::Button>("Inner", {150, 150}, {20, 20}, &back->object());

    EXPECT_EQ(ui->ButtonAt({50, 50}), back);
    EXPECT_EQ(ui->ButtonAt({160, 160}), front)
        << "a later sibling draws over an earlier one's child";
    EXPECT_EQ(ui->ButtonAt({200, 200}), front) << "edges count";
    EXPECT_EQ(ui->ButtonAt({500, 500}), nullptr);

    front->interactable = false;
    EXPECT_EQ(ui->ButtonAt({160, 160}), inner) << "a child draws over its parent";
    front->interactable = true;
    front->object().SetActive(false);
    EXPECT_EQ(ui->ButtonAt({160, 160}), inner);
    front->object().SetActive(true);

    // Canvases draw by sort order first, scene order second.
    dw::SceneObject* under = e.CreateObject("Under");
    under->Add<dw::Canvas>()->sortOrder = -1;
    Placed<dw::Button>("Backdrop", {0, 0}, {250, 250}, under);
    EXPECT_EQ(ui->ButtonAt({50, 50}), back)
        << "a canvas sorted lower draws under, though it comes later";
    dw::SceneObject* popup = e.CreateObject("Popup");
    popup->Add<dw::Canvas>()->sortOrder = 5;
    auto* slider = Placed<dw::Slider>("Volume", {120, 120}, {100, 20}, popup);
    EXPECT_EQ(ui->ControlAt<dw::UiControl>({160, 130}), slider);
    EXPECT_EQ(ui->ButtonAt({160, 130}), front) << "a search by kind looks under other kinds";

    front->onClick.calls.push_back(Call("Ping"));
    EXPECT_TRUE(ui->Click({160, 130}));
    EXPECT_FALSE(ui->Click({900, 600}));
    EXPECT_EQ(probe->log, (std::vector<std::string>{"Ping"}));
}

TEST_F(UITest, PlacementsKeepTheirDistanceFromTheirAnchorOnAnotherScreenSize) {
    auto* ui = e.system<dw::UiWorld>();
    auto* corner = Placed<dw::Button>("Pause", {1180, 620}, {100, 100});
    corner->placement()->anchor = {1, 1};
    auto* middle = Placed<dw::Button>("Play", {590, 310}, {100, 100});

    e.system<dw::Screen>()->SetSize(1920, 1080);
    EXPECT_EQ(ui->ButtonAt({1870, 1030}), corner);
    EXPECT_EQ(ui->ButtonAt({960, 540}), middle) << "a centre anchor moves by half the growth";
    EXPECT_EQ(ui->ButtonAt({1230, 670}), nullptr);
}

TEST_F(UITest, PointerPressesGoToTheControlUnderThemUntilReleased) {
    auto* ui = e.system<dw::UiWorld>();
    auto* s = Placed<dw::Slider>("Volume", {100, 100}, {200, 20});
    auto* b = Placed<dw::Button>("Play", {100, 300}, {200, 50});
    b->onClick.calls.push_back(Call("Ping"));

    ASSERT_TRUE(ui->PointerDown(0, {150, 110}));
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    ui->PointerMove(0, {1000, 300});
    EXPECT_FLOAT_EQ(s->value(), 1) << "a drag keeps the slider even outside it";
    ui->PointerUp(0, {1000, 300});
    EXPECT_EQ(ui->Captured(0), nullptr);

    ui->PointerDown(1, {150, 320});
    ui->PointerUp(1, {150, 500});
    EXPECT_TRUE(probe->log.empty()) << "released outside: no click";
    ui->PointerDown(1, {150, 320});
    ui->PointerUp(1, {160, 330});
    EXPECT_EQ(probe->log, (std::vector<std::string>{"Ping"}));

    EXPECT_TRUE(ui->SetSliderAt({300, 110}));
    EXPECT_FLOAT_EQ(s->value(), 1);
    EXPECT_FALSE(ui->PointerDown(2, {900, 600}));
}

}  // namespace
