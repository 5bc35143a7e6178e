#include "app/window/PhoneLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"

namespace {

// A placement in a form: the screen point it keeps its distance from (`anchor`, 0..1), the
// pivot's offset from that point in the canvas's pixels (y up), the size, and optionally the
// size and alignment of the object's text.
struct Place {
    std::string path;
    dw::Vec2 anchor;
    dw::Vec2 offset;
    dw::Vec2 size;
    int fontSize = 0;
    std::optional<dw::TextAlignment> align = std::nullopt;
};

constexpr dw::Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kTopLeft{0, 1}, kTopRight{1, 1};

// The main menu on a small landscape screen: the title, tabs and Quit in one bar along the top,
// and every page's controls a fingertip tall with a fingertip between their rows. The key
// bindings of the Controls page stay as they are: they are for keyboards.
const Place kMenuCompact[] = {
    {"Menu Canvas/Title", kTopLeft, {150, -48}, {280, 80}, 48},
    {"Menu Canvas/Maps Tab", kTop, {-270, -48}, {170, 80}},
    {"Menu Canvas/Character Tab", kTop, {-90, -48}, {170, 80}},
    {"Menu Canvas/Settings Tab", kTop, {90, -48}, {170, 80}},
    {"Menu Canvas/Controls Tab", kTop, {270, -48}, {170, 80}},
    {"Menu Canvas/Quit", kTopRight, {-75, -48}, {130, 80}},
    {"Menu Canvas/MapPage/Map Picture", kCentre, {0, 50}, {500, 250}},
    {"Menu Canvas/MapPage/Previous", kCentre, {-320, 50}, {100, 100}},
    {"Menu Canvas/MapPage/Next", kCentre, {320, 50}, {100, 100}},
    {"Menu Canvas/MapPage/Map Name", kCentre, {0, -108}, {560, 50}},
    {"Menu Canvas/MapPage/Best Score Label", kCentre, {-110, -158}, {220, 40}},
    {"Menu Canvas/MapPage/Best Score", kCentre, {122, -158}, {220, 40}},
    {"Menu Canvas/MapPage/Play", kCentre, {0, -245}, {260, 88}},
    {"Menu Canvas/MapPage/Records Label", kCentre, {-450, -158}, {340, 40}},
    {"Menu Canvas/MapPage/Records Previous", kCentre, {-590, -245}, {88, 88}},
    {"Menu Canvas/MapPage/Records", kCentre, {-450, -245}, {170, 88}},
    {"Menu Canvas/MapPage/Records Next", kCentre, {-310, -245}, {88, 88}},
    {"Menu Canvas/MapPage/Watch Best Run", kCentre, {320, -245}, {260, 88}},
    {"Menu Canvas/CustomizePage/Panel", kCentre, {-340, -15}, {440, 500}},
    {"Menu Canvas/CustomizePage/Head Previous", kCentre, {-500, 165}, {88, 88}},
    {"Menu Canvas/CustomizePage/Head Label", kCentre, {-340, 165}, {200, 60}},
    {"Menu Canvas/CustomizePage/Head Next", kCentre, {-180, 165}, {88, 88}},
    {"Menu Canvas/CustomizePage/Head Colour Previous", kCentre, {-500, 73}, {88, 88}},
    {"Menu Canvas/CustomizePage/Head Colour Label", kCentre, {-340, 73}, {200, 60}},
    {"Menu Canvas/CustomizePage/Head Colour Next", kCentre, {-180, 73}, {88, 88}},
    {"Menu Canvas/CustomizePage/Body Previous", kCentre, {-500, -19}, {88, 88}},
    {"Menu Canvas/CustomizePage/Body Label", kCentre, {-340, -19}, {200, 60}},
    {"Menu Canvas/CustomizePage/Body Next", kCentre, {-180, -19}, {88, 88}},
    {"Menu Canvas/CustomizePage/Body Colour Previous", kCentre, {-500, -111}, {88, 88}},
    {"Menu Canvas/CustomizePage/Body Colour Label", kCentre, {-340, -111}, {200, 60}},
    {"Menu Canvas/CustomizePage/Body Colour Next", kCentre, {-180, -111}, {88, 88}},
    {"Menu Canvas/CustomizePage/Done", kCentre, {-340, -230}, {220, 88}},
    {"Menu Canvas/SettingsPage/Panel", kCentre, {0, -20}, {1270, 560}},
    {"Menu Canvas/SettingsPage/Quality Label", kCentre, {-530, 200}, {210, 60}},
    {"Menu Canvas/SettingsPage/Quality", kCentre, {-315, 200}, {190, 76}},
    {"Menu Canvas/SettingsPage/Music Label", kCentre, {-530, 112}, {210, 60}},
    {"Menu Canvas/SettingsPage/Music", kCentre, {-315, 112}, {190, 76}},
    {"Menu Canvas/SettingsPage/Effects Label", kCentre, {-530, 24}, {210, 60}},
    {"Menu Canvas/SettingsPage/Effects", kCentre, {-315, 24}, {190, 76}},
    {"Menu Canvas/SettingsPage/Shake Label", kCentre, {-530, -64}, {210, 60}},
    {"Menu Canvas/SettingsPage/Shake", kCentre, {-315, -64}, {190, 76}},
    {"Menu Canvas/SettingsPage/Text Size Label", kCentre, {-530, -152}, {210, 60}},
    {"Menu Canvas/SettingsPage/Text Size", kCentre, {-315, -152}, {190, 76}},
    {"Menu Canvas/SettingsPage/Fullscreen Label", kCentre, {-110, 200}, {210, 60}},
    {"Menu Canvas/SettingsPage/Fullscreen", kCentre, {105, 200}, {190, 76}},
    {"Menu Canvas/SettingsPage/VSync Label", kCentre, {-110, 112}, {210, 60}},
    {"Menu Canvas/SettingsPage/VSync", kCentre, {105, 112}, {190, 76}},
    {"Menu Canvas/SettingsPage/Frame Cap Label", kCentre, {-110, 24}, {210, 60}},
    {"Menu Canvas/SettingsPage/Frame Cap", kCentre, {105, 24}, {190, 76}},
    {"Menu Canvas/SettingsPage/Resolution Label", kCentre, {-110, -64}, {210, 60}},
    {"Menu Canvas/SettingsPage/Resolution", kCentre, {105, -64}, {190, 76}},
    {"Menu Canvas/SettingsPage/Frame Rate Label", kCentre, {-110, -152}, {210, 60}},
    {"Menu Canvas/SettingsPage/Frame Rate", kCentre, {105, -152}, {190, 76}},
    {"Menu Canvas/SettingsPage/Touch/Stick Size Label", kCentre, {310, 200}, {210, 60}},
    {"Menu Canvas/SettingsPage/Touch/Stick Size", kCentre, {525, 200}, {190, 76}},
    {"Menu Canvas/SettingsPage/Touch/Left-handed Label", kCentre, {310, 112}, {210, 60}},
    {"Menu Canvas/SettingsPage/Touch/Left-handed", kCentre, {525, 112}, {190, 76}},
    {"Menu Canvas/SettingsPage/Touch/Vibration Label", kCentre, {310, 24}, {210, 60}},
    {"Menu Canvas/SettingsPage/Touch/Vibration", kCentre, {525, 24}, {190, 76}},
    {"Menu Canvas/SettingsPage/Back", kCentre, {0, -240}, {220, 88}},
    {"Menu Canvas/ControlsPage/Reset", kCentre, {-120, -245}, {260, 80}},
    {"Menu Canvas/ControlsPage/Back", kCentre, {140, -245}, {200, 80}},
    // The hint beside the buttons: the taller buttons cover the line it has above them.
    {"Menu Canvas/ControlsPage/Status", kCentre, {385, -245}, {230, 80}},
};

// The main menu held upright: a bar with the title and Quit, the tabs two by two under it, and
// each page stacked in one column below, from the top down (the settings in two, SettingsGrid).
const Place kMenuPortrait[] = {
    {"Menu Canvas/Title", kTopLeft, {250, -56}, {440, 90}, 60},
    {"Menu Canvas/Quit", kTopRight, {-80, -56}, {130, 84}},
    {"Menu Canvas/Maps Tab", kTop, {-170, -160}, {320, 88}},
    {"Menu Canvas/Character Tab", kTop, {170, -160}, {320, 88}},
    {"Menu Canvas/Settings Tab", kTop, {-170, -256}, {320, 88}},
    {"Menu Canvas/Controls Tab", kTop, {170, -256}, {320, 88}},
    {"Menu Canvas/MapPage/Map Picture", kTop, {0, -480}, {640, 320}},
    {"Menu Canvas/MapPage/Previous", kTop, {-280, -700}, {100, 100}},
    {"Menu Canvas/MapPage/Map Name", kTop, {0, -700}, {400, 60}},
    {"Menu Canvas/MapPage/Next", kTop, {280, -700}, {100, 100}},
    {"Menu Canvas/MapPage/Best Score Label", kTop, {-110, -790}, {240, 50}},
    {"Menu Canvas/MapPage/Best Score", kTop, {130, -790}, {220, 50}},
    {"Menu Canvas/MapPage/Play", kTop, {0, -895}, {420, 100}},
    {"Menu Canvas/MapPage/Records Label", kTop, {0, -990}, {400, 50}, 26},
    {"Menu Canvas/MapPage/Records Previous", kTop, {-230, -1075}, {96, 96}},
    {"Menu Canvas/MapPage/Records", kTop, {0, -1075}, {300, 88}},
    {"Menu Canvas/MapPage/Records Next", kTop, {230, -1075}, {96, 96}},
    {"Menu Canvas/MapPage/Watch Best Run", kTop, {0, -1190}, {420, 88}},
    {"Menu Canvas/CustomizePage/Panel", kTop, {0, -620}, {660, 560}},
    {"Menu Canvas/CustomizePage/Head Previous", kTop, {-230, -420}, {96, 96}},
    {"Menu Canvas/CustomizePage/Head Label", kTop, {0, -420}, {300, 60}},
    {"Menu Canvas/CustomizePage/Head Next", kTop, {230, -420}, {96, 96}},
    {"Menu Canvas/CustomizePage/Head Colour Previous", kTop, {-230, -525}, {96, 96}},
    {"Menu Canvas/CustomizePage/Head Colour Label", kTop, {0, -525}, {300, 60}},
    {"Menu Canvas/CustomizePage/Head Colour Next", kTop, {230, -525}, {96, 96}},
    {"Menu Canvas/CustomizePage/Body Previous", kTop, {-230, -630}, {96, 96}},
    {"Menu Canvas/CustomizePage/Body Label", kTop, {0, -630}, {300, 60}},
    {"Menu Canvas/CustomizePage/Body Next", kTop, {230, -630}, {96, 96}},
    {"Menu Canvas/CustomizePage/Body Colour Previous", kTop, {-230, -735}, {96, 96}},
    {"Menu Canvas/CustomizePage/Body Colour Label", kTop, {0, -735}, {300, 60}},
    {"Menu Canvas/CustomizePage/Body Colour Next", kTop, {230, -735}, {96, 96}},
    {"Menu Canvas/CustomizePage/Done", kTop, {0, -850}, {320, 96}},
    {"Menu Canvas/CustomizePage/Preview Label", kTop, {0, -1430}, {400, 50}},
};

// The settings page held upright: thirteen settings and Back in two columns of seven, each
// setting's name above its control. One column of fingertip rows would need about 1,500 pixels
// below the tabs' bar, more than a 16:9 phone's 1,280; two fit it with a fingertip (88 pixels
// at 360 CSS pixels wide) for every control and room to spare. A slider is narrower than its
// cell by its knob and a margin on each side, so the knob at either end stays inside the cell.
void SettingsGrid(std::vector<Place>& out) {
    const std::string page = "Menu Canvas/SettingsPage/";
    const char* const columns[2][7] = {
        {"Quality", "Music", "Effects", "Shake", "Text Size", "Fullscreen", "VSync"},
        {"Frame Cap", "Resolution", "Frame Rate", "Touch/Stick Size", "Touch/Left-handed", "Touch/Vibration", "Back"}};
    constexpr float kTopRow = -330, kPitch = 124, kCell = 310, kKnobRoom = 2 * (22 + 16);
    out.push_back({page + "Panel", kTop, {0, kTopRow - 3 * kPitch - 40}, {700, 7 * kPitch + 40}});
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 7; ++row) {
            const std::string name = columns[col][row];
            const float x = col == 0 ? -175 : 175, label = kTopRow - row * kPitch, control = label - 60;
            if (name == "Back") {
                out.push_back({page + name, kTop, {x, control + 8}, {kCell, 88}});
                continue;
            }
            const bool slider = name == "Music" || name == "Effects" || name == "Shake";
            out.push_back({page + name + " Label", kTop, {x, label}, {kCell, 40}, 0, dw::TextAlignment::MiddleLeft});
            out.push_back({page + name, kTop, {x, control}, {slider ? kCell - kKnobRoom : kCell, slider ? 64.0f : 72.0f}});
        }
}

