// The clips of the figures: one function of normalised time per kind of state. Upright bones
// (torso, head) lean forward with a negative x (see Pose).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "app/render/Rig.h"

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float Fraction(float t) { return t - std::floor(t); }

enum class Kind { Idle, Present, Walk, WalkBack, StrafeLeft, StrafeRight, Run, Shoot, Throw, Draw, Hit, Rise, Swipe, Spit, Death };

struct Parsed {
    Kind kind = Kind::Idle;
    int variant = 1;  // Death1..4, Hit1..2
};

Parsed Parse(std::string_view state) {
    std::string s(state);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
    Parsed p;
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s.back()))) p.variant = s.back() - '0';
    if (has("death") || has("die") || has("dead")) p.kind = Kind::Death;
    else if (has("present")) p.kind = Kind::Present;
    else if (has("rise")) p.kind = Kind::Rise;
    else if (has("swipe") || has("attack")) p.kind = Kind::Swipe;
    else if (has("spit")) p.kind = Kind::Spit;
    else if (has("hit")) p.kind = Kind::Hit;
    else if (has("throw")) p.kind = Kind::Throw;
    else if (has("shoot") || has("fire")) p.kind = Kind::Shoot;
    else if (has("draw")) p.kind = Kind::Draw;
    else if (has("back")) p.kind = Kind::WalkBack;
    else if (has("strafeleft") || has("left")) p.kind = Kind::StrafeLeft;
    else if (has("straferight") || has("right")) p.kind = Kind::StrafeRight;
    else if (has("run")) p.kind = Kind::Run;
    else if (has("walk") || has("move")) p.kind = Kind::Walk;
    return p;
}

// Legs through one stride cycle at angle a: the swing of the thighs, the knees bending on the
// way forward, and the bob of the hips.
void Stride(Pose& p, float a, float swing, float bend, float bob) {
    p[Bone::ThighL].x = swing * std::sin(a);
    p[Bone::ThighR].x = -swing * std::sin(a);
    p[Bone::ShinL].x = -bend * std::max(0.0f, std::sin(a + 1.6f)) - 4;
    p[Bone::ShinR].x = -bend * std::max(0.0f, std::sin(a + 1.6f + std::numbers::pi_v<float>)) - 4;
    p.root.y += bob * (std::abs(std::cos(a)) - 0.6f);
}

// Arms holding a weapon at the right hand's point, the left hand under it.
void Aim(Pose& p) {
    p[Bone::UpperArmR] = {58, -4, 0};
    p[Bone::ForearmR] = {28, 0, 0};
    p[Bone::UpperArmL] = {52, 38, 0};
    p[Bone::ForearmL] = {40, 0, 0};
}

void Fall(Pose& p, int variant, float t) {
    const float f = Smooth(0.05f, 0.65f, t);
    switch (variant) {
        case 2:  // forward onto the face
            p.pitch = 86 * f;
            p[Bone::UpperArmL].x = p[Bone::UpperArmR].x = 40 + 100 * f;
            p[Bone::Head].x = 30 * f;
            break;
        case 3: {  // to the knees, then over to the side
            const float k = Smooth(0.0f, 0.35f, t), down = Smooth(0.4f, 0.85f, t);
            p.root.y -= 0.45f * k;
            p[Bone::ThighL].x = p[Bone::ThighR].x = 10 * k;
            p[Bone::ShinL].x = p[Bone::ShinR].x = -95 * k;
            p.pivot = 0.05f;
            p.roll = -82 * down;
            p.root.y += 0.3f * down;
            p[Bone::UpperArmL].x = p[Bone::UpperArmR].x = 20 + 60 * down;
            p[Bone::Head].z = 20 * k;
            break;
        }
        case 4:  // twisting over to the side
            p.roll = 84 * f;
            p.root.y += 0.1f * f;
            p[Bone::Torso].y = 25 * f;
            p[Bone::UpperArmL].z = 70 * f;
            p[Bone::ThighR].x = 30 * f;
            break;
        default:  // backward
            p.pitch = -86 * f;
            p.root.y += 0.12f * f;
            p[Bone::UpperArmL].x = p[Bone::UpperArmR].x = 20 + 130 * f;
            p[Bone::UpperArmL].z = 20 * f;
            p[Bone::UpperArmR].z = -20 * f;
            p[Bone::ThighL].x = 15 * f;
            break;
    }
    if (variant != 3) p.root.y += 0.1f * f;
}

