#pragma once
// The user interface model: canvases of placed rectangles holding texts, images, sliders,
// dropdowns and buttons. Components set and read it; the frontend draws it and feeds pointer
// presses through UiWorld. Positions under a canvas are screen pixels of the canvas's reference
// resolution, measured from the bottom-left corner.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/media/Picture.h"
#include "platform/core/Registry.h"

namespace dw {

// An axis-aligned rectangle in screen pixels (y up).
struct ScreenRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Edges included.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// One authored call a control makes: an operation by name on a target component. A call with an
// argument passes it; one without passes the control's own value (a dropdown's index, a slider's
// value) when it has one, else nothing.
//   {"target": "Menu/MapPage#MapManager", "operation": "SwitchMap", "argument": 1}
struct UiCall {
    Handle<Component> target;
    std::string operation;
    OpArg argument;

    // False when the target is gone or has no such operation (the call is then skipped).
    bool Invoke(const OpArg& value = {}) const;
};

// A control's event: the authored calls (loaded with the scene, kept by clones) and the
// listeners added at run time (not kept by clones: they belong to the original's users). Calls
// run first, in order, then the listeners in the order they were added.
template <class... V>
class UiEvent {
public:
    std::vector<UiCall> calls;

    UiEvent() = default;
    UiEvent(const UiEvent& o) : calls(o.calls) {}
    UiEvent& operator=(const UiEvent& o) {
        calls = o.calls;
        return *this;
    }

    void AddListener(std::function<void(V...)> listener) {
        listeners_.push_back(std::move(listener));
    }
    // Removes the run-time listeners; the authored calls stay.
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(V... v) const {
        // Copies: a listener may add listeners or clear them while this runs.
        const std::vector<UiCall> callsNow = calls;
        const std::vector<std::function<void(V...)>> listenersNow = listeners_;
        OpArg arg;
        if constexpr (sizeof...(V) == 1) arg = OpArg(v...);
        for (const UiCall& c : callsNow) c.Invoke(arg);
        for (const auto& l : listenersNow) l(v...);
    }

private:
    std::vector<std::function<void(V...)>> listeners_;
};

template <>
struct Codec<UiCall> {
    static bool Load(const Json& j, UiCall& v, LoadContext& c);
    static void Remap(UiCall& v, const RefMap& m);
};

// An event loads as the array of its authored calls.
template <class... V>
struct Codec<UiEvent<V...>> {
    static bool Load(const Json& j, UiEvent<V...>& v, LoadContext& c) {
        return Codec<std::vector<UiCall>>::Load(j, v.calls, c);
    }
    static void Remap(UiEvent<V...>& v, const RefMap& m) {
        Codec<std::vector<UiCall>>::Remap(v.calls, m);
    }
};

// The overlay root: its descendants with a RectPlacement are laid out in its reference
// resolution. Canvases with a higher sortOrder draw on top; equal ones in scene order.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1280, 720};
    int sortOrder = 0;
};

// A placed rectangle. The object's position (x, y) is the rectangle's pivot in screen pixels;
// `pivot` is that point's place in the rectangle (0..1 on each axis, (0.5, 0.5) the centre).
// `anchor` is the point of the screen (0..1) the rectangle keeps its distance from when the
// screen's size differs from the canvas's reference resolution.
class RectPlacement : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // In reference pixels.
    ScreenRect rect() const;
    // On a screen of `screenSize` pixels: the pivot keeps its offset from the anchor.
    ScreenRect RectOn(Vec2 screenSize) const;
    // Moves the object so that the rectangle's lower-left corner is at `min`, and sets the size.
    void SetRect(Vec2 min, Vec2 newSize);
    // The nearest canvas at or above this object, or nullptr.
    Canvas* canvas() const;
};

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
template <>
const EnumNames& EnumNamesOf<TextAlignment>();

// A text drawn in its object's rectangle.
class Text : public Component {
public:
    std::string text;
    int fontSize = 14;  // pixels
    Color color{0.2f, 0.2f, 0.2f, 1};
    TextAlignment alignment = TextAlignment::UpperLeft;
};

// A filled rectangle, tinted by `color`; `picture` names an optional picture drawn tinted.
class Image : public Component {
public:
    Color color;
    std::string picture;
};

// A picture drawn in its object's rectangle, tinted by `color`. The frontend draws `picture`
// when set, else the picture named by `pictureName` (a path under content/), else a flat fill.
class RawImage : public Component {
public:
    std::shared_ptr<const Picture> picture;
    std::string pictureName;
    Color color;
};

// Base of the controls the pointer can press. UiWorld routes a press to the topmost active,
// interactable control under it; the moves and the release of that press go to the same control.
class UiControl : public Component {
public:
    bool interactable = true;

    RectPlacement* placement() const { return Get<RectPlacement>(); }
    // Pointer positions in reference pixels of the control's canvas.
    virtual void OnPointerDown(Vec2) {}
    virtual void OnPointerMove(Vec2) {}
    // `inside`: the release is within the control's rectangle.
    virtual void OnPointerUp(Vec2, bool /*inside*/) {}
};

