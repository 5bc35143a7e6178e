#include "app/render/FigureShaders.h"

#include <string>

#include "app/render/FigureBatch.h"

const char* const kSkinDefine = "#define SKIN 1\n";

const char* const kSkinGLSL = R"(layout(location = 2) in vec4 aSkin;  // first bone, second bone, the first's weight, slot
uniform highp sampler2D uFigures;  // each figure's texels, FIGURES_PER_ROW figures a row
uniform int uFigureBase;           // the batch's first figure
vec4 FigureTexel(ivec2 at, int i) { return texelFetch(uFigures, ivec2(at.x + i, at.y), 0); }
void Skin(out mat4 model, out vec4 color, out vec4 tint, out vec4 extra) {
    int figure = uFigureBase + gl_InstanceID;
    ivec2 at = ivec2((figure % FIGURES_PER_ROW) * FIGURE_TEXELS, figure / FIGURES_PER_ROW);
    int a = int(aSkin.x + 0.5) * 3;
    int b = int(aSkin.y + 0.5) * 3;
    float w = aSkin.z;
    vec4 r0 = FigureTexel(at, a);
    vec4 r1 = FigureTexel(at, a + 1);
    vec4 r2 = FigureTexel(at, a + 2);
    // Most of a figure follows one bone alone, and its vertices lie together: only the flesh
    // round the joints reads the second.
    if (w < 1.0) {
        r0 = r0 * w + FigureTexel(at, b) * (1.0 - w);
        r1 = r1 * w + FigureTexel(at, b + 1) * (1.0 - w);
        r2 = r2 * w + FigureTexel(at, b + 2) * (1.0 - w);
    }
    model = mat4(r0.x, r1.x, r2.x, 0.0, r0.y, r1.y, r2.y, 0.0, r0.z, r1.z, r2.z, 0.0, r0.w, r1.w, r2.w, 1.0);
    int slot = int(aSkin.w + 0.5);
    color = vec4(1.0);
    tint = FigureTexel(at, COLOR_TEXELS + slot);
    extra = FigureTexel(at, slot == GLOW_SLOT ? GLOW_TEXEL : FLASH_TEXEL);
}
)";

std::string SkinnedVertexShader(const char* vs) {
    std::string s;
    auto define = [&](const char* name, int value) { s += std::string("#define ") + name + " " + std::to_string(value) + "\n"; };
    define("FIGURES_PER_ROW", kFiguresPerRow);
    define("FIGURE_TEXELS", kFigureTexels);
    define("COLOR_TEXELS", kFigureColorTexels);
    define("FLASH_TEXEL", kFigureFlashTexel);
    define("GLOW_TEXEL", kFigureGlowTexel);
    define("GLOW_SLOT", static_cast<int>(Slot::Glow));
    return s + kSkinGLSL + vs;
}
