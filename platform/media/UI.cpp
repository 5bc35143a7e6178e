#include "platform/media/UI.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/media/Display.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace dw {

template <>
const EnumNames& EnumNamesOf<TextAlignment>() {
    static const EnumNames names{
        {"UpperLeft", static_cast<int>(TextAlignment::UpperLeft)},
        {"UpperCenter", static_cast<int>(TextAlignment::UpperCenter)},
        {"UpperRight", static_cast<int>(TextAlignment::UpperRight)},
        {"MiddleLeft", static_cast<int>(TextAlignment::MiddleLeft)},
        {"MiddleCenter", static_cast<int>(TextAlignment::MiddleCenter)},
        {"MiddleRight", static_cast<int>(TextAlignment::MiddleRight)},
        {"LowerLeft", static_cast<int>(TextAlignment::LowerLeft)},
        {"LowerCenter", static_cast<int>(TextAlignment::LowerCenter)},
        {"LowerRight", static_cast<int>(TextAlignment::LowerRight)},
    };
    return names;
}

DW_REGISTER_COMPONENT(Canvas) {
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("sortOrder", &Canvas::sortOrder);
}

DW_REGISTER_COMPONENT(RectPlacement) {
    t.Field("anchor", &RectPlacement::anchor);
    t.Field("size", &RectPlacement::size);
    t.Field("pivot", &RectPlacement::pivot);
}

DW_REGISTER_COMPONENT(Text) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("color", &Text::color);
    t.Field("alignment", &Text::alignment);
}

DW_REGISTER_COMPONENT(Image) {
    t.Field("color", &Image::color);
    t.Field("picture", &Image::picture);
}

DW_REGISTER_COMPONENT(RawImage) {
    t.Field("picture", &RawImage::picture);
    t.Field("pictureName", &RawImage::pictureName);
    t.Field("color", &RawImage::color);
}

// The range comes before the value so that a loaded value is checked against the loaded range
// (the check itself happens at creation).
DW_REGISTER_COMPONENT(Slider) {
    t.Field("interactable", static_cast<bool Slider::*>(&UiControl::interactable));
    t.Field("minValue", &Slider::min_);
    t.Field("maxValue", &Slider::max_);
    t.Field("wholeNumbers", &Slider::whole_);
    t.Field("value", &Slider::value_);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Op("SetValue", &Slider::SetValue);
}

DW_REGISTER_COMPONENT(Dropdown) {
    t.Field("interactable", static_cast<bool Dropdown::*>(&UiControl::interactable));
    t.Field("options", &Dropdown::options_);
    t.Field("value", &Dropdown::value_);
    t.Field("captionText", &Dropdown::captionText);
    t.Field("onValueChanged", &Dropdown::onValueChanged);
    t.Op("SetValue", &Dropdown::SetValue);
    t.Op("RefreshShownValue", &Dropdown::RefreshShownValue);
}

DW_REGISTER_COMPONENT(Button) {
    t.Field("interactable", static_cast<bool Button::*>(&UiControl::interactable));
    t.Field("onClick", &Button::onClick);
    t.Op("Click", &Button::Click);
}

// ---------------------------------------------------------------- calls

bool UiCall::Invoke(const OpArg& value) const {
    Component* c = target.get();
    if (!c) return false;
    return c->Invoke(operation,
                     std::holds_alternative<std::monostate>(argument) ? value : argument);
}

bool Codec<UiCall>::Load(const Json& j, UiCall& v, LoadContext& c) {
    if (!j.is_object()) {
        c.Error("expected a call: {\"target\": \"Path#Type\", \"operation\": \"Name\"}");
        return false;
    }
    for (const auto& [key, value] : j.items())
        if (key != "target" && key != "operation" && key != "argument") {
            c.Error("unknown key \"" + key + "\" in a call (keys: target, operation, argument)");
            return false;
        }
    auto op = j.find("operation");
    if (op == j.end() || !op->is_string() || op->get<std::string>().empty()) {
        c.Error("a call needs \"operation\": the name of an operation of the target");
        return false;
    }
    v.operation = op->get<std::string>();

    v.argument = std::monostate{};
    if (auto a = j.find("argument"); a != j.end()) {
        if (a->is_boolean())
            v.argument = a->get<bool>();
        else if (int i = 0; a->is_number_integer() && jsonnumber::ToInt(*a, i))
            v.argument = i;
        else if (float f = 0; a->is_number_float() && jsonnumber::ToFloat(*a, f))
            v.argument = f;
        else if (a->is_number()) {
            c.Error("a call's \"argument\" is out of range");
            return false;
        } else if (a->is_string())
            v.argument = a->get<std::string>();
        else {
            c.Error("a call's \"argument\" is a number, a bool or a string");
            return false;
        }
    }

    auto target = j.find("target");
    if (target == j.end()) {
        c.Error("a call needs \"target\": \"Path/To/Object#Type\"");
        return false;
    }
    c.ResolveLater(*target, [&v](const Json& value, LoadContext& ctx) {
        Component* comp = ctx.ComponentRef(value, [](Component*) { return true; });
        if (!comp) return false;
        if (!comp->HasOperation(v.operation)) {
            ctx.Error("the call's target has no operation \"" + v.operation + "\"");
            return false;
        }
        v.target = comp;
        return true;
    });
    return true;
}