std::vector<Place> PlacesFor(UiForm form) {
    std::vector<Place> out;
    if (form == UiForm::Compact) out.assign(std::begin(kMenuCompact), std::end(kMenuCompact));
    if (form == UiForm::Portrait) {
        out.assign(std::begin(kMenuPortrait), std::end(kMenuPortrait));
        SettingsGrid(out);
    }
    return out;
}

// The Controls page's binding rows held upright, however many it has: each label narrower with
// its two keys beside it, top to bottom in the authored order.
void BindingRowsUpright(const dw::SceneObject& page, std::vector<Place>& out) {
    std::vector<std::pair<float, std::string>> rows;  // authored height, the row's name
    for (const auto& child : page.children()) {
        const std::string& name = child->name();
        const std::string suffix = " Label";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            page.FindChild(name.substr(0, name.size() - suffix.size()) + " Key 1"))
            rows.emplace_back(child->localPosition().y, name.substr(0, name.size() - suffix.size()));
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const float pitch = 40;
    const float top = pitch * static_cast<float>(rows.size()) * 0.5f;
    std::vector<std::string> paths;
    for (size_t i = 0; i < rows.size(); ++i)
        for (const char* part : {" Label", " Key 1", " Key 2"}) paths.push_back(page.Path() + "/" + rows[i].second + part);
    for (size_t i = 0; i < paths.size(); ++i) {
        const float y = top - static_cast<float>(i / 3) * pitch;
        const int part = static_cast<int>(i % 3);
        const float x = part == 0 ? -230 : part == 1 ? 25 : 225;
        const dw::Vec2 size = part == 0 ? dw::Vec2{230, 38} : dw::Vec2{180, 36};
        out.push_back({paths[i], kCentre, {x, y}, size});
    }
    const float below = top - static_cast<float>(rows.size()) * pitch;
    out.push_back({page.Path() + "/Panel", kCentre, {0, below / 2 - 20}, {700, top - below + 260}});
    out.push_back({page.Path() + "/Status", kCentre, {0, below - 30}, {680, 40}, 24});
    out.push_back({page.Path() + "/Reset", kCentre, {-150, below - 110}, {280, 88}});
    out.push_back({page.Path() + "/Back", kCentre, {170, below - 110}, {200, 88}});
}

