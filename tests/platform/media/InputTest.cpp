#include "platform/media/Input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

using dw::Vec2;

namespace {

class InputTestTarget : public dw::Component {
public:
    int throws = 0;
    void Throw() { ++throws; }
};

}  // namespace

DW_REGISTER_COMPONENT(InputTestTarget) { t.Op("Throw", &InputTestTarget::Throw); }

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
protected:
    dw::Engine e;
    dw::InputWorld& in = *e.system<dw::InputWorld>();
};

// ---------------------------------------------------------------- edges

TEST_F(InputTest, ButtonEdgesLastOneFrameFromTheFrameThatSeesTheChange) {
    struct Frame {
        // Fed before the frame: "ctrl+", "ctrl-", "mouse+", "mouse-", or "" for nothing.
        const char* feed;
        bool held, down, up;
    };
    // "Fire1" is bound to left ctrl and the left mouse button: either holds it.
    const Frame frames[] = {
        {"", false, false, false},     {"ctrl+", true, true, false},
        {"", true, false, false},      {"mouse+", true, false, false},
        {"ctrl-", true, false, false}, {"mouse-", false, false, true},
        {"", false, false, false},     {"ctrl+", true, true, false},
        {"ctrl-", false, false, true},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        const Frame& f = frames[i];
        std::string feed = f.feed;
        if (feed == "ctrl+" || feed == "ctrl-") in.SetKey("left ctrl", feed.back() == '+');
        if (feed == "mouse+" || feed == "mouse-") in.SetMouseButton(0, feed.back() == '+');
        e.StepFrame(kFrame);
        SCOPED_TRACE("frame " + std::to_string(i) + " after \"" + feed + "\"");
        EXPECT_EQ(in.GetButton("Fire1"), f.held);
        EXPECT_EQ(in.GetButtonDown("Fire1"), f.down);
        EXPECT_EQ(in.GetButtonUp("Fire1"), f.up);
    }
}

TEST_F(InputTest, DeviceChangesDuringAFrameWaitForTheNextOne) {
    in.SetKey("left shift", true);
    e.StepFrame(kFrame);
    in.SetKey("left shift", false);
    EXPECT_TRUE(in.GetButton("Fire3")) << "reads keep the sample of the frame's start";
    EXPECT_TRUE(in.GetButtonDown("Fire3"));
    e.StepFrame(kFrame);
    EXPECT_TRUE(in.GetButtonUp("Fire3"));
}

TEST_F(InputTest, OverridesReplaceTheDevicesAndReleaseWhenCleared) {
    in.SetButtonOverride("Fire3", true);
    in.SetAxisOverride("Horizontal", -4);
    in.SetKey("d", true);
    e.StepFrame(kFrame);
    EXPECT_TRUE(in.GetButtonDown("Fire3"));
    EXPECT_EQ(in.GetAxis("Horizontal"), -1) << "overrides are clamped and win over keys";

    in.ClearOverrides();
    e.StepFrame(kFrame);
    EXPECT_TRUE(in.GetButtonUp("Fire3"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 1);

    in.SetButtonOverride("Jump", true);  // a name the mapping lacks
    e.StepFrame(kFrame);
    EXPECT_TRUE(in.GetButtonDown("Jump"));
    EXPECT_FALSE(in.GetButton("NoSuchButton"));

    // An axis the mapping lacks lives as long as its override, and takes each new value.
    in.SetAxisOverride("Lean", 0.25f);
    e.StepFrame(kFrame);
    EXPECT_EQ(in.GetAxis("Lean"), 0.25f);
    in.SetAxisOverride("Lean", -0.5f);
    e.StepFrame(kFrame);
    EXPECT_EQ(in.GetAxis("Lean"), -0.5f);
    in.ClearAxisOverride("Lean");
    e.StepFrame(kFrame);
    EXPECT_EQ(in.GetAxis("Lean"), 0);
    EXPECT_EQ(in.GetAxis("Horizontal"), 1) << "the mapping's axes stay";
}

// ---------------------------------------------------------------- mapping

TEST_F(InputTest, TheShippedMappingDrivesTheAxesFromKeysAndGamepad) {
    ASSERT_EQ(in.mapping().axes.count("Horizontal"), 1u) << "content/input.json is loaded at start";
    struct Case {
        std::vector<std::string> keys;
        float leftx, lefty;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0},
        {{"d"}, 0, 0, 1, 0},
        {{"left", "w"}, 0, 0, -1, 1},
        {{"a", "d"}, 0, 0, 0, 0},            // opposite keys cancel
        {{"a", "right", "up"}, 0, 0, 0, 1},  // across key sets too
        {{}, 0.5f, -0.8f, 0.5f, 0.8f},       // the pad's y axis points down
        {{}, 0.1f, 0, 0, 0},                 // within the dead zone
        {{"a"}, 0.6f, 0, -1, 0},             // the strongest source wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys) + " pad " + std::to_string(c.leftx) + "," +
                     std::to_string(c.lefty));
        in.ReleaseAll();
        for (const auto& k : c.keys) in.SetKey(k, true);
        in.SetGamepadAxis("leftx", c.leftx);
        in.SetGamepadAxis("lefty", c.lefty);
        e.StepFrame(kFrame);
        EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), c.vertical);
    }

    in.ReleaseAll();
    in.SetGamepadAxis("righttrigger", 0.7f);
    in.SetGamepadButton("a", true);
    in.SetMouseButton(1, true);
    e.StepFrame(kFrame);
    EXPECT_TRUE(in.GetButton("Fire1")) << "a trigger past half way holds Fire1";
    EXPECT_TRUE(in.GetButton("Fire3"));
}

