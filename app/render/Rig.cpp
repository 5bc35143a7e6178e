#include "app/render/Rig.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/Renderer3DMesh.h"

namespace {

constexpr int kParents[kBoneCount] = {
    -1,  // Pelvis
    0,   // Torso
    1,   // Head
    1,   // UpperArmL
    3,   // ForearmL
    1,   // UpperArmR
    5,   // ForearmR
    0,   // ThighL
    7,   // ShinL
    0,   // ThighR
    9,   // ShinR
};

size_t Index(Bone b) { return static_cast<size_t>(b); }

// The turn of a joint: yaw, then the forward swing, then the tilt. A forward swing of a bone that
// hangs down (-y) moves its far end toward +z, so it is a negative turn about x.
glm::mat4 Turn(dw::Vec3 a) {
    glm::mat4 m(1);
    if (a.y != 0) m = glm::rotate(m, glm::radians(a.y), {0, 1, 0});
    if (a.x != 0) m = glm::rotate(m, glm::radians(-a.x), {1, 0, 0});
    if (a.z != 0) m = glm::rotate(m, glm::radians(-a.z), {0, 0, 1});
    return m;
}

glm::mat4 RootMatrix(const Pose& p) {
    glm::mat4 m = glm::translate(glm::mat4(1), p.root + dw::Vec3(0, p.pivot, 0));
    // The whole body leans forward for a positive pitch: its top moves toward +z.
    if (p.pitch != 0) m = glm::rotate(m, glm::radians(p.pitch), {1, 0, 0});
    if (p.roll != 0) m = glm::rotate(m, glm::radians(-p.roll), {0, 0, 1});
    return glm::translate(m, {0, -p.pivot, 0});
}

}  // namespace

void BoneMatrices(const Figure& f, const Pose& p, std::array<glm::mat4, kBoneCount>& world) {
    const glm::mat4 root = RootMatrix(p);
    for (int i = 0; i < kBoneCount; ++i) {
        const glm::mat4& parent = kParents[i] < 0 ? root : world[static_cast<size_t>(kParents[i])];
        world[static_cast<size_t>(i)] =
            glm::translate(parent, f.joints[static_cast<size_t>(i)]) * Turn(p.angles[static_cast<size_t>(i)]);
    }
}

int ParentOf(Bone b) { return kParents[Index(b)]; }

Pose BlendPoses(const Pose& a, const Pose& b, float t) {
    Pose r;
    for (int i = 0; i < kBoneCount; ++i)
        r.angles[static_cast<size_t>(i)] =
            a.angles[static_cast<size_t>(i)] + (b.angles[static_cast<size_t>(i)] - a.angles[static_cast<size_t>(i)]) * t;
    r.root = a.root + (b.root - a.root) * t;
    r.pitch = a.pitch + (b.pitch - a.pitch) * t;
    r.roll = a.roll + (b.roll - a.roll) * t;
    r.pivot = a.pivot + (b.pivot - a.pivot) * t;
    return r;
}

