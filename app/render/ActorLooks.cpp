#include "app/render/ActorLooks.h"

#include <algorithm>

namespace {

using S = dw::MeshShape;

void Add(Figure& f, Bone bone, S mesh, dw::Vec3 size, dw::Vec3 centre, Slot slot, dw::Vec3 tilt = dw::Vec3(0)) {
    f.parts.push_back({bone, mesh, size, centre, tilt, slot});
}

float Hash(uint32_t seed, uint32_t salt) {
    uint32_t h = seed * 0x9E3779B1u + salt * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

dw::Color Vary(dw::Color c, float amount, uint32_t seed, uint32_t salt) {
    const float k = 1 + amount * (2 * Hash(seed, salt) - 1);
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), 1};
}

// The height of the head's centre above its joint and the head's size, as HumanFigure built them.
float HeadSize(const Figure& f) {
    for (const RigPart& p : f.parts)
        if (p.bone == Bone::Head && p.mesh == S::Sphere) return p.size.x;
    return 0.27f;
}

void Eyes(Figure& f, float head, Slot slot) {
    for (float side : {-1.0f, 1.0f})
        Add(f, Bone::Head, S::Box, {head * 0.16f, head * 0.1f, head * 0.08f},
            {side * head * 0.2f, 0.17f, head * 0.5f}, slot);
}

