#pragma once
// The 3D renderer's skinned figures: each shape's mesh uploaded once, every posed figure's texels
// in one float texture a frame, and a draw per shape however many figures wear it. Needs a
// current GL context.
#include <vector>

#include <glm/vec4.hpp>

#include "app/host/Gl.h"
#include "app/render/SceneLook.h"

class FigurePass {
public:
    // Makes the texture and reads how tall it may grow (once: the browser waits on each query).
    void Init();
    // The frame's figures into the texture, bound to texture unit `unit` (left active: unit 0),
    // with meshes cut coarse at the lowest quality.
    void Upload(const FrameLists& lists, const FigureShapes& shapes, int unit);
    // Draws the batches that are blended (or the opaque ones) with the program in use, whose
    // uFigureBase is at `base`; `shadows`: the coarse meshes, which cast the same shadows at the
    // camera's distance. Returns the draw calls made.
    int Draw(const FrameLists& lists, bool blended, GLint base, bool shadows = false);

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    const Mesh& MeshFor(int key, FigureDetail detail, const FigureShapes& shapes);

    std::vector<Mesh> meshes_[2];  // by detail, then shape key; vao 0 until first needed
    std::vector<Mesh> batchMeshes_, batchShadows_;
    std::vector<int> batchFirst_;  // each batch's first figure in the texture
    std::vector<glm::vec4> texels_;
    GLuint texture_ = 0;
    int rows_ = 0, maxRows_ = 0;
};