TEST(InputMapping, BadMappingsAreRejectedWithTheFileAndTheEntry) {
    struct Bad {
        const char* text;
        std::string error;
    };
    const std::string f = "content/input.json: ";
    const Bad bad[] = {
        {"{", f + "not valid JSON"},
        {R"({"axis": {}})", f + "axis: unknown key (keys: axes, buttons)"},
        {R"({"axes": {"Horizontal": {"negative": ["a"], "positive": ["d", "dd"]}}})",
         f + "axes.Horizontal.positive[1]: unknown key name \"dd\""},
        {R"({"axes": {"Vertical": {"gamepad": ["-leftz"]}}})",
         f + "axes.Vertical.gamepad[0]: unknown gamepad axis name \"-leftz\""},
        {R"({"axes": {"Vertical": {"positive": ["w"], "deadZone": 1}}})",
         f + "axes.Vertical.deadZone: expected a number from 0 up to (not including) 1"},
        {R"({"axes": {"Vertical": {}}})", f + "axes.Vertical: binds no keys and no gamepad axes"},
        {R"({"buttons": {"Fire1": {"mouse": [0, 9]}}})",
         f + "buttons.Fire1.mouse[1]: expected a mouse button 0 to 4"},
        {R"({"buttons": {"Fire1": {"keys": "left ctrl"}}})",
         f + "buttons.Fire1.keys: expected an array of key names"},
        {R"({"buttons": {"Fire3": {"gamepad": ["a"], "hold": true}}})",
         f + "buttons.Fire3.hold: unknown key (keys: keys, mouse, gamepad)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        dw::InputMapping m;
        m.axes["Kept"];
        std::string error;
        EXPECT_FALSE(dw::InputMapping::Parse(b.text, "content/input.json", m, error));
        EXPECT_EQ(error, b.error);
        EXPECT_EQ(m.axes.count("Kept"), 1u) << "a failed load leaves the mapping as it was";
    }

    std::string error;
    dw::InputMapping m;
    EXPECT_FALSE(dw::InputMapping::LoadFile("/nonexistent/input.json", m, error));
    EXPECT_EQ(error, "/nonexistent/input.json: cannot open the file");
}

// ---------------------------------------------------------------- touch controls

TEST_F(InputTest, TouchStickClampsFollowsItsDragAndReturnsToZero) {
    dw::SceneObject* o = e.CreateObject("MoveStick");
    o->Add<dw::RectPlacement>()->SetRect({100, 100}, {200, 200});  // centre (200, 200)
    auto* stick = o->Add<dw::TouchStick>();
    stick->radius = 50;

    stick->SetValue(1.5f, -0.3f);
    EXPECT_EQ(stick->Horizontal(), 1);
    EXPECT_FLOAT_EQ(stick->Vertical(), -0.3f);
    stick->SetValue(0.05f, -7);
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.05f) << "small values come through as they are";
    EXPECT_EQ(stick->Vertical(), -1);

    stick->BeginDrag({210, 200});
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.2f);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0);
    stick->Drag({200, 100});
    EXPECT_FLOAT_EQ(stick->Vertical(), -1) << "past the radius the value stays on the unit circle";
    stick->Drag({300, 300});
    EXPECT_NEAR(stick->Horizontal(), 0.7071f, 1e-4);
    EXPECT_NEAR(stick->Vertical(), 0.7071f, 1e-4);
    stick->EndDrag();
    EXPECT_EQ(stick->Horizontal(), 0);
    EXPECT_EQ(stick->Vertical(), 0);
    stick->Drag({300, 300});
    EXPECT_EQ(stick->Horizontal(), 0) << "moves after the release are ignored";

    stick->BeginDrag({230, 240});
    o->SetActive(false);
    EXPECT_EQ(stick->Vertical(), 0) << "a hidden stick lets go";
}

TEST_F(InputTest, TouchButtonsCallOnPressOrEveryFrameWhileHeld) {
    auto* target = e.CreateObject("Player")->Add<InputTestTarget>();
    auto* press = e.CreateObject("Grenade")->Add<dw::TouchButton>();
    auto* hold = e.CreateObject("Fire")->Add<dw::TouchButton>();
    press->calls = hold->calls = {dw::UiCall{target, "Throw", {}}};
    hold->mode = dw::TouchButtonMode::Hold;

    press->Press();
    press->Press();
    EXPECT_EQ(target->throws, 1) << "a press calls once, in the press";
    e.StepFrame(kFrame);
    EXPECT_EQ(target->throws, 1);
    press->Release();

    hold->Press();
    EXPECT_EQ(target->throws, 1) << "hold mode calls in frame steps";
    for (int i = 0; i < 3; ++i) e.StepFrame(kFrame);
    hold->Release();
    e.StepFrame(kFrame);
    EXPECT_EQ(target->throws, 4);
}

// The frontend's route: a touch on the stick's rectangle drags it until the finger lifts.
TEST_F(InputTest, TouchesReachTheSticksThroughTheInterface) {
    dw::SceneObject* canvas = e.CreateObject("Canvas UI");
    canvas->Add<dw::Canvas>();
    dw::SceneObject* o = e.CreateObject("AimStick", canvas);
    o->Add<dw::RectPlacement>()->SetRect({1000, 40}, {200, 200});
    auto* stick = o->Add<dw::TouchStick>();
    auto* ui = e.system<dw::UiWorld>();

    ASSERT_TRUE(ui->PointerDown(3, {1100, 170}));
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.5f);
    ui->PointerMove(3, {1400, 140});
    EXPECT_FLOAT_EQ(stick->Horizontal(), 1);
    ui->PointerUp(3, {1400, 140});
    EXPECT_EQ(stick->Horizontal(), 0);
}

}  // namespace