dw::Vec2 XY(dw::Vec3 v) { return {v.x, v.y}; }

}  // namespace

void PhoneLayer::Remember(dw::RectPlacement& placement) {
    for (const Home& h : homes_)
        if (h.placement.get() == &placement) return;
    Home h;
    h.placement = &placement;
    h.position = placement.object().localPosition();
    h.anchor = placement.anchor;
    h.size = placement.size;
    h.pivot = placement.pivot;
    if (const dw::Text* t = placement.object().Get<dw::Text>()) {
        h.fontSize = t->fontSize;
        h.alignment = t->alignment;
    }
    if (const auto* stick = placement.object().Get<dw::TouchStick>()) h.radius = stick->radius;
    homes_.push_back(h);
}

void PhoneLayer::RestoreAll() {
    for (const Home& h : homes_) {
        dw::RectPlacement* p = h.placement.get();
        if (!p) continue;
        p->object().SetLocalPosition(h.position);
        p->anchor = h.anchor;
        p->size = h.size;
        p->pivot = h.pivot;
        if (dw::Text* t = p->object().Get<dw::Text>(); t && h.fontSize > 0) t->fontSize = h.fontSize;
        if (dw::Text* t = p->object().Get<dw::Text>()) t->alignment = h.alignment;
        if (auto* stick = p->object().Get<dw::TouchStick>()) stick->radius = h.radius;
    }
    homes_.clear();
    for (const auto& [object, home] : movedModels_)
        if (dw::SceneObject* o = object.get()) o->SetLocalPosition(home);
    movedModels_.clear();
    for (const auto& object : shown_)
        if (dw::SceneObject* o = object.get()) o->SetActive(false);
    shown_.clear();
}