void Codec<UiCall>::Remap(UiCall& v, const RefMap& m) {
    if (Component* c = v.target.get()) v.target = m.Comp(c);
}

// ---------------------------------------------------------------- placement

ScreenRect RectPlacement::rect() const {
    Vec3 p = object().position();
    ScreenRect r;
    r.min = Vec2(p.x, p.y) - pivot * size;
    r.max = r.min + size;
    return r;
}

ScreenRect RectPlacement::RectOn(Vec2 screenSize) const {
    const Canvas* c = canvas();
    Vec2 reference = c ? c->referenceResolution : screenSize;
    Vec2 shift = anchor * (screenSize - reference);
    ScreenRect r = rect();
    r.min += shift;
    r.max += shift;
    return r;
}

void RectPlacement::SetRect(Vec2 min, Vec2 newSize) {
    size = newSize;
    Vec2 p = min + pivot * size;
    object().SetPosition(Vec3(p.x, p.y, object().position().z));
}

Canvas* RectPlacement::canvas() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (Canvas* c = o->Get<Canvas>()) return c;
    return nullptr;
}

// ---------------------------------------------------------------- slider

float Slider::Constrain(float v) const {
    if (whole_) v = std::round(v);
    float hi = std::max(min_, max_);
    return std::max(min_, std::min(v, hi));
}

void Slider::Apply(float v, bool notify) {
    float nv = Constrain(v);
    if (nv == value_) return;
    value_ = nv;
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    float range = max_ - min_;
    return range > 0 ? (value_ - min_) / range : 0.0f;
}

void Slider::SetValue(float v) { Apply(v, true); }
void Slider::SetValueWithoutNotify(float v) { Apply(v, false); }
void Slider::SetNormalizedValue(float t) {
    SetValue(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_));
}

