#include "app/window/UiLooks.h"

#include <map>
#include <string>
#include <variant>

#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"

namespace {

IconPiece Box(float x0, float y0, float x1, float y1, bool accent = false) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 0, accent};
}
// Four corners, clockwise from the top-left.
IconPiece Quad(dw::Vec2 a, dw::Vec2 b, dw::Vec2 c, dw::Vec2 d, bool accent = false) { return {{a, b, c, d}, 0, accent}; }
IconPiece Round(float x, float y, float radius, bool accent = false) { return {{{x, y}}, radius, accent}; }

using Silhouette = std::vector<IconPiece>;

// Each is drawn as it is seen from its left side, muzzle to the right, filling most of its box's
// width so that the nine differ in length as well as in outline.
Silhouette Pistol() {
    return {Box(0.30f, 0.22f, 0.74f, 0.40f),                                        // slide
            Box(0.70f, 0.18f, 0.73f, 0.22f),                                        // front sight
            Box(0.32f, 0.40f, 0.66f, 0.48f),                                        // frame
            Quad({0.32f, 0.46f}, {0.46f, 0.46f}, {0.42f, 0.86f}, {0.26f, 0.86f}),   // grip
            Quad({0.46f, 0.48f}, {0.56f, 0.48f}, {0.54f, 0.58f}, {0.46f, 0.60f})};  // trigger guard
}

Silhouette Shotgun() {
    return {Quad({0.02f, 0.38f}, {0.24f, 0.30f}, {0.24f, 0.48f}, {0.04f, 0.64f}),  // stock
            Box(0.24f, 0.28f, 0.42f, 0.48f),                                       // receiver
            Quad({0.27f, 0.46f}, {0.34f, 0.46f}, {0.32f, 0.62f}, {0.24f, 0.62f}),  // grip
            Box(0.40f, 0.29f, 0.99f, 0.37f),                                       // barrel
            Box(0.40f, 0.38f, 0.90f, 0.45f),                                       // magazine tube
            Box(0.56f, 0.36f, 0.76f, 0.50f)};                                      // pump
}

Silhouette SubmachineGun() {
    return {Box(0.06f, 0.32f, 0.24f, 0.36f),                                       // folded wire stock
            Box(0.06f, 0.32f, 0.10f, 0.52f),
            Box(0.22f, 0.28f, 0.68f, 0.48f),                                       // body
            Box(0.68f, 0.34f, 0.82f, 0.41f),                                       // barrel
            Box(0.44f, 0.48f, 0.53f, 0.90f),                                       // long straight magazine
            Quad({0.27f, 0.48f}, {0.35f, 0.48f}, {0.33f, 0.72f}, {0.24f, 0.72f})}; // grip
}

Silhouette AssaultRifle() {
    return {Quad({0.02f, 0.36f}, {0.20f, 0.33f}, {0.20f, 0.50f}, {0.02f, 0.62f}),  // stock
            Box(0.20f, 0.32f, 0.58f, 0.48f),                                       // receiver
            Box(0.30f, 0.25f, 0.46f, 0.32f),                                       // carry handle
            Box(0.58f, 0.34f, 0.80f, 0.46f),                                       // handguard
            Box(0.80f, 0.38f, 0.98f, 0.42f),                                       // barrel
            Box(0.75f, 0.24f, 0.78f, 0.34f),                                       // front sight
            Quad({0.44f, 0.48f}, {0.53f, 0.48f}, {0.60f, 0.80f}, {0.50f, 0.83f}),  // curved magazine
            Quad({0.26f, 0.48f}, {0.33f, 0.48f}, {0.30f, 0.70f}, {0.22f, 0.70f})}; // grip
}