void PhoneLayer::ApplyForm(dw::Engine& engine) {
    for (const auto& scene : engine.scenes()) {
        std::vector<Place> places = PlacesFor(form_);
        if (const dw::SceneObject* page = scene->FindRoot("Menu Canvas/ControlsPage"); page && form_ == UiForm::Portrait)
            BindingRowsUpright(*page, places);
        // The touch settings show where touch is how one plays.
        if (dw::SceneObject* touch = scene->FindRoot("Menu Canvas/SettingsPage/Touch"); touch && form_ != UiForm::Standard &&
            !touch->activeSelf()) {
            touch->SetActive(true);
            shown_.emplace_back(touch);
        }
        // Held upright the menu's camera sees a narrow strip: the character on show stands in
        // the middle of it, under the customisation panel.
        if (dw::SceneObject* model = scene->FindRoot("Display Character"); model && form_ == UiForm::Portrait) {
            movedModels_.emplace_back(model, model->localPosition());
            model->SetLocalPosition({0, -1.6f, 2.5f});
        }
        for (const Place& place : places) {
            dw::SceneObject* o = scene->FindRoot(place.path);
            dw::RectPlacement* p = o ? o->Get<dw::RectPlacement>() : nullptr;
            const dw::Canvas* canvas = p ? p->canvas() : nullptr;
            if (!canvas) continue;
            Remember(*p);
            // The pivot's place in the canvas's reference pixels, then as the object's own.
            const dw::Vec2 world = place.anchor * canvas->referenceResolution + place.offset;
            const dw::Vec2 parent = o->parent() ? XY(o->parent()->position()) : dw::Vec2(0);
            const dw::Vec3 local = o->localPosition();
            o->SetLocalPosition({world.x - parent.x, world.y - parent.y, local.z});
            p->anchor = place.anchor;
            p->size = place.size;
            p->pivot = {0.5f, 0.5f};
            // A text child filling its button keeps filling it.
            for (const auto& child : o->children())
                if (auto* cp = child->Get<dw::RectPlacement>(); cp && child->Get<dw::Text>() && !child->Get<dw::UiControl>()) {
                    if (XY(child->localPosition()) != dw::Vec2(0)) continue;
                    Remember(*cp);
                    cp->anchor = place.anchor;
                    cp->size = place.size;
                }
            if (dw::Text* t = o->Get<dw::Text>()) {
                if (place.fontSize > 0) t->fontSize = place.fontSize;
                if (place.align) t->alignment = *place.align;
            }
        }
    }
}