void Slider::SetRange(float minValue, float maxValue) {
    min_ = minValue;
    max_ = std::max(minValue, maxValue);
    Apply(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Apply(value_, true);
}

void Slider::OnCreate() {
    max_ = std::max(min_, max_);
    value_ = Constrain(value_);
}

void Slider::OnPointerDown(Vec2 p) {
    if (const RectPlacement* r = placement()) {
        ScreenRect rc = r->rect();
        if (rc.size().x > 0) SetNormalizedValue((p.x - rc.min.x) / rc.size().x);
    }
}

void Slider::OnPointerMove(Vec2 p) { OnPointerDown(p); }

// ---------------------------------------------------------------- dropdown

int Dropdown::Clamp(int v) const {
    if (options_.empty()) return 0;
    return std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options_.insert(options_.end(), more.begin(), more.end());
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int v) {
    int nv = Clamp(v);
    if (nv == value_) return;
    value_ = nv;
    RefreshShownValue();
    onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
    value_ = Clamp(v);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    shown_ = options_.empty() ? std::string() : options_[static_cast<size_t>(value_)];
    if (Text* t = captionText.get()) t->text = shown_;
}

void Dropdown::OnCreate() {
    value_ = Clamp(value_);
    RefreshShownValue();
}

// ---------------------------------------------------------------- button

void Button::Click() {
    if (!interactable) return;
    onClick.Invoke();
}

void Button::OnPointerUp(Vec2, bool inside) {
    if (inside) Click();
}

// ---------------------------------------------------------------- world

namespace {

bool HasCanvasAbove(const SceneObject& o) {
    for (SceneObject* p = o.parent(); p; p = p->parent())
        if (p->Get<Canvas>()) return true;
    return false;
}

// Pre-order over active objects: the order in which they draw.
template <class F>
void VisitDrawOrder(const SceneObject& o, F&& f) {
    if (!o.activeInHierarchy()) return;
    f(o);
    for (const auto& ch : o.children()) VisitDrawOrder(*ch, f);
}

}  // namespace

std::vector<Canvas*> UiWorld::CanvasesInDrawOrder() const {
    std::vector<Canvas*> out;
    for (const auto& scene : engine_.scenes())
        for (const auto& root : scene->roots())
            for (Canvas* c : root->GetAllInChildren<Canvas>())
                if (c->IsActiveAndEnabled() && !HasCanvasAbove(c->object())) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

Vec2 UiWorld::screenSize() const {
    const Screen* s = Screen::Of(engine_);
    return s ? Vec2(s->width(), s->height()) : Vec2(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

ScreenRect UiWorld::RectOf(const RectPlacement& placement) const {
    return placement.RectOn(screenSize());
}

UiControl* UiWorld::ControlAt(Vec2 p, const std::function<bool(const UiControl&)>& accept) const {
    UiControl* found = nullptr;
    for (Canvas* canvas : CanvasesInDrawOrder())
        VisitDrawOrder(canvas->object(), [&](const SceneObject& o) {
            for (UiControl* c : o.GetAll<UiControl>()) {
                if (!c->interactable || !c->IsActiveAndEnabled() || !accept(*c)) continue;
                const RectPlacement* r = c->placement();
                if (r && RectOf(*r).Contains(p)) found = c;
            }
        });
    return found;
}

Vec2 UiWorld::ToCanvas(const UiControl& c, Vec2 p) const {
    const RectPlacement* r = c.placement();
    if (!r) return p;
    return p - (RectOf(*r).min - r->rect().min);
}

void UiWorld::Note(EventKind kind, int pointer, Vec2 at, int index) {
    if (onEvent && depth_ == 0) onEvent({kind, pointer, at, index});
}

// Counts the routing calls in progress, so that only the outermost is noted.
struct UiWorld::Depth {
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    int& d_;
};

bool UiWorld::Click(Vec2 p) {
    Note(EventKind::Click, 0, p);
    Depth nested(depth_);
    Button* b = ButtonAt(p);
    if (!b) return false;
    b->Click();
    return true;
}

bool UiWorld::SetSliderAt(Vec2 p) {
    Note(EventKind::SetSlider, 0, p);
    Depth nested(depth_);
    Slider* s = SliderAt(p);
    if (!s) return false;
    s->OnPointerDown(ToCanvas(*s, p));
    return true;
}

bool UiWorld::ChooseOption(Vec2 p, int index) {
    Note(EventKind::ChooseOption, 0, p, index);
    Depth nested(depth_);
    Dropdown* d = DropdownAt(p);
    if (!d) return false;
    d->SetValue(index);
    return true;
}

bool UiWorld::PointerDown(int pointer, Vec2 p) {
    Note(EventKind::PointerDown, pointer, p);
    Depth nested(depth_);
    if (Captured(pointer)) PointerUp(pointer, p);
    std::erase_if(captures_, [&](const Capture& c) { return c.pointer == pointer; });
    UiControl* c = ControlAt(p, [](const UiControl&) { return true; });
    if (!c) return false;
    captures_.push_back({pointer, c});
    c->OnPointerDown(ToCanvas(*c, p));
    return true;
}

void UiWorld::PointerMove(int pointer, Vec2 p) {
    Note(EventKind::PointerMove, pointer, p);
    Depth nested(depth_);
    if (UiControl* c = Captured(pointer)) c->OnPointerMove(ToCanvas(*c, p));
}

void UiWorld::PointerUp(int pointer, Vec2 p) {
    Note(EventKind::PointerUp, pointer, p);
    Depth nested(depth_);
    UiControl* c = Captured(pointer);
    std::erase_if(captures_, [&](const Capture& cap) { return cap.pointer == pointer; });
    if (!c) return;
    const RectPlacement* r = c->placement();
    bool inside = r && c->IsActiveAndEnabled() && RectOf(*r).Contains(p);
    c->OnPointerUp(ToCanvas(*c, p), inside);
}

UiControl* UiWorld::Captured(int pointer) const {
    for (const Capture& c : captures_)
        if (c.pointer == pointer) return c.control.get();
    return nullptr;
}

void UiWorld::OnSceneUnloading(Scene& scene) {
    std::erase_if(captures_, [&](const Capture& c) {
        UiControl* u = c.control.get();
        return !u || u->object().scene() == &scene;
    });
}

}  // namespace dw