Silhouette MarksmanRifle() {
    return {Quad({0.02f, 0.38f}, {0.22f, 0.36f}, {0.22f, 0.50f}, {0.02f, 0.60f}),  // stock
            Box(0.22f, 0.36f, 0.50f, 0.48f),                                       // receiver
            Box(0.50f, 0.39f, 0.99f, 0.43f),                                       // long thin barrel
            Box(0.30f, 0.22f, 0.52f, 0.29f),                                       // scope
            Box(0.27f, 0.19f, 0.32f, 0.31f),
            Box(0.50f, 0.18f, 0.56f, 0.32f),
            Box(0.34f, 0.29f, 0.37f, 0.36f),                                       // its mounts
            Box(0.45f, 0.29f, 0.48f, 0.36f),
            Box(0.38f, 0.48f, 0.44f, 0.60f),                                       // short magazine
            Quad({0.24f, 0.48f}, {0.30f, 0.48f}, {0.28f, 0.66f}, {0.21f, 0.66f}),  // grip
            Quad({0.77f, 0.43f}, {0.80f, 0.43f}, {0.75f, 0.72f}, {0.72f, 0.72f}),  // bipod
            Quad({0.79f, 0.43f}, {0.82f, 0.43f}, {0.86f, 0.72f}, {0.83f, 0.72f})};
}

Silhouette HeavyMachineGun() {
    return {Box(0.02f, 0.34f, 0.16f, 0.56f),                                       // butt
            Box(0.16f, 0.30f, 0.52f, 0.52f),                                       // heavy receiver
            Box(0.52f, 0.33f, 0.86f, 0.47f),                                       // barrel shroud
            Box(0.86f, 0.37f, 0.99f, 0.43f),                                       // muzzle
            Box(0.38f, 0.18f, 0.58f, 0.23f),                                       // carry handle
            Box(0.38f, 0.18f, 0.41f, 0.30f),
            Box(0.55f, 0.18f, 0.58f, 0.33f),
            Box(0.28f, 0.52f, 0.46f, 0.76f),                                       // ammunition box
            Quad({0.18f, 0.52f}, {0.25f, 0.52f}, {0.23f, 0.72f}, {0.15f, 0.72f}),  // grip
            Quad({0.80f, 0.47f}, {0.83f, 0.47f}, {0.77f, 0.80f}, {0.74f, 0.80f}),  // bipod
            Quad({0.82f, 0.47f}, {0.85f, 0.47f}, {0.90f, 0.80f}, {0.87f, 0.80f})};
}

Silhouette Flamethrower() {
    return {Box(0.14f, 0.32f, 0.66f, 0.46f),                                       // body
            Box(0.66f, 0.35f, 0.92f, 0.43f),                                       // nozzle
            Quad({0.92f, 0.33f}, {0.99f, 0.29f}, {0.99f, 0.49f}, {0.92f, 0.45f}),  // its flared tip
            Box(0.04f, 0.34f, 0.14f, 0.44f),                                       // rear cap
            Quad({0.18f, 0.46f}, {0.26f, 0.46f}, {0.25f, 0.72f}, {0.16f, 0.72f}),  // grip
            Box(0.56f, 0.46f, 0.62f, 0.66f),                                       // front grip
            Box(0.30f, 0.54f, 0.48f, 0.82f),                                       // fuel tank
            Round(0.30f, 0.68f, 0.14f),
            Round(0.48f, 0.68f, 0.14f),
            Quad({0.92f, 0.18f}, {0.97f, 0.10f}, {0.99f, 0.22f}, {0.94f, 0.28f}, true)};  // pilot flame
}

Silhouette RocketLauncher() {
    return {Quad({0.00f, 0.27f}, {0.08f, 0.31f}, {0.08f, 0.49f}, {0.00f, 0.53f}),  // rear flare
            Box(0.06f, 0.31f, 0.80f, 0.49f),                                       // tube
            {{{0.80f, 0.29f}, {0.88f, 0.29f}, {0.99f, 0.40f}, {0.88f, 0.51f}, {0.80f, 0.51f}}, 0, true},  // warhead
            Box(0.28f, 0.21f, 0.40f, 0.31f),                                       // sight
            Box(0.36f, 0.49f, 0.43f, 0.72f),                                       // grip
            Box(0.56f, 0.49f, 0.62f, 0.66f)};                                      // front grip
}