void PhoneLayer::ApplySticks(dw::Engine& engine) {
    const bool resize = std::abs(settings_.stickSize - 1) > 1e-3f;
    if (!resize && !settings_.leftHanded) return;
    for (const auto& scene : engine.scenes()) {
        dw::SceneObject* controls = scene->FindRoot("Canvas UI/Controls");
        if (!controls) continue;
        for (const auto& child : controls->children()) {
            auto* p = child->Get<dw::RectPlacement>();
            const dw::Canvas* canvas = p ? p->canvas() : nullptr;
            if (!canvas || child->Get<dw::Button>()) continue;  // the pause button stays in its corner
            Remember(*p);
            auto* stick = child->Get<dw::TouchStick>();
            auto* button = child->Get<dw::TouchButton>();
            const dw::Vec2 ref = canvas->referenceResolution;
            AnchoredPlace place{p->anchor, XY(child->position())};
            if (resize && (stick || button)) {
                // Grown about the corner it is anchored to, so it stays as far from the edges.
                const dw::Vec2 corner = p->anchor * ref;
                place.position = corner + (place.position - corner) * settings_.stickSize;
                p->size *= settings_.stickSize;
                if (stick) stick->radius *= settings_.stickSize;
            }
            if (settings_.leftHanded) place = MirrorPlace(place, ref.x);
            const dw::Vec2 parent = child->parent() ? XY(child->parent()->position()) : dw::Vec2(0);
            child->SetLocalPosition({place.position.x - parent.x, place.position.y - parent.y, child->localPosition().z});
            p->anchor = place.anchor;
            for (const auto& label : child->children())
                if (auto* lp = label->Get<dw::RectPlacement>()) {
                    Remember(*lp);
                    lp->anchor = place.anchor;
                    if (resize && (stick || button)) {
                        lp->size *= settings_.stickSize;
                        const dw::Vec3 at = label->localPosition();
                        label->SetLocalPosition({at.x * settings_.stickSize, at.y * settings_.stickSize, at.z});
                    }
                }
        }
    }
}

