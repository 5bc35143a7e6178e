// The 3D renderer's shaders of surfaces: the patterns the meshes and the ground wear, and the
// ground's layer as it is laid for a match.
#include "app/render/Renderer3DShaders.h"

const char* const kPatternGLSL = R"(float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
// How strongly the player's own figure takes its rim of ring light: a small figure seen from
// above is nearly all rim, so less than the others', and light cloth, bright enough in the dark
// without it, less again: it would wash out to the ring's colour.
float HeroRim(vec3 base) { return clamp(0.9 - dot(base, vec3(0.3, 0.59, 0.11)), 0.3, 0.8); }
// Patterns made from the world position `uv` across a face, `n` its normal: asphalt, dirt,
// concrete slabs, planks, ribbed metal, canvas. Without detail only the cheap grain.
vec3 Pattern(int s, vec3 base, vec2 uv, vec3 n, bool detail) {
    float grain = Hash(floor(uv * 22.0));
    if (!detail) return base * (0.9 + 0.16 * grain);
    if (s == 1) {
        float patchy = Noise(uv * 0.18);
        float crack = smoothstep(0.47, 0.5, abs(Noise(uv * 0.6) - 0.5)) * step(0.6, Noise(uv * 0.07 + 3.0));
        return base * (0.8 + 0.24 * grain) * (0.82 + 0.32 * patchy) * (1.0 - 0.5 * crack);
    }
    if (s == 2) {
        float big = Noise(uv * 0.22);
        float mid = Noise(uv * 1.4);
        vec3 c = mix(base * 0.85, base * 1.1, big);
        c = mix(c, c * vec3(0.8, 0.95, 0.7), smoothstep(0.6, 0.85, Noise(uv * 0.5 + 7.0)) * 0.6);
        return c * (0.84 + 0.22 * mid) * (0.9 + 0.14 * grain);
    }
    if (s == 3) {
        vec2 g = abs(fract(uv / 3.0) - 0.5);
        float joint = smoothstep(0.482, 0.495, max(g.x, g.y));
        float stain = Noise(uv * 0.35);
        return base * (0.86 + 0.1 * grain + 0.14 * stain) * (1.0 - 0.35 * joint);
    }
    if (s == 4) {
        float along = abs(n.y) > 0.6 ? uv.y : uv.y;
        float plank = floor(along * 3.5);
        float tone = Hash(vec2(plank, 3.0));
        float fibre = Noise(vec2(uv.x * 1.5, along * 30.0));
        float gap = smoothstep(0.42, 0.5, abs(fract(along * 3.5) - 0.5));
        return base * (0.78 + 0.3 * tone) * (0.88 + 0.18 * fibre) * (1.0 - 0.45 * gap);
    }
    if (s == 5) {
        float rib = 0.5 + 0.5 * sin((uv.x + uv.y) * 10.0);
        return base * (0.78 + 0.26 * rib) * (0.92 + 0.1 * grain);
    }
    if (s == 6) return base * (0.9 + 0.1 * Hash(floor(uv * 40.0)));
    return base;
}
)";

