// The body's lofts. Every length is a fraction of the figure's height (h); widths across follow
// its width (w), limbs' thickness its bulk (k), the arms their own length. The rings were shaped
// by eye against the camera's height: bold shoulders and hands, feet that read, a face that
// catches light under a brow.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/render/FigureSculpt.h"

namespace {

size_t Index(Bone b) { return static_cast<size_t>(b); }

struct Frame {
    std::array<dw::Vec3, kBoneCount> rest;  // joints at rest
    float h, w, k, arm, hs;
    bool coarse;  // fewer rings and sides, for the lowest quality
    int Sides(int fine, int few) const { return coarse ? few : fine; }
};

Ring R(float at, float half, float front, float back, Bind bind, Slot slot, float square = 0, dw::Vec2 centre = dw::Vec2(0)) {
    Ring r;
    r.at = at, r.half = half, r.front = front, r.back = back, r.bind = bind, r.slot = slot, r.square = square;
    r.centre = centre;
    return r;
}

// A gentle swelling about `peak` reaching `width` either side (1 at the peak, 0 beyond).
float Bump(float at, float peak, float width) {
    const float t = std::clamp(1 - std::abs(at - peak) / width, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Where a swollen belly swells, by height on the body.
float Belly(float y) { return Bump(y, 1.2f, 0.4f); }

void Torso(const Frame& f, const Build& b, SkinnedMesh& m) {
    const float h = f.h, w = f.w;
    const Bone P = Bone::Pelvis, T = Bone::Torso;
    Loft l;
    l.segments = f.Sides(8, 6);
    // y, half width (of w h), front and back (of h), bind, slot, squareness.
    struct Row {
        float y, half, front, back;
        Bind bind;
        Slot slot;
        float square;
        bool fine = false;  // left out of the coarse body
    } rows[] = {
        {0.845f, 0.145f, 0.09f, 0.095f, Rigid(P), Slot::Pants, 0.3f},
        {0.92f, 0.172f, 0.105f, 0.118f, Rigid(P), Slot::Pants, 0.3f, true},   // the seat
        {0.995f, 0.163f, 0.1f, 0.105f, Blend(P, T, 0.7f), Slot::Pants, 0.25f},  // the belt
        {1.015f, 0.178f, 0.115f, 0.115f, Blend(P, T, 0.55f), Slot::Shirt, 0.25f}, // the shirt's hem over it
        {1.1f, 0.165f, 0.11f, 0.105f, Blend(T, P, 0.8f), Slot::Shirt, 0.25f, true},  // waist
        {1.25f, 0.19f, 0.125f, 0.112f, Rigid(T), Slot::Shirt, 0.3f, true},
        {1.4f, 0.218f, 0.132f, 0.118f, Rigid(T), Slot::Shirt, 0.35f},   // chest
        {1.52f, 0.238f, 0.108f, 0.112f, Rigid(T), Slot::Shirt, 0.45f},  // shoulders
        {1.585f, 0.19f, 0.08f, 0.09f, Rigid(T), Slot::Shirt, 0.3f, true},
        {1.625f, 0.075f, 0.055f, 0.06f, Rigid(T), Slot::Shirt, 0.0f},   // collar
    };
    for (const Row& r : rows) {
        // A belly keeps its rings however coarse the body.
        if (r.fine && f.coarse && !(b.belly > 0 && Belly(r.y) > 0.3f)) continue;
        float half = r.half * w * h, front = r.front * h, back = r.back * h;
        if (b.belly > 0) {
            // A swollen belly under the shirt.
            const float s = Belly(r.y);
            front = std::max(front, (0.1f + 0.45f * b.belly * s) * h);
            half = std::max(half, 0.5f * b.belly * s * w * h);
            back += 0.05f * b.belly * s * h;
        }
        if (b.hump > 0) {
            // Muscle heaped over the shoulders and the back of the neck.
            const float s = Bump(r.y, 1.56f, 0.2f);
            back += 0.07f * b.hump * s * h;
            half += 0.05f * b.hump * s * w * h;
            front += 0.02f * b.hump * s * h;
        }
        const float round = std::clamp(1 - Belly(r.y) - 0.6f * b.belly, 0.0f, 1.0f);  // a belly is round, not square
        Slot slot = r.slot;
        float square = r.square * round;
        if ((b.top == Top::Vest || b.top == Top::Armour) && r.y > 1.05f && r.y < 1.56f) {
            // A vest or a breastplate over the shirt, from the waist to under the arms.
            const bool plate = b.top == Top::Armour;
            slot = Slot::Gear;
            front += (plate ? 0.04f : 0.025f) * h, back += (plate ? 0.035f : 0.022f) * h;
            half += (plate ? 0.03f : 0.015f) * w * h;
            if (plate) square = std::max(square, 0.65f);
        }
        const bool jacket = b.top == Top::Jacket && r.y > 0.9f;
        if (jacket) {
            // A jacket hangs over the belt to the hips.
            if (slot == Slot::Pants) half *= 1.04f, front += 0.01f * h, back += 0.01f * h;
            slot = Slot::Shirt;
        }
        Ring ring = R(r.y * h, half, front, back, r.bind, slot, square, {0, 0.005f * h});
        if (jacket && r.y < 1.6f) ring.frontSlot = Slot::Detail, ring.frontFrom = 0.96f;  // the zip
        if (b.top == Top::Torn && r.y > 1.05f && r.y < 1.45f) ring.frontSlot = Slot::Skin, ring.frontFrom = 0.7f;
        if (b.belly > 0 && Belly(r.y) > 0.4f) ring.frontSlot = Slot::Skin, ring.frontFrom = 0.55f;
        l.rings.push_back(ring);
    }
    l.domeStart = 0.03f * h;
    l.domeEnd = 0.01f * h;
    AddLoft(m, l);
}

void Head(const Frame& f, const Build& b, SkinnedMesh& m) {
    const float h = f.h, hs = f.hs;
    const dw::Vec3 joint = f.rest[Index(Bone::Head)];
    const float cy = joint.y + 0.15f * h, cz = joint.z + 0.01f * h;
    const Bone T = Bone::Torso, H = Bone::Head;
    Loft l;
    l.segments = f.Sides(8, 6);
    // The neck, from inside the collar up behind the chin.
    l.rings.push_back(R(joint.y - 0.08f * h, 0.052f * h, 0.05f * h, 0.05f * h, Blend(T, H, 0.5f), Slot::Skin, 0, {0, joint.z}));
    if (!f.coarse) l.rings.push_back(R(joint.y - 0.035f * h, 0.047f * h, 0.044f * h, 0.05f * h, Rigid(H), Slot::Skin, 0, {0, joint.z}));
    // The head, chin to crown: t along its height, half width, reach forward and back, a shift forward.
    const float brow = b.brow;
    struct Row {
        float t, half, front, back, forward;
        bool fine = false;
    } rows[] = {
        {-0.5f, 0.17f, 0.2f, 0.1f, 0.12f},                    // chin
        {-0.4f, 0.33f, 0.36f, 0.3f, 0.07f},                   // jaw
        {-0.22f, 0.43f, 0.45f, 0.42f, 0.03f},                 // cheeks
        {-0.02f, 0.47f, 0.48f, 0.5f, 0.01f, true},            // eyes
        {0.08f, 0.48f + 0.04f * brow, 0.53f + 0.1f * brow, 0.51f, 0.0f},  // brow
        {0.15f, 0.47f, 0.47f, 0.51f, 0.0f, true},
        {0.32f, 0.41f, 0.41f, 0.47f, -0.01f, true},
        {0.46f, 0.25f, 0.25f, 0.31f, -0.02f},
    };
    // Under hair or a hat the crown is hidden: the coarse head stops at the brow.
    const bool covered = b.headwear != Headwear::None;
    for (const Row& r : rows)
        if ((!r.fine || !f.coarse) && !(f.coarse && covered && r.t > 0.4f))
            l.rings.push_back(R(cy + r.t * 1.12f * hs, r.half * hs, r.front * hs, r.back * hs, Rigid(H), Slot::Skin, 0,
                            {0, cz + r.forward * hs}));
    l.domeStart = 0.01f * h;
    l.domeEnd = 0.1f * 1.12f * hs;
    AddLoft(m, l);
}

void Arm(const Frame& f, const Build& b, Bone upper, Bone lower, SkinnedMesh& m) {
    const float h = f.h, k = f.k, arm = f.arm;
    const dw::Vec3 shoulder = f.rest[Index(upper)];
    const float s = shoulder.y, elbow = f.rest[Index(lower)].y, wrist = elbow - 0.27f * arm;
    const Bone T = Bone::Torso, U = upper, F = lower;
    Loft l;
    l.segments = f.Sides(6, 5);
    const dw::Vec2 c(shoulder.x, shoulder.z);
    // Sleeves to the wrist, or bare forearms.
    const bool sleeves = b.top == Top::LongSleeves || b.top == Top::Jacket || b.top == Top::Armour;
    const Slot forearm = sleeves ? Slot::Shirt : Slot::Skin;
    const float cuff = sleeves ? 1.12f : 1.0f;
    // Downward, shoulder to fingertips.
    l.axis = {0, -1, 0};
    auto ring = [&](float y, float half, float front, float back, Bind bind, Slot slot, bool fine = false) {
        if (!fine || !f.coarse) l.rings.push_back(R(-y, half, front, back, bind, slot, 0, c));
    };
    ring(s + 0.045f * h, 0.058f * k * h, 0.058f * k * h, 0.058f * k * h, Blend(T, U, 0.6f), Slot::Shirt);
    ring(s - 0.01f * h, 0.074f * k * h, 0.07f * k * h, 0.07f * k * h, Blend(U, T, 0.8f), Slot::Shirt);  // deltoid
    ring(s - 0.15f * arm, 0.063f * k * h, 0.062f * k * h, 0.062f * k * h, Rigid(U), Slot::Shirt, true);
    ring(elbow + 0.05f * arm, 0.056f * k * h, 0.055f * k * h, 0.055f * k * h, Blend(U, F, 0.85f), Slot::Shirt, true);
    ring(elbow, 0.058f * k * h, 0.058f * k * h, 0.058f * k * h, Blend(U, F, 0.5f), Slot::Shirt);  // the cuff
    ring(elbow - 0.03f * arm, 0.047f * k * h, 0.047f * k * h, 0.047f * k * h, Blend(F, U, 0.85f), forearm, true);
    ring(elbow - 0.1f * arm, 0.053f * k * h, 0.053f * k * h, 0.05f * k * h, Rigid(F), forearm);
    ring(wrist, 0.033f * cuff * k * h, 0.036f * cuff * k * h, 0.032f * cuff * k * h, Rigid(F), forearm);
    // The hand hangs palm inward: thin across, broad front to back.
    ring(wrist - 0.035f * arm, 0.032f * k * h, 0.058f * k * h, 0.042f * k * h, Rigid(F), Slot::Skin, true);
    ring(wrist - 0.1f * arm, 0.028f * k * h, 0.05f * k * h, 0.034f * k * h, Rigid(F), Slot::Skin);
    l.domeStart = 0.01f * h;
    l.domeEnd = 0.035f * arm;
    AddLoft(m, l);
}

void Leg(const Frame& f, const Build& b, Bone thigh, Bone shin, SkinnedMesh& m) {
    const float h = f.h, k = f.k;
    const dw::Vec3 hip = f.rest[Index(thigh)];
    const float knee = f.rest[Index(shin)].y, ankle = knee - 0.4f * h * b.shins;
    const Bone P = Bone::Pelvis, U = thigh, S = shin;
    const dw::Vec2 c(hip.x, hip.z);
    Loft l;
    l.segments = f.Sides(6, 5);
    l.axis = {0, -1, 0};
    auto ring = [&](float y, float half, float front, float back, Bind bind, bool fine = false) {
        if (!fine || !f.coarse) l.rings.push_back(R(-y, half * k * h, front * k * h, back * k * h, bind, Slot::Pants, 0, c));
    };
    ring(hip.y + 0.06f * h, 0.084f, 0.084f, 0.088f, Blend(P, U, 0.6f), true);
    ring(hip.y - 0.03f * h, 0.09f, 0.086f, 0.092f, Blend(U, P, 0.85f));
    ring(hip.y - 0.2f * h, 0.077f, 0.074f, 0.076f, Rigid(U), true);
    ring(knee + 0.05f * h, 0.062f, 0.063f, 0.058f, Blend(U, S, 0.85f), true);
    ring(knee, 0.061f, 0.066f, 0.058f, Blend(U, S, 0.5f));
    if (b.shins >= 1) {
        ring(knee - 0.06f * h, 0.059f, 0.056f, 0.066f, Blend(S, U, 0.85f), true);  // the calf
        ring(knee - 0.16f * h, 0.058f, 0.052f, 0.07f, Rigid(S));
        ring(ankle + 0.03f * h, 0.043f, 0.043f, 0.043f, Rigid(S));
        l.domeEnd = 0.04f * h;
    } else {
        // Torn off below the knee: a ragged, bloody stump.
        ring(ankle, 0.05f, 0.05f, 0.055f, Rigid(S));
        l.rings.back().capSlot = Slot::Detail;
        l.domeEnd = 0.02f * h;
    }
    l.domeStart = 0.02f * h;
    AddLoft(m, l);
    if (b.shins < 1) return;

    // The shoe, heel to toe, square-ish with a rounded toe.
    Loft shoe;
    shoe.segments = f.Sides(5, 4);
    shoe.axis = {0, 0, 1};
    shoe.across = {1, 0, 0};
    shoe.depth = {0, 1, 0};
    auto rib = [&](float z, float half, float cy, float up, float down, float square, bool fine = false) {
        if (!fine || !f.coarse) shoe.rings.push_back(R(z * h + hip.z, half * k * h, up * h, down * h, Rigid(S), Slot::Shoes, square, {hip.x, cy * h}));
    };
    rib(-0.075f, 0.05f, 0.045f, 0.035f, 0.045f, 0.6f);
    rib(-0.03f, 0.064f, 0.05f, 0.05f, 0.05f, 0.6f, true);
    rib(0.07f, 0.07f, 0.04f, 0.04f, 0.04f, 0.55f, true);
    rib(0.15f, 0.064f, 0.033f, 0.028f, 0.033f, 0.45f);
    shoe.domeStart = 0.01f * h;
    shoe.domeEnd = 0.035f * h;
    AddLoft(m, shoe);
}


// Where the head sits and how big it is, as Head() sculpts it.
struct Skull {
    float cy, cz, hs;
};
Skull SkullOf(const Frame& f) {
    const dw::Vec3 joint = f.rest[Index(Bone::Head)];
    return {joint.y + 0.15f * f.h, joint.z + 0.01f * f.h, f.hs};
}

// Rings round the head, bottom to top: height over the head's middle, half width, reach forward
// and back, a shift forward (all of the head's size), squareness and colour.
struct HeadRow {
    float y, half, front, back, forward;
    Slot slot = Slot::Glow;
    float square = 0;
    bool fine = false;
};

void HeadShell(const Frame& f, std::initializer_list<HeadRow> rows, float dome, int coarseSides, SkinnedMesh& m) {
    const Skull s = SkullOf(f);
    Loft l;
    l.segments = f.Sides(8, coarseSides);
    for (const HeadRow& r : rows)
        if (!r.fine || !f.coarse)
            l.rings.push_back(R(s.cy + r.y * s.hs, r.half * s.hs, r.front * s.hs, r.back * s.hs, Rigid(Bone::Head), r.slot,
                                r.square, {0, s.cz + r.forward * s.hs}));
    l.domeStart = 0.02f * s.hs;
    l.domeEnd = dome * s.hs;
    AddLoft(m, l);
}

// Hair with body: full over the crown, down to the nape at the back, and a fringe swept to one
// side over the brow, lofted front to back so each ring is a slice across the head.
void Hair(const Frame& f, SkinnedMesh& m) {
    const Skull s = SkullOf(f);
    Loft l;
    l.segments = f.Sides(8, 5);
    l.axis = {0, 0, -1};
    l.across = {1, 0, 0};
    l.depth = {0, 1, 0};
    // Forward of the head's middle, half width, centre across and up, reach up and down.
    struct Slice {
        float z, half, x, y, up, down;
        bool fine = false;
    } slices[] = {
        {0.6f, 0.3f, 0.1f, 0.2f, 0.12f, 0.1f, true},  // the fringe's tip, swept aside
        {0.45f, 0.47f, 0.06f, 0.22f, 0.34f, 0.14f},   // the fringe over the brow
        {0.15f, 0.56f, 0.02f, 0.18f, 0.5f, 0.2f, true},
        {-0.2f, 0.57f, 0, 0.08f, 0.6f, 0.38f, true},  // the crown, full
        {-0.4f, 0.53f, 0, -0.02f, 0.58f, 0.48f},
        {-0.6f, 0.34f, 0, -0.12f, 0.36f, 0.38f, true},  // down to the nape
    };
    for (const Slice& c : slices)
        if (!c.fine || !f.coarse) {
            Ring r = R(-(s.cz + c.z * s.hs), c.half * s.hs, c.up * s.hs, c.down * s.hs, Rigid(Bone::Head), Slot::Glow, 0.2f,
                       {c.x * s.hs, s.cy + c.y * s.hs});
            l.rings.push_back(r);
        }
    l.domeStart = (f.coarse ? 0.18f : 0.08f) * s.hs;
    l.domeEnd = (f.coarse ? 0.2f : 0.06f) * s.hs;
    AddLoft(m, l);
}

// A flat tongue lofted forward from the head: a cap's peak, a helmet's visor.
void Peak(const Frame& f, float y, float from, float to, float half, float droop, Slot slot, SkinnedMesh& m) {
    const Skull s = SkullOf(f);
    Loft l;
    l.segments = 4;
    l.axis = {0, 0, 1};
    l.across = {1, 0, 0};
    l.depth = {0, 1, 0};
    l.rings.push_back(R(s.cz + from * s.hs, half * s.hs, 0.05f * s.hs, 0.05f * s.hs, Rigid(Bone::Head), slot, 0.9f,
                        {0, s.cy + y * s.hs}));
    l.rings.push_back(R(s.cz + to * s.hs, 0.8f * half * s.hs, 0.035f * s.hs, 0.035f * s.hs, Rigid(Bone::Head), slot, 0.9f,
                        {0, s.cy + (y - droop) * s.hs}));
    l.domeEnd = 0.05f * s.hs;
    AddLoft(m, l);
}

void Headgear(const Frame& f, Headwear wear, SkinnedMesh& m) {
    switch (wear) {
        case Headwear::None: return;
        case Headwear::Hair: Hair(f, m); return;
        case Headwear::Helmet:
            // A shell over the crown with a rolled rim, and a short visor over the eyes.
            HeadShell(f,
                      {{0.12f, 0.6f, 0.62f, 0.62f, 0, Slot::Detail},
                       {0.17f, 0.64f, 0.66f, 0.66f, 0, Slot::Detail, 0, true},
                       {0.22f, 0.6f, 0.62f, 0.62f, 0},
                       {0.42f, 0.56f, 0.58f, 0.6f, 0, Slot::Glow, 0, true},
                       {0.62f, 0.44f, 0.46f, 0.48f, 0},
                       {0.78f, 0.24f, 0.25f, 0.27f, 0, Slot::Glow, 0, true}},
                      0.1f, 6, m);
            Peak(f, 0.16f, 0.45f, 0.85f, 0.42f, 0.05f, Slot::Detail, m);
            return;
        case Headwear::Hood:
            // Up over the head, framing the face, falling to the shoulders behind.
            HeadShell(f,
                      {{-0.75f, 0.62f, 0.35f, 0.85f, -0.25f},
                       {-0.3f, 0.6f, 0.3f, 0.7f, -0.15f, Slot::Glow, 0, true},
                       {0.1f, 0.6f, 0.42f, 0.64f, -0.08f},
                       {0.45f, 0.54f, 0.62f, 0.6f, -0.02f},
                       {0.7f, 0.32f, 0.4f, 0.44f, -0.04f}},
                      0.08f, 5, m);
            return;
        case Headwear::Cap:
            // A round crown with a band, and a long peak to the front.
            HeadShell(f,
                      {{0.1f, 0.53f, 0.56f, 0.56f, 0, Slot::Detail},
                       {0.2f, 0.55f, 0.58f, 0.58f, 0},
                       {0.45f, 0.5f, 0.52f, 0.54f, 0, Slot::Glow, 0, true},
                       {0.64f, 0.32f, 0.34f, 0.36f, 0}},
                      0.08f, 6, m);
            Peak(f, 0.14f, 0.35f, 1.05f, 0.44f, 0.08f, Slot::Glow, m);
            return;
    }
}

// A backpack on the upper back with a flap over its top, and straps running up the chest and
// over the shoulders, flap and straps in the accent colour.
void Backpack(const Frame& f, const Build& b, SkinnedMesh& m) {
    const float h = f.h, w = f.w;
    const float vest = b.top == Top::Armour ? 0.035f : (b.top == Top::Vest ? 0.022f : 0.0f);
    const float back = -(0.122f + vest) * h;  // the torso's back at the shoulder blades
    Loft pack;
    pack.segments = 4;
    const Bind T = Rigid(Bone::Torso);
    const float half = 0.13f * w * h, deep = 0.055f * h;
    auto row = [&](float y, float scale, float reach, Slot slot, bool fine = false) {
        if (!fine || !f.coarse) pack.rings.push_back(R(y * h, scale * half, reach * deep, reach * deep, T, slot, 0.8f, {0, back - deep}));
    };
    // Its flap reaches down the back and its top stands over the shoulders, so the accent shows
    // from behind and peeks over them from the front.
    row(1.12f, 0.9f, 0.85f, Slot::Shoes);
    row(1.2f, 1.0f, 1.0f, Slot::Shoes, true);
    row(1.34f, 1.0f, 1.0f, Slot::Shoes, true);
    row(1.38f, 1.04f, 1.12f, Slot::Accent);  // the flap's edge
    row(1.6f, 0.9f, 0.95f, Slot::Accent);
    pack.domeStart = 0.01f * h;
    pack.domeEnd = 0.015f * h;
    AddLoft(m, pack);
    // Each strap up the chest to the top of the shoulder (its back half is hidden by the pack),
    // broad enough to read from the front at play zoom; the coarse cut makes them flat ridges of
    // three sides, and only the fine one buckles them across the chest.
    const float front = vest * h;
    const float strapHalf = f.Sides(26, 40) * 0.001f * h;
    for (float side : {-1.0f, 1.0f}) {
        Loft strap;
        strap.segments = f.Sides(4, 3);
        const float x = side * 0.12f * w * h;
        auto ring = [&](float y, float z, float deepHalf, bool fine = false) {
            if (!fine || !f.coarse) strap.rings.push_back(R(y * h, strapHalf, deepHalf * h, deepHalf * h, T, Slot::Accent, 0.8f, {x, z * h + front}));
        };
        ring(1.3f, 0.128f, 0.008f);
        ring(1.44f, 0.136f, 0.008f);
        ring(1.54f, 0.106f, 0.01f, true);
        ring(1.6f, 0.0f, 0.085f);  // over the shoulder to the back
        strap.domeEnd = 0.01f * h;
        AddLoft(m, strap);
    }
    if (f.coarse) return;
    Loft buckle;
    buckle.segments = 4;
    buckle.axis = {1, 0, 0};
    buckle.across = {0, 1, 0};
    for (float side : {-1.0f, 1.0f})
        buckle.rings.push_back(R(side * 0.12f * w * h, 0.014f * h, 0.007f * h, 0.007f * h, T, Slot::Accent, 0.8f,
                                 {1.38f * h, 0.137f * h + front}));
    AddLoft(m, buckle);
}

}  // namespace

void SculptBody(const Figure& figure, bool coarse, SkinnedMesh& m) {
    const Build& b = figure.build;
    Frame f;
    f.rest = RestJoints(figure);
    f.coarse = coarse;
    f.h = b.height, f.w = b.width, f.k = b.bulk, f.arm = b.arms * b.height, f.hs = 0.27f * b.head * b.height;
    Torso(f, b, m);
    Head(f, b, m);
    Arm(f, b, Bone::UpperArmL, Bone::ForearmL, m);
    Arm(f, b, Bone::UpperArmR, Bone::ForearmR, m);
    Leg(f, b, Bone::ThighL, Bone::ShinL, m);
    Leg(f, b, Bone::ThighR, Bone::ShinR, m);
    Headgear(f, b.headwear, m);
    if (b.pack) Backpack(f, b, m);
}
