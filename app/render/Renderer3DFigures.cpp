#include "app/render/Renderer3DFigures.h"

#include <algorithm>
#include <cstddef>

#include "app/render/GlProgram.h"

namespace {

constexpr int kTextureWidth = kFiguresPerRow * kFigureTexels;

}  // namespace

const FigurePass::Mesh& FigurePass::MeshFor(int key, FigureDetail detail, const FigureShapes& shapes) {
    std::vector<Mesh>& meshes = meshes_[static_cast<int>(detail)];
    if (static_cast<size_t>(key) >= meshes.size()) meshes.resize(static_cast<size_t>(key) + 1);
    Mesh& g = meshes[static_cast<size_t>(key)];
    if (g.vao) return g;
    const SkinnedMesh m = shapes.Build(key, detail);
    struct Packed {
        glm::vec3 position, normal;
        glm::vec4 skin;  // first bone, second bone, the first's weight, slot
    };
    std::vector<Packed> packed;
    packed.reserve(m.vertices.size());
    for (const SkinVertex& v : m.vertices)
        packed.push_back({v.position, v.normal,
                          {static_cast<float>(v.bones[0]), static_cast<float>(v.bones[1]), v.weight, static_cast<float>(v.slot)}});
    dw::gl::StaticMesh(packed.data(), packed.size() * sizeof(Packed), m.indices.data(), m.indices.size(), g.vao, g.vbo, g.ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Packed), reinterpret_cast<void*>(offsetof(Packed, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Packed), reinterpret_cast<void*>(offsetof(Packed, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Packed), reinterpret_cast<void*>(offsetof(Packed, skin)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    return g;
}

void FigurePass::Init() {
    glGenTextures(1, &texture_);
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    maxRows_ = std::max(1, static_cast<int>(most));
}

void FigurePass::Upload(const FrameLists& lists, const FigureShapes& shapes, int unit) {
    batchMeshes_.clear();
    batchShadows_.clear();
    batchFirst_.clear();
    texels_.clear();
    // As many figures as the tallest texture holds; a crowd past that (about fifty thousand)
    // loses its last ones.
    const size_t room = static_cast<size_t>(maxRows_) * kFiguresPerRow;
    size_t figures = 0;
    for (const FigureBatch& b : lists.figures) {
        batchMeshes_.push_back(MeshFor(b.mesh, lists.quality == 0 ? FigureDetail::Coarse : FigureDetail::Fine, shapes));
        batchShadows_.push_back(MeshFor(b.mesh, FigureDetail::Coarse, shapes));
        batchFirst_.push_back(static_cast<int>(figures));
        for (const FigureInstance& f : b.instances) {
            if (figures >= room) break;
            texels_.insert(texels_.end(), f.texels.begin(), f.texels.end());
            ++figures;
        }
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (figures > 0) {
        const int rows = static_cast<int>((figures + kFiguresPerRow - 1) / kFiguresPerRow);
        texels_.resize(static_cast<size_t>(rows) * kTextureWidth);
        if (rows > rows_) {
            // Grown by half again each time, so a swelling crowd reallocates it a few times only.
            rows_ = std::min(maxRows_, std::max(rows, rows_ + rows_ / 2));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kTextureWidth, rows_, 0, GL_RGBA, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTextureWidth, rows, GL_RGBA, GL_FLOAT, texels_.data());
    }
    glActiveTexture(GL_TEXTURE0);
}

int FigurePass::Draw(const FrameLists& lists, bool blended, GLint base, bool shadows) {
    int calls = 0;
    const int total = static_cast<int>(texels_.size() / kFigureTexels);
    for (size_t i = 0; i < lists.figures.size() && i < batchFirst_.size(); ++i) {
        const FigureBatch& b = lists.figures[i];
        const int count = std::min(static_cast<int>(b.instances.size()), total - batchFirst_[i]);
        if (b.blended != blended || count <= 0) continue;
        glUniform1i(base, batchFirst_[i]);
        const Mesh& mesh = (shadows ? batchShadows_ : batchMeshes_)[i];
        glBindVertexArray(mesh.vao);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, count);
        ++calls;
    }
    return calls;
}
