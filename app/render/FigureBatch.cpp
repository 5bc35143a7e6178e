#include "app/render/FigureBatch.h"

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

int FigureShapes::Key(const Figure& figure) {
    // A figure of no shared shape is a shape of its own.
    const uint64_t shape = figure.shape ? figure.shape : (3ull << 40) + figures_.size();
    auto [it, fresh] = keys_.try_emplace(shape, static_cast<int>(figures_.size()));
    if (fresh) figures_.push_back(figure);
    return it->second;
}

SkinnedMesh FigureShapes::Build(int key, FigureDetail detail) const {
    if (key < 0 || static_cast<size_t>(key) >= figures_.size()) return {};
    return SculptFigure(figures_[static_cast<size_t>(key)], detail);
}