Pose Armed(const Parsed& s, float t, float phase) {
    Pose p;
    Aim(p);
    const float loop = Fraction(t + phase);
    const float a = kTau * loop;
    switch (s.kind) {
        case Kind::Walk:
        case Kind::Run:
            Stride(p, a, 30, 45, 0.05f);
            p[Bone::Torso].x = -6;
            break;
        case Kind::WalkBack:
            Stride(p, -a, 24, 35, 0.04f);
            p[Bone::Torso].x = 4;
            break;
        case Kind::StrafeLeft:
        case Kind::StrafeRight: {
            const float side = s.kind == Kind::StrafeLeft ? 1.0f : -1.0f;
            p[Bone::ThighL].z = side * 18 * std::sin(a);
            p[Bone::ThighR].z = side * 18 * std::sin(a);
            p[Bone::ShinL].x = p[Bone::ShinR].x = -12;
            p[Bone::ThighL].x = p[Bone::ThighR].x = 6;
            p.root.y += 0.03f * (std::abs(std::cos(a)) - 0.6f);
            p[Bone::Torso].z = side * -3;
            break;
        }
        case Kind::Shoot: {
            const float kick = 1 - Smooth(0, 0.6f, Fraction(t));
            p[Bone::Torso].x = 5 * kick;
            p[Bone::UpperArmR].x += 10 * kick;
            p[Bone::UpperArmL].x += 8 * kick;
            break;
        }
        case Kind::Throw: {
            const float u = std::min(t, 1.0f);
            const float back = Smooth(0, 0.35f, u), over = Smooth(0.35f, 0.6f, u), rest = Smooth(0.75f, 1, u);
            p[Bone::UpperArmL] = {52 - 120 * back + 230 * over - 110 * rest, 38 - 38 * back + 10 * rest, 20 * back};
            p[Bone::ForearmL].x = 40 + 50 * back - 60 * over + 10 * rest;
            p[Bone::Torso].y = 25 * back - 45 * over + 20 * rest;
            p[Bone::Torso].x = 8 * back - 14 * over + 6 * rest;
            break;
        }
        case Kind::Draw: {
            const float u = std::min(t, 1.0f);
            const float low = Smooth(0, 0.4f, u) - Smooth(0.5f, 1, u);
            p[Bone::UpperArmR].x -= 45 * low;
            p[Bone::UpperArmL].x -= 40 * low;
            p[Bone::Torso].x = -8 * low;
            break;
        }
        case Kind::Hit: {
            const float h = std::sin(std::numbers::pi_v<float> * std::min(t, 1.0f));
            p[Bone::Torso].x = 16 * h;
            p[Bone::Head].x = 20 * h;
            p.root.z -= 0.08f * h;
            break;
        }
        case Kind::Death: {
            const float f = Smooth(0, 0.4f, t);
            p[Bone::UpperArmR].x *= 1 - f;
            p[Bone::UpperArmL].x *= 1 - f;
            p[Bone::UpperArmL].y *= 1 - f;
            Fall(p, s.variant, t);
            break;
        }
        case Kind::Present:  // at ease, the weapon lowered
            p[Bone::UpperArmR] = {22, -4, -6};
            p[Bone::ForearmR] = {50, 0, 0};
            p[Bone::UpperArmL] = {28, 30, 4};
            p[Bone::ForearmL] = {55, 0, 0};
            p[Bone::Torso].x = 1.5f * std::sin(a);
            break;
        default:  // idle: breathing
            p[Bone::Torso].x = 1.5f * std::sin(a);
            p[Bone::UpperArmR].x += 1.5f * std::sin(a);
            p[Bone::UpperArmL].x += 1.5f * std::sin(a);
            break;
    }
    return p;
}

// The reaching arms of a zombie, swaying with `a`.
void Reach(Pose& p, float a, float amount) {
    p[Bone::UpperArmL] = {78 + amount * std::sin(a), 4, 10};
    p[Bone::UpperArmR] = {74 - amount * std::sin(a + 0.7f), -4, -10};
    p[Bone::ForearmL].x = 12;
    p[Bone::ForearmR].x = 20;
}