// A horizontal slider, minimum at the left. Its value stays in minValue..maxValue (rounded to a
// whole number when wholeNumbers is set); every change of the value fires onValueChanged with
// the new value, except through SetValueWithoutNotify.
class Slider : public UiControl {
    DW_FIELDS_ACCESS(Slider);

public:
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // The value as a fraction 0..1 of the range (0 for an empty range).
    float normalizedValue() const;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t);
    // The value is brought into the new range, firing the event if it changes.
    void SetRange(float minValue, float maxValue);
    void SetWholeNumbers(bool whole);

    void OnCreate() override;
    void OnPointerDown(Vec2 p) override;
    void OnPointerMove(Vec2 p) override;

private:
    void Apply(float v, bool notify);
    float Constrain(float v) const;

    float value_ = 0;
    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
};

// A list of options with one chosen by index. The index is kept within the options
// (0..count-1, 0 when there are none); setting the index it already has does nothing, and every
// other change fires onValueChanged with the new index (authored calls get it as their argument).
class Dropdown : public UiControl {
    DW_FIELDS_ACCESS(Dropdown);

public:
    UiEvent<int> onValueChanged;
    // Optional: the text that shows the chosen option.
    Handle<Text> captionText;

    const std::vector<std::string>& options() const { return options_; }
    // Appends options; the index and the shown text stay as they are.
    void AddOptions(const std::vector<std::string>& more);
    // Removes every option; the index goes to 0 and the shown text to "", without an event.
    void ClearOptions();

    int value() const { return value_; }
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    // Shows the chosen option's text (in captionText too, when set).
    void RefreshShownValue();
    // The text shown as the chosen option, as of the last change or refresh.
    const std::string& shownText() const { return shown_; }

    void OnCreate() override;

private:
    int Clamp(int v) const;

    std::vector<std::string> options_;
    int value_ = 0;
    std::string shown_;
};

// A push button: a click runs the authored calls, then the run-time listeners. A button that is
// not interactable ignores clicks.
class Button : public UiControl {
public:
    UiEvent<> onClick;

    void Click();
    void OnPointerUp(Vec2 p, bool inside) override;
};

// The interface facility: finds what is drawn where, and routes pointer presses. Points are
// screen pixels from the bottom-left; while the screen's size (the Screen facility, 1280x720 by
// default) equals a canvas's reference resolution they are that canvas's own pixels.
class UiWorld : public EngineSystem {
public:
    explicit UiWorld(Engine& engine) : engine_(engine) {}

    // What reached the interface from outside, for recording a match: each outermost call of
    // Click, SetSliderAt, ChooseOption and the pointer routing below, before it acts.
    enum class EventKind : uint8_t { PointerDown = 1, PointerMove, PointerUp, Click, SetSlider, ChooseOption };
    struct Event {
        EventKind kind;
        int pointer;  // the pointer's id; 0 for Click, SetSlider and ChooseOption
        Vec2 at;
        int index;    // the option of ChooseOption; 0 otherwise
    };
    std::function<void(const Event&)> onEvent;

    Vec2 screenSize() const;

    // Active canvases of the loaded scenes, bottom first (canvases inside canvases are part of
    // their outer one).
    std::vector<Canvas*> CanvasesInDrawOrder() const;
    // The rectangle of a placement on the current screen.
    ScreenRect RectOf(const RectPlacement& placement) const;

    // The topmost active, enabled, interactable control of type T whose rectangle holds `p`
    // (later siblings and deeper objects draw over earlier ones), or nullptr.
    UiControl* ControlAt(Vec2 p, const std::function<bool(const UiControl&)>& accept) const;
    template <class T>
    T* ControlAt(Vec2 p) const {
        return static_cast<T*>(ControlAt(p, [](const UiControl& c) {
            if constexpr (std::is_same_v<T, UiControl>)
                return true;
            else
                return dynamic_cast<const T*>(&c) != nullptr;
        }));
    }
    Button* ButtonAt(Vec2 p) const { return ControlAt<Button>(p); }
    Slider* SliderAt(Vec2 p) const { return ControlAt<Slider>(p); }
    Dropdown* DropdownAt(Vec2 p) const { return ControlAt<Dropdown>(p); }

    // Clicks the topmost button at `p`; false when there is none.
    bool Click(Vec2 p);
    // Sets the topmost slider at `p` to the value under the point's x; false when there is none.
    bool SetSliderAt(Vec2 p);
    // Chooses option `index` of the topmost dropdown at `p`; false when there is none.
    bool ChooseOption(Vec2 p, int index);

    // Pointer routing for the mouse and touches, by pointer id: a press goes to the topmost
    // control under it of any kind (true when there is one), and the moves and release of that
    // pointer go to the same control. A button clicks on a release inside it.
    bool PointerDown(int pointer, Vec2 p);
    void PointerMove(int pointer, Vec2 p);
    void PointerUp(int pointer, Vec2 p);
    // The control a pointer is pressing, or nullptr.
    UiControl* Captured(int pointer) const;

    void OnSceneUnloading(Scene& scene) override;

private:
    // Converts a screen point into the reference pixels of the control's canvas.
    Vec2 ToCanvas(const UiControl& c, Vec2 p) const;

    struct Depth;
    void Note(EventKind kind, int pointer, Vec2 at, int index = 0);

    Engine& engine_;
    int depth_ = 0;  // calls of the routing inside the routing are not noted
    struct Capture {
        int pointer;
        Handle<UiControl> control;
    };
    std::vector<Capture> captures_;
};

}  // namespace dw