// Cloth as a character wears it: the palette's lightest colours toned down to a light grey of
// their hue, so that light clothes keep their shading under the lamps and the rim light instead of
// washing out to white at play zoom.
dw::Color Cloth(dw::Color c) {
    const float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const float k = luma > kClothLuma ? kClothLuma / luma : 1.0f;
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

Gait ZombieGait(ZombieType type) { return type == ZombieType::Crawling ? Gait::Crawler : Gait::Shambler; }

Figure ZombieFigure(ZombieType type, uint32_t seed) {
    Build b;
    // The common dead: grey, waxy skin and dull eyes, so that the kinds that glow stand out.
    dw::Color skin{0.52f, 0.54f, 0.46f, 1}, glow{0.85f, 0.8f, 0.55f, 1};
    static const dw::Color kShirts[] = {{0.25f, 0.3f, 0.42f, 1}, {0.42f, 0.3f, 0.2f, 1}, {0.45f, 0.16f, 0.14f, 1},
                                        {0.5f, 0.48f, 0.42f, 1}, {0.2f, 0.32f, 0.24f, 1}};
    dw::Color shirt = kShirts[static_cast<size_t>(Hash(seed, 1) * 5) % 5];
    dw::Color pants{0.2f, 0.2f, 0.24f, 1};
    float glowing = 0.2f;
    switch (type) {
        case ZombieType::Hulk:
            // Heaped muscle over the shoulders and a heavy brow.
            b = {1.0f, 1.4f, 1.7f, 1.1f, 0, 0.8f};
            b.hump = 1, b.brow = 1;
            skin = {0.46f, 0.38f, 0.46f, 1};
            shirt = skin;  // bare-chested
            pants = {0.22f, 0.18f, 0.16f, 1};
            glow = {1, 0.3f, 0.2f, 1};
            break;
        case ZombieType::Tank:
            b = {0.85f, 1.25f, 1.25f, 1, 0.8f, 0.85f};
            skin = {0.68f, 0.64f, 0.3f, 1};
            shirt = {0.36f, 0.34f, 0.2f, 1};
            glow = {1, 0.55f, 0.1f, 1};
            glowing = 0.7f;
            break;
        case ZombieType::Infected:
            // Lean, sickly green and seeping light from its sores.
            b = {0.92f, 0.82f, 0.78f, 1.05f, 0, 1};
            skin = {0.36f, 0.72f, 0.16f, 1};
            shirt = {0.12f, 0.16f, 0.1f, 1};
            glow = {0.55f, 1, 0.2f, 1};
            glowing = 0.9f;
            break;
        case ZombieType::Crawling:
            // Torn-off lower legs: only stumps below the knees.
            b = {0.9f, 0.9f, 0.85f, 1.1f, 0, 1, 0.55f};
            skin = {0.6f, 0.58f, 0.52f, 1};
            pants = {0.3f, 0.25f, 0.22f, 1};
            break;
        default: break;
    }
    // A few shapes a kind: one a little broader, one a little leaner, the common dead with a
    // paunch. The colours vary with the whole seed.
    const uint32_t variant = seed % kZombieShapes;
    if (variant == 1) b.width *= 1.07f, b.head *= 0.95f;
    if (variant == 2) b.width *= 0.94f, b.bulk *= 0.92f, b.head *= 1.05f;
    if (variant == 1 && type == ZombieType::Normal) b.belly = 0.42f;
    if (variant == 2 && type != ZombieType::Hulk) b.top = Top::Torn;
    Figure f = HumanFigure(b);
    f.shape = (1ull << 40) | static_cast<uint64_t>(type) << 8 | variant;
    const float head = HeadSize(f);
    Eyes(f, head, Slot::Glow);
    // A jaw hanging open.
    Add(f, Bone::Head, S::Box, {head * 0.5f, head * 0.2f, head * 0.3f}, {0, 0.06f * b.height, head * 0.35f},
        Slot::Detail, {20, 0, 0});
    switch (type) {
        case ZombieType::Tank:
            // Glowing boils on the belly and the back: they pulse, and burn bright before it bursts.
            for (int i = 0; i < 5; ++i) {
                const float x = (Hash(variant, 10 + static_cast<uint32_t>(i)) - 0.5f) * 0.5f;
                const float y = 0.12f + 0.25f * Hash(variant, 20 + static_cast<uint32_t>(i));
                const float z = i < 3 ? 0.46f : -0.2f;
                Add(f, Bone::Torso, S::Sphere, {0.13f, 0.13f, 0.1f}, {x, y * b.height, z * b.height}, Slot::Glow);
            }
            break;
        case ZombieType::Infected:
            // Green sores on the shoulders and the back of the head.
            Add(f, Bone::UpperArmL, S::Sphere, {0.19f, 0.19f, 0.19f}, {-0.04f, -0.05f, 0.02f}, Slot::Glow);
            Add(f, Bone::UpperArmR, S::Sphere, {0.15f, 0.15f, 0.15f}, {0.04f, -0.12f, 0.03f}, Slot::Glow);
            Add(f, Bone::Torso, S::Sphere, {0.22f, 0.22f, 0.16f}, {0.1f, 0.42f, -0.12f}, Slot::Glow);
            Add(f, Bone::Torso, S::Sphere, {0.16f, 0.16f, 0.1f}, {-0.1f, 0.3f, 0.14f}, Slot::Glow);
            Add(f, Bone::Head, S::Sphere, {0.14f, 0.14f, 0.14f}, {-0.08f, 0.22f, -0.08f}, Slot::Glow);
            break;
        default:
            // A torn sleeve: one forearm shows bone-pale skin.
            Add(f, Bone::Torso, S::Box, {0.3f * b.width, 0.12f, 0.02f}, {0.03f, 0.18f, 0.13f}, Slot::Detail);
            break;
    }
    f.colors[static_cast<size_t>(Slot::Skin)] = Vary(skin, 0.12f, seed, 2);
    f.colors[static_cast<size_t>(Slot::Shirt)] = Vary(shirt, 0.2f, seed, 3);
    f.colors[static_cast<size_t>(Slot::Pants)] = Vary(pants, 0.2f, seed, 4);
    f.colors[static_cast<size_t>(Slot::Shoes)] = {0.12f, 0.1f, 0.09f, 1};
    f.colors[static_cast<size_t>(Slot::Gear)] = shirt;
    f.colors[static_cast<size_t>(Slot::Glow)] = glow;
    f.colors[static_cast<size_t>(Slot::Detail)] = {0.3f, 0.08f, 0.07f, 1};
    f.glow = glowing;
    return f;
}

Figure CharacterFigure(int head, dw::Color headColor, int body, dw::Color bodyColor, dw::Color legs) {
    headColor = Cloth(headColor), bodyColor = Cloth(bodyColor), legs = Cloth(legs);
    head = ((head % kHeadVariants) + kHeadVariants) % kHeadVariants;
    body = ((body % kBodyVariants) + kBodyVariants) % kBodyVariants;
    // Sturdier than the dead, arms and legs a little bold, so the character's outline holds at
    // play zoom from the front as well as from behind.
    Build b;
    b.bulk = 1.14f;
    if (body == 3) b.width = 1.1f;
    if (body == 1) b.width = 0.95f;
    constexpr Top kTops[kBodyVariants] = {Top::LongSleeves, Top::Jacket, Top::Vest, Top::Armour};
    b.top = kTops[body];
    Figure f = HumanFigure(b);
    f.shape = (2ull << 40) | static_cast<uint64_t>(head * kBodyVariants + body);
    // Hair, helmet, hood and cap are sculpted over the head, the pack on the back.
    constexpr Headwear kHeadwear[kHeadVariants] = {Headwear::Hair, Headwear::Helmet, Headwear::Hood, Headwear::Cap};
    f.build.headwear = kHeadwear[head];
    f.build.pack = true;
    const float hs = HeadSize(f);
    Eyes(f, hs, Slot::Detail);
    switch (body) {
        case 1:  // jacket (sculpted, zipped down the front) with a collar
            Add(f, Bone::Torso, S::Box, {0.32f, 0.08f, 0.28f}, {0, 0.56f, 0}, Slot::Shirt);
            break;
        case 2:  // vest over a dark shirt (sculpted)
            break;
        case 3:  // armour: plates (sculpted) and shoulder pads
            Add(f, Bone::UpperArmL, S::Sphere, {0.2f, 0.14f, 0.2f}, {0, 0, 0}, Slot::Gear);
            Add(f, Bone::UpperArmR, S::Sphere, {0.2f, 0.14f, 0.2f}, {0, 0, 0}, Slot::Gear);
            break;
        default:  // hoodie: the hood lies on the back
            Add(f, Bone::Torso, S::Sphere, {0.3f, 0.16f, 0.16f}, {0, 0.54f, -0.12f}, Slot::Shirt);
            break;
    }
    // A belt under the shirt's hem.
    Add(f, Bone::Pelvis, S::Box, {0.36f, 0.05f, 0.24f}, {0, 0.07f, 0}, Slot::Shoes);
    const bool vest = body == 2;
    f.colors[static_cast<size_t>(Slot::Skin)] = {0.86f, 0.66f, 0.52f, 1};
    f.colors[static_cast<size_t>(Slot::Shirt)] = vest ? dw::Color{0.2f, 0.2f, 0.22f, 1} : bodyColor;
    f.colors[static_cast<size_t>(Slot::Pants)] = legs;
    f.colors[static_cast<size_t>(Slot::Shoes)] = {0.16f, 0.14f, 0.12f, 1};
    f.colors[static_cast<size_t>(Slot::Gear)] = body == 2 || body == 3 ? bodyColor : headColor;
    f.colors[static_cast<size_t>(Slot::Detail)] = {0.1f, 0.1f, 0.12f, 1};
    // The head gear wears the head colour, whatever the body; the pack's flap and straps a
    // safety orange that stands out against any clothes and any arena.
    f.colors[static_cast<size_t>(Slot::Glow)] = headColor;
    f.colors[static_cast<size_t>(Slot::Accent)] = {1.0f, 0.5f, 0.08f, 1};
    f.glow = 0;
    return f;
}