void PhoneLayer::Arrange(dw::Engine& engine, UiForm form, const PhoneSettings& settings) {
    std::vector<dw::SceneObject*> roots;
    for (const auto& scene : engine.scenes())
        for (dw::SceneObject* root : {scene->FindRoot("Menu Canvas"), scene->FindRoot("Canvas UI/Controls")})
            if (root) roots.push_back(root);
    bool lost = false;
    for (const Home& h : homes_) lost = lost || !h.placement;
    if (form == form_ && roots == arrangedRoots_ && !lost && settings.stickSize == settings_.stickSize &&
        settings.leftHanded == settings_.leftHanded)
        return;
    ReleaseSticks();
    RestoreAll();
    form_ = form;
    settings_ = settings;
    settings_.stickSize = std::clamp(settings.stickSize, 0.75f, 1.5f);
    arrangedRoots_ = roots;
    ApplyForm(engine);
    ApplySticks(engine);
}

// ---------------------------------------------------------------- the floating walk stick

namespace {

// The walk stick of the arena on screen: the first touch stick under "Controls" named for moving.
dw::TouchStick* WalkStick(dw::Engine& engine) {
    for (const auto& scene : engine.scenes())
        if (dw::SceneObject* o = scene->FindRoot("Canvas UI/Controls/MoveStick"))
            if (auto* stick = o->Get<dw::TouchStick>(); stick && stick->IsActiveAndEnabled() && o->activeInHierarchy())
                return stick;
    return nullptr;
}

}  // namespace

// A screen point (drawing pixels) in the canvas's pixels of a stick: less the anchor's spread.
dw::Vec2 PhoneLayer::CanvasPoint(const dw::UiWorld& ui, const dw::TouchStick& stick, dw::Vec2 p) {
    const dw::RectPlacement* placement = stick.placement();
    const dw::Vec2 spread = placement ? ui.RectOf(*placement).center() - placement->rect().center() : dw::Vec2(0);
    return FlipY(p, ui.screenSize().y) - spread;
}