Figure HumanFigure(const Build& b) {
    Figure f;
    const float h = b.height, w = b.width, k = b.bulk, arm = b.arms * h;
    auto joint = [&](Bone bone, dw::Vec3 at) { f.joints[Index(bone)] = at; };
    joint(Bone::Pelvis, {0, 0.95f * h, 0});
    joint(Bone::Torso, {0, 0.08f * h, 0});
    joint(Bone::Head, {0, 0.62f * h, 0.02f * h});
    joint(Bone::UpperArmL, {-0.25f * w * h, 0.53f * h, 0});
    joint(Bone::UpperArmR, {0.25f * w * h, 0.53f * h, 0});
    joint(Bone::ForearmL, {0, -0.3f * arm, 0});
    joint(Bone::ForearmR, {0, -0.3f * arm, 0});
    joint(Bone::ThighL, {-0.11f * h * std::max(1.0f, w * 0.8f), -0.04f * h, 0});
    joint(Bone::ThighR, {0.11f * h * std::max(1.0f, w * 0.8f), -0.04f * h, 0});
    joint(Bone::ShinL, {0, -0.43f * h, 0});
    joint(Bone::ShinR, {0, -0.43f * h, 0});

    using S = dw::MeshShape;
    auto part = [&](Bone bone, S mesh, dw::Vec3 size, dw::Vec3 centre, Slot slot, dw::Vec3 tilt = dw::Vec3(0)) {
        f.parts.push_back({bone, mesh, size, centre, tilt, slot});
    };
    part(Bone::Pelvis, S::Box, {0.34f * w * h, 0.2f * h, 0.22f * h}, {0, 0, 0}, Slot::Pants);
    part(Bone::Torso, S::Box, {0.44f * w * h, 0.5f * h, 0.25f * h}, {0, 0.3f * h, 0}, Slot::Shirt);
    if (b.belly > 0)
        part(Bone::Torso, S::Sphere, {b.belly * w * h, b.belly * 0.9f * h, b.belly * h}, {0, 0.22f * h, 0.1f * h},
             Slot::Skin);
    const float head = 0.27f * b.head * h;
    part(Bone::Head, S::Box, {0.1f * h, 0.1f * h, 0.1f * h}, {0, 0.03f * h, 0}, Slot::Skin);  // neck
    part(Bone::Head, S::Sphere, {head, head * 1.12f, head * 1.05f}, {0, 0.15f * h, 0.01f * h}, Slot::Skin);
    for (Bone upper : {Bone::UpperArmL, Bone::UpperArmR}) {
        part(upper, S::Capsule, {0.13f * k * h, 0.34f * arm, 0.13f * k * h}, {0, -0.14f * arm, 0}, Slot::Shirt);
    }
    for (Bone lower : {Bone::ForearmL, Bone::ForearmR}) {
        part(lower, S::Capsule, {0.11f * k * h, 0.3f * arm, 0.11f * k * h}, {0, -0.13f * arm, 0}, Slot::Skin);
        part(lower, S::Sphere, {0.11f * k * h, 0.12f * k * h, 0.11f * k * h}, {0, -0.3f * arm, 0}, Slot::Skin);
    }
    for (Bone thigh : {Bone::ThighL, Bone::ThighR})
        part(thigh, S::Capsule, {0.17f * k * h, 0.46f * h, 0.17f * k * h}, {0, -0.2f * h, 0}, Slot::Pants);
    for (Bone shin : {Bone::ShinL, Bone::ShinR}) {
        part(shin, S::Capsule, {0.14f * k * h, 0.44f * h, 0.14f * k * h}, {0, -0.2f * h, 0}, Slot::Pants);
        part(shin, S::Box, {0.14f * k * h, 0.09f * h, 0.27f * h}, {0, -0.445f * h, 0.05f * h}, Slot::Shoes);
    }
    if (b.shins < 1)
        for (RigPart& p : f.parts)
            if (p.bone == Bone::ShinL || p.bone == Bone::ShinR) p.size *= b.shins, p.centre *= b.shins;
    for (auto& c : f.colors) c = {0.6f, 0.6f, 0.6f, 1};
    f.build = b;
    f.bodyParts = f.parts.size();
    return f;
}

void PoseFigure(const Figure& f, const Pose& p, std::vector<glm::mat4>& out) {
    std::array<glm::mat4, kBoneCount> world;
    BoneMatrices(f, p, world);
    for (const RigPart& part : f.parts) {
        glm::mat4 m = glm::translate(world[Index(part.bone)], part.centre);
        if (part.tilt != dw::Vec3(0)) m *= Turn(part.tilt);
        // Capsules keep round ends: their mesh is chosen by the height-to-width ratio.
        out.push_back(glm::scale(m, part.mesh == dw::MeshShape::Capsule ? CapsuleScale(part.size) : part.size));
    }
}

glm::mat4 BoneMatrix(const Figure& f, const Pose& p, Bone bone) {
    std::array<glm::mat4, kBoneCount> world;
    BoneMatrices(f, p, world);
    return world[Index(bone)];
}