// The ground's layer laid anew: its pattern over the whole square, opaque, for the marks to be
// stamped over, worn round what stands on it; its alpha the pools of light baked in. Drawn with
// kPostVS over the layer; kPatternGLSL goes before it.
const char* const kBakeFS = R"(in vec2 vUv;
uniform vec4 uMarksRect;
uniform vec3 uColor;
uniform int uSurface;
uniform vec4 uBounds;  // the ground's top: its centre (x, z) and half its extents
uniform int uFeatureCount;
uniform vec4 uFeatureAt[32];    // a footprint's centre (x, z) and half its extents
uniform vec4 uFeatureTurn[32];  // the cosine and sine of its turn, its kind
out vec4 fragColor;
// How far `p` lies outside footprint i (negative inside).
float Outside(vec2 p, int i) {
    vec2 d = p - uFeatureAt[i].xy;
    vec2 t = uFeatureTurn[i].xy;
    vec2 q = vec2(t.x * d.x + t.y * d.y, t.x * d.y - t.y * d.x);
    vec2 e = abs(q) - uFeatureAt[i].zw;
    return length(max(e, 0.0)) + min(max(e.x, e.y), 0.0);
}
float ToSegment(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 0.001), 0.0, 1.0);
    return length(p - a - ab * t);
}
void main() {
    vec2 xz = uMarksRect.xy + vUv / uMarksRect.zw;
    vec3 c = Pattern(uSurface, uColor, xz, vec3(0.0, 1.0, 0.0), true);
    bool dirt = uSurface == 2;
    float grain = Hash(floor(xz * 22.0));
    float wobble = (Noise(xz * 0.45 + 2.0) - 0.5) * 0.9;
    // Toward the walls the ground darkens, and bare earth gives way to grass.
    vec2 room = uBounds.zw - abs(xz - uBounds.xy);
    float edge = 1.0 - smoothstep(0.0, 8.0, min(room.x, room.y) + wobble * 2.0);
    float wild = 0.0;
    if (dirt) wild = max(smoothstep(0.5, 0.72, Noise(xz * 0.11 + 5.0) * 0.75 + Noise(xz * 0.55) * 0.25), edge * 0.85);
    int hearth = -1;
    for (int i = 0; i < 32; ++i) {
        if (i >= uFeatureCount) break;
        if (int(uFeatureTurn[i].z + 0.5) == 1 && hearth < 0) hearth = i;
    }
    float worn = 0.0, ash = 0.0, shade = 0.0, pool = 0.0;
    for (int i = 0; i < 32; ++i) {
        if (i >= uFeatureCount) break;
        int kind = int(uFeatureTurn[i].z + 0.5);
        float away = Outside(xz, i);
        if (kind == 1) {
            float r = length(xz - uFeatureAt[i].xy);
            worn = max(worn, 1.0 - smoothstep(3.6, 5.4, r + wobble));
            ash = max(ash, 1.0 - smoothstep(0.15, 1.3, away + wobble * 0.4));
            float fall = clamp(1.0 - r / 9.5, 0.0, 1.0);
            pool = max(pool, fall * fall);
            continue;
        }
        if (kind == 2 && hearth >= 0) {
            // A footpath that wanders a little on its way to the fire.
            vec2 bend = (vec2(Noise(xz * 0.12 + 1.0), Noise(xz * 0.12 + 8.0)) - 0.5) * 3.2;
            float d = ToSegment(xz + bend, uFeatureAt[i].xy, uFeatureAt[hearth].xy);
            worn = max(worn, (1.0 - smoothstep(0.2, 0.65, d + wobble * 0.3)) * 0.7);
        }
        shade = max(shade, 1.0 - smoothstep(-0.1, kind == 2 ? 1.6 : 0.9, away));
    }
    if (dirt) {
        // Grass in tufts, dark and olive, where nobody walks.
        vec3 grass = vec3(0.2, 0.25, 0.1) * (0.7 + 0.45 * Noise(xz * 2.6)) * (0.85 + 0.3 * grain);
        c = mix(c, grass, wild * (1.0 - worn) * 0.9);
        // Trodden earth: paler, smoother, a little grey.
        vec3 trodden = mix(uColor, vec3(dot(uColor, vec3(0.33))), 0.25) * 1.22 * (0.92 + 0.12 * grain);
        c = mix(c, trodden, worn * 0.8);
        c = mix(c, vec3(0.06, 0.05, 0.045) * (0.8 + 0.5 * grain), ash * 0.85);
    }
    c *= 1.0 - (dirt ? 0.4 : 0.18) * edge;
    c *= 1.0 - (dirt ? 0.42 : 0.3) * shade;
    fragColor = vec4(c, pool);
})";