void PhoneLayer::ReleaseSticks() {
    for (auto& [pointer, held] : held_)
        if (dw::TouchStick* stick = held.get()) {
            stick->EndDrag();
            if (pointer == walkPointer_) stick->object().SetLocalPosition(walkHome_);
        }
    held_.clear();
    walkPointer_ = -1;
}

bool PhoneLayer::FingerDown(dw::Engine& engine, int pointer, dw::Vec2 p, bool leftHanded) {
    auto* ui = engine.system<dw::UiWorld>();
    if (!ui || held_.count(pointer)) return false;
    const dw::Vec2 screen = ui->screenSize();
    dw::TouchStick* walk = WalkStick(engine);
    // A finger on another stick drags it here, not through the interface's routing (see above).
    auto* hit = dynamic_cast<dw::TouchStick*>(ui->ControlAt<dw::UiControl>(FlipY(p, screen.y)));
    if (hit && hit != walk) {
        hit->BeginDrag(CanvasPoint(*ui, *hit, p));
        held_[pointer] = hit;
        return true;
    }
    if (!walk || walkPointer_ >= 0 || !walk->interactable || !InWalkHalf(p, screen, leftHanded)) return false;
    // A press on another control (the pause button, a dialog's blocker) is that control's.
    if (ui->ControlAt(FlipY(p, screen.y), [walk](const dw::UiControl& c) { return &c != walk; })) return false;
    dw::RectPlacement* placement = walk->placement();
    if (!placement) return false;
    // The whole stick moves under the thumb; its place is kept to come back to.
    walkHome_ = walk->object().localPosition();
    const dw::ScreenRect now = ui->RectOf(*placement);
    const dw::Vec2 radius = now.size() * 0.5f;
    const dw::Vec2 want = FlipY(FloatingStickCentre(p, std::max(radius.x, radius.y), screen), screen.y);
    const dw::Vec2 shift = want - now.center();
    walk->object().SetLocalPosition({walkHome_.x + shift.x, walkHome_.y + shift.y, walkHome_.z});
    walk->BeginDrag(CanvasPoint(*ui, *walk, p));
    held_[pointer] = walk;
    walkPointer_ = pointer;
    return true;
}

bool PhoneLayer::FingerMove(dw::Engine& engine, int pointer, dw::Vec2 p) {
    auto it = held_.find(pointer);
    auto* ui = engine.system<dw::UiWorld>();
    if (it == held_.end() || !ui) return false;
    if (dw::TouchStick* stick = it->second.get()) stick->Drag(CanvasPoint(*ui, *stick, p));
    return true;
}

bool PhoneLayer::FingerUp(dw::Engine&, int pointer) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return false;
    if (dw::TouchStick* stick = it->second.get()) {
        stick->EndDrag();
        if (pointer == walkPointer_) stick->object().SetLocalPosition(walkHome_);
    }
    if (pointer == walkPointer_) walkPointer_ = -1;
    held_.erase(it);
    return true;
}

// ---------------------------------------------------------------- haptics

int PhoneLayer::HapticPulse(const dw::Engine& engine) {
    int pulse = 0;
    std::map<uint64_t, int> health;
    for (dw::SceneObject* o : engine.FindAllWithTag("Player"))
        if (const auto* h = o->Get<PlayerHealth>()) {
            const uint64_t id = reinterpret_cast<uintptr_t>(h);
            const int now = static_cast<int>(h->GetCurrentHealth());
            auto was = health_.find(id);
            if (was != health_.end() && now < was->second) pulse = std::max(pulse, 40);
            health[id] = now;
        }
    health_ = std::move(health);
    std::set<std::pair<uintptr_t, uint32_t>> blasts;
    if (const auto* effects = engine.system<dw::EffectsWorld>())
        for (const dw::ParticleEffect* e : effects->Playing())
            if (e->kind == "explosion") {
                const std::pair<uintptr_t, uint32_t> key{reinterpret_cast<uintptr_t>(e), e->playCount()};
                if (!blasts_.count(key)) pulse = std::max(pulse, 90);
                blasts.insert(key);
            }
    blasts_ = std::move(blasts);
    return pulse;
}
