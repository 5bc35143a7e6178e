#include "app/render/FigureBatch.h"

#include <cstring>

void PackFigure(const Figure& figure, const Pose& pose, const glm::mat4& place, const FigureLook& look, FigureInstance& out) {
    std::array<glm::mat4, kBoneCount> skin;
    SkinMatrices(figure, pose, skin);
    for (size_t b = 0; b < skin.size(); ++b) {
        const glm::mat4 m = place * skin[b];
        for (int r = 0; r < 3; ++r)
            out.texels[static_cast<size_t>(kFigureBoneTexels) + b * 3 + static_cast<size_t>(r)] = {m[0][r], m[1][r], m[2][r], m[3][r]};
    }
    for (size_t s = 0; s < figure.colors.size(); ++s) {
        const dw::Color c = figure.colors[s];
        out.texels[static_cast<size_t>(kFigureColorTexels) + s] = {c.r, c.g, c.b, look.alpha};
    }
    out.texels[kFigureFlashTexel] = glm::vec4(look.flash, look.surface);
    const dw::Color g = figure.colors[static_cast<size_t>(Slot::Glow)];
    out.texels[kFigureGlowTexel] = glm::vec4(look.flash + glm::vec3(g.r, g.g, g.b) * look.glow, look.surface);
}

namespace {

// A figure named no shape: its shape is what its mesh is made from (its joints, parts and
// proportions), so equal figures still share a mesh and a new one each frame is no new mesh.
uint64_t ShapeOf(const Figure& f) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 0x100000001B3ull;
    };
    auto mix3 = [&](dw::Vec3 v) { mix(v.x), mix(v.y), mix(v.z); };
    for (const dw::Vec3& j : f.joints) mix3(j);
    for (const RigPart& p : f.parts) {
        mix(static_cast<float>(p.bone) + 16 * static_cast<float>(p.mesh) + 256 * static_cast<float>(p.slot));
        mix3(p.size), mix3(p.centre), mix3(p.tilt);
    }
    const Build& b = f.build;
    for (float v : {b.height, b.width, b.bulk, b.arms, b.belly, b.head, b.shins, b.brow, b.hump, static_cast<float>(b.top),
                    static_cast<float>(b.headwear), b.pack ? 1.0f : 0.0f}) mix(v);
    mix(static_cast<float>(f.bodyParts));
    return h | (3ull << 62);  // apart from the named shapes
}

}  // namespace

int FigureShapes::Key(const Figure& figure) {
    const uint64_t shape = figure.shape ? figure.shape : ShapeOf(figure);
    auto [it, fresh] = keys_.try_emplace(shape, static_cast<int>(figures_.size()));
    if (fresh) figures_.push_back(figure);
    return it->second;
}

SkinnedMesh FigureShapes::Build(int key, FigureDetail detail) const {
    if (key < 0 || static_cast<size_t>(key) >= figures_.size()) return {};
    return SculptFigure(figures_[static_cast<size_t>(key)], detail);
}