Silhouette FrenzyGun() {
    return {Quad({0.04f, 0.32f}, {0.12f, 0.27f}, {0.12f, 0.57f}, {0.04f, 0.52f}),  // rear cap
            Box(0.12f, 0.27f, 0.42f, 0.57f),                                       // motor housing
            Box(0.42f, 0.29f, 0.96f, 0.35f),                                       // three barrels
            Box(0.42f, 0.39f, 0.96f, 0.45f),
            Box(0.42f, 0.49f, 0.96f, 0.55f),
            Box(0.60f, 0.26f, 0.64f, 0.58f, true),                                 // barrel clamps
            Box(0.86f, 0.26f, 0.90f, 0.58f, true),
            Box(0.18f, 0.15f, 0.36f, 0.19f),                                       // top handle
            Box(0.18f, 0.15f, 0.21f, 0.27f),
            Box(0.33f, 0.15f, 0.36f, 0.27f),
            Box(0.18f, 0.57f, 0.36f, 0.84f)};                                      // ammunition box
}

}  // namespace

const std::vector<IconPiece>& WeaponSilhouette(std::string_view name, bool* known) {
    static const std::map<std::string, Silhouette, std::less<>> kShapes = {
        {"Pistol", Pistol()},
        {"Shotgun", Shotgun()},
        {"Submachine Gun", SubmachineGun()},
        {"Assault Rifle", AssaultRifle()},
        {"Marksman Rifle", MarksmanRifle()},
        {"Heavy Machine Gun", HeavyMachineGun()},
        {"Flamethrower", Flamethrower()},
        {"Rocket Launcher", RocketLauncher()},
        {"Frenzy Gun", FrenzyGun()},
    };
    const auto it = kShapes.find(name);
    if (known) *known = it != kShapes.end();
    return it != kShapes.end() ? it->second : kShapes.at("Assault Rifle");
}

const std::vector<IconPiece>& GrenadeSilhouette() {
    static const Silhouette kShape = {
        Round(0.46f, 0.60f, 0.34f),                                             // body
        Box(0.36f, 0.16f, 0.56f, 0.30f),                                        // fuse head
        Quad({0.56f, 0.16f}, {0.64f, 0.16f}, {0.84f, 0.52f}, {0.76f, 0.56f}),   // lever
        Round(0.70f, 0.14f, 0.07f, true),                                       // pin ring
    };
    return kShape;
}

HudSide SideOf(const dw::RectPlacement& placement) {
    if (placement.anchor.x < 1.0f / 3) return HudSide::Left;
    if (placement.anchor.x > 2.0f / 3) return HudSide::Right;
    return HudSide::Centre;
}

namespace {

bool Within(const dw::SceneObject& o, const dw::SceneObject& ancestor) {
    for (const dw::SceneObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

}  // namespace

const dw::SceneObject* PageShownBy(const dw::Button& button) {
    auto sets = [](const dw::UiCall& c, bool active) {
        const bool* arg = std::get_if<bool>(&c.argument);
        return c.operation == "SetObjectActive" && arg && *arg == active && c.target.get();
    };
    // A tab may show more than its page (the character page shows the character too): the
    // page is what it shows in place of its siblings. A button on one of those pages (a page's
    // Back) switches pages too, but is no tab.
    for (const dw::UiCall& shown : button.onClick.calls) {
        if (!sets(shown, true)) continue;
        const dw::SceneObject& page = shown.target.get()->object();
        if (!page.parent()) continue;
        int hidden = 0;
        bool onAPage = Within(button.object(), page);
        for (const dw::UiCall& c : button.onClick.calls) {
            if (!sets(c, false) || c.target.get()->object().parent() != page.parent()) continue;
            ++hidden;
            onAPage = onAPage || Within(button.object(), c.target.get()->object());
        }
        if (hidden >= 2 && !onAPage) return &page;
    }
    return nullptr;
}