Pose Shambler(const Parsed& s, float t, float phase) {
    Pose p;
    const float loop = Fraction(t + phase);
    const float a = kTau * loop;
    p[Bone::Torso].x = -16;
    p[Bone::Head] = {-8, 0, 16};
    Reach(p, a, 6);
    switch (s.kind) {
        case Kind::Walk:
        case Kind::WalkBack:
        case Kind::StrafeLeft:
        case Kind::StrafeRight:
            Stride(p, a, 22, 30, 0.05f);
            p[Bone::ShinR].x = -6;  // the dragged leg
            p.roll = 5 * std::sin(a);
            p[Bone::Head].z = 16 + 6 * std::sin(a);
            break;
        case Kind::Run:
            Stride(p, a, 42, 70, 0.08f);
            p[Bone::Torso].x = -30;
            p[Bone::Head].x = 10;
            p[Bone::UpperArmL].x = 60 + 35 * std::sin(a + 3.1f);
            p[Bone::UpperArmR].x = 60 + 35 * std::sin(a);
            break;
        case Kind::Hit: {
            const float h = std::sin(std::numbers::pi_v<float> * std::min(t, 1.0f));
            const float side = s.variant == 2 ? -1.0f : 1.0f;
            p[Bone::Torso].x = -16 + 30 * h;
            p[Bone::Torso].y = side * 20 * h;
            p[Bone::Head].x = -8 + 35 * h;
            p.root.z -= 0.15f * h;
            break;
        }
        case Kind::Swipe: {
            const float u = std::min(t, 1.0f);
            const float up = Smooth(0, 0.4f, u), down = Smooth(0.4f, 0.55f, u), rest = Smooth(0.7f, 1, u);
            p[Bone::UpperArmR].x = 74 + 90 * up - 140 * down + 50 * rest;
            p[Bone::ForearmR].x = 20 + 40 * up - 50 * down;
            p[Bone::UpperArmL].x = 78 + 60 * up - 100 * down + 40 * rest;
            p[Bone::Torso].y = -20 * up + 45 * down - 25 * rest;
            p[Bone::Torso].x = -16 + 12 * up - 22 * down + 10 * rest;
            break;
        }
        case Kind::Spit: {
            const float u = std::min(t, 1.0f);
            const float back = Smooth(0, 0.45f, u), lunge = Smooth(0.45f, 0.55f, u), rest = Smooth(0.65f, 1, u);
            p[Bone::Torso].x = -16 + 30 * back - 55 * lunge + 25 * rest;
            p[Bone::Head].x = -8 + 25 * back - 45 * lunge + 20 * rest;
            p[Bone::UpperArmL].x = p[Bone::UpperArmR].x = 70 - 40 * back + 40 * rest;
            break;
        }
        case Kind::Rise: {
            const float up = Smooth(0, 0.85f, std::min(t, 1.0f));
            p.root.y = -1.85f * (1 - up);
            p.pitch = 25 * (1 - up);
            p[Bone::UpperArmL].x = 160 - 80 * up;
            p[Bone::UpperArmR].x = 150 - 75 * up;
            p[Bone::Head].x = 20 * (1 - up);
            break;
        }
        case Kind::Death:
            Fall(p, s.variant, t);
            break;
        default:  // idle: swaying on the spot
            p.roll = 4 * std::sin(a);
            p[Bone::Head].z = 16 + 8 * std::sin(a + 1);
            p[Bone::ThighL].x = 4;
            p[Bone::ShinL].x = -8;
            break;
    }
    return p;
}

Pose Crawler(const Parsed& s, float t, float phase) {
    Pose p;
    const float loop = Fraction(t + phase);
    const float a = kTau * loop;
    // Lying on the belly, the hips low and the legs dragging behind.
    p.pivot = 0.95f;
    p.root.y = -0.72f;
    p.pitch = 78;
    p[Bone::Head].x = 55;
    p[Bone::ThighL] = {-6, 0, 6};
    p[Bone::ThighR] = {-4, 0, -8};
    p[Bone::ShinL].x = -10;
    p[Bone::ShinR].x = -25;
    p[Bone::UpperArmL] = {150, 0, 22};
    p[Bone::UpperArmR] = {150, 0, -22};
    p[Bone::ForearmL].x = p[Bone::ForearmR].x = 30;
    float pull = 0;
    switch (s.kind) {
        case Kind::Walk:
        case Kind::Run:
        case Kind::WalkBack:
        case Kind::StrafeLeft:
        case Kind::StrafeRight:
            pull = s.kind == Kind::Run ? 40.0f : 30.0f;
            break;
        case Kind::Swipe: {
            const float u = std::min(t, 1.0f);
            const float up = Smooth(0, 0.4f, u) - Smooth(0.45f, 0.6f, u);
            p[Bone::UpperArmR].x = 150 + 30 * up;
            p[Bone::Head].x = 55 + 15 * up;
            p.pitch = 78 - 12 * up;
            break;
        }
        case Kind::Hit: {
            const float h = std::sin(std::numbers::pi_v<float> * std::min(t, 1.0f));
            p.pitch = 78 - 15 * h;
            p[Bone::Head].x = 75;
            break;
        }
        case Kind::Rise: {
            const float up = Smooth(0, 0.85f, std::min(t, 1.0f));
            p.root.y = -0.72f - 0.9f * (1 - up);
            break;
        }
        case Kind::Death: {
            const float f = Smooth(0, 0.6f, t);
            p.pitch = 78 + 10 * f;
            p.roll = 25 * f;
            p[Bone::Head].x = 55 - 50 * f;
            p[Bone::UpperArmL].z = 22 + 40 * f;
            break;
        }
        default:
            pull = 6;
            break;
    }
    if (pull > 0) {
        p[Bone::UpperArmL].x = 150 + pull * std::sin(a);
        p[Bone::UpperArmR].x = 150 - pull * std::sin(a);
        p[Bone::ForearmL].x = 30 + 25 * std::max(0.0f, std::cos(a));
        p[Bone::ForearmR].x = 30 + 25 * std::max(0.0f, -std::cos(a));
        p.roll = 5 * std::sin(a);
        p.root.y += 0.03f * std::abs(std::sin(a));
        p[Bone::ThighL].z = 6 + 5 * std::sin(a);
    }
    return p;
}

}  // namespace

Pose ClipPose(Gait gait, std::string_view state, float normalizedTime, float phase) {
    const Parsed s = Parse(state);
    const float t = std::max(0.0f, normalizedTime);
    switch (gait) {
        case Gait::Armed: return Armed(s, t, phase);
        case Gait::Crawler: return Crawler(s, t, phase);
        case Gait::Shambler: break;
    }
    return Shambler(s, t, phase);
}
