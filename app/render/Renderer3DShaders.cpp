#include "app/render/Renderer3DShaders.h"

const char* const kLowDefine = "#define LOW 1\n";
const char* const kGroundDefine = "#define GROUND 1\n";
const char* const kCutDefine = "#define CUT 1\n";
const char* const kSoftDefine = "#define SOFT 1\n";

const char* const kMeshVS = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
#ifndef SKIN
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iExtra;
#endif
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
#ifndef LOW
out vec4 vLight;
#endif
out vec4 vColor;
out vec4 vExtra;
#ifdef LOW
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
out vec3 vLit;
#endif
void main() {
#ifdef SKIN
    // A figure: its two bones blended for this vertex; colours and the rest from its texels.
    mat4 model;
    vec4 aColor, iColor, iExtra;
    Skin(model, aColor, iColor, iExtra);
#else
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#endif
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    mat3 m = mat3(model);
    // The cofactor matrix turns normals like the inverse transpose, up to a scale that the
    // fragment shader normalises away; the sign keeps mirrored instances facing out.
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 normal = cof * aNormal * sign(dot(cross(m[0], m[1]), m[2]));
    vNormal = normal;
    vColor = vec4(mix(aColor.rgb, aColor.rgb * iColor.rgb, aColor.a), iColor.a);
    vExtra = iExtra;
#ifndef LOW
    vLight = uLightViewProj * w;
#endif
    gl_Position = uViewProj * w;
#ifdef LOW
    // All the light once per vertex: the ground's big faces get their lamplight from the pools
    // drawn on it instead, and so do the tops of the ground's patches (asphalt, dirt, concrete),
    // whose far-apart corners would light them in hard-edged slabs.
    vec3 n = normalize(normal);
    vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5) + uSunColor * max(dot(n, uSunDir), 0.0);
    bool pooled = n.y > 0.9 && iExtra.w > 0.5 && iExtra.w < 3.5;
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount || pooled) break;
        vec3 d = uLightPos[i].xyz - w.xyz;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        light += uLightColor[i].rgb * (fall * fall) * (0.25 + 0.75 * max(dot(n, d / max(dist, 0.001)), 0.0));
    }
    // Canvas lets a little light through: a tent's shaded side stays a tent, not a hole.
    if (iExtra.w > 5.5 && iExtra.w < 6.5) light += vec3(0.3);
    vLit = light;
    if (iExtra.w > 6.5 && iExtra.w < 8.5) {
        float rim = 1.0 - max(dot(n, normalize(uCameraPos - w.xyz)), 0.0);
        // The player's rim as HeroRim has it (the fragment shaders' library).
        float hero = clamp(0.9 - dot(vColor.rgb, vec3(0.3, 0.59, 0.11)), 0.3, 0.8);
        vec3 rimLight = iExtra.w > 7.5 ? vec3(0.4, 0.95, 1.2) * hero : uSky + vec3(0.2);
        vExtra.rgb += vColor.rgb * 0.14 + rimLight * (rim * rim * 1.1);
    }
#endif
})";

const char* const kMeshFS = R"(in vec3 vWorld;
in vec4 vColor;
in vec4 vExtra;
uniform vec3 uCameraPos;
uniform vec4 uMarksRect;  // the ground layer: x and z of its corner, and 1 / its extents
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform sampler2D uMarks;
uniform vec3 uCut;     // pixels: the centre of the opening round the character, and its radius
uniform vec3 uCutRim;  // the colour of the opening's edge
out vec4 fragColor;
// The variants: GROUND reads the ground's layer (its pattern and marks); CUT opens faded
// occluders round the character. The plain one pays for neither.
// An occluder drawn cut (alpha above 1) opens a round hole over the character, as wide as it has
// faded, with a thin bright edge: the roof stays a roof, the player keeps sight of the fight.
float Cut(float alpha) {
    float open = alpha - 1.0;
    if (open <= 0.0 || uCut.z <= 0.0) return 0.0;
    float d = length(gl_FragCoord.xy - uCut.xy) / max(uCut.z * open, 1.0);
    if (d < 1.0) discard;
    return (1.0 - smoothstep(1.0, 1.05, d)) * open;
}
// The ground's top is its layer: the pattern baked in once, and blood, scorches and casings
// stamped over it as they come (its sides keep their plain colour).
// Its alpha is the pools of light baked into it (none off the top).
vec4 Ground(vec3 base) {
    if (abs(vWorld.y) > 0.05) return vec4(base, 0.0);
    return textureLod(uMarks, (vWorld.xz - uMarksRect.xy) * uMarksRect.zw, 0.0);
}
#ifdef LOW
in vec3 vLit;
uniform vec3 uPoolLight;  // the light of the pools baked into the ground's layer
void main() {
    float alpha = vColor.a;
#ifdef CUT
    float rim = Cut(alpha);
    alpha = 1.0;
#endif
    vec3 c = vColor.rgb;
    if (vExtra.w > -0.5) {
        vec3 base = c;
        vec3 lit = vLit;
#ifdef GROUND
        vec4 laid = Ground(base);
        base = laid.rgb;
        lit += uPoolLight * laid.a;
#endif
        c = base * lit + vExtra.rgb;
    }
#ifdef CUT
    c = mix(c, uCutRim, rim);
#endif
    float d = length(vWorld - uCameraPos);
    float fog = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog * 0.9), alpha);
}
#else
in vec3 vNormal;
in vec4 vLight;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform bool uShadowMap;
uniform bool uDetail;
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
float Sunlit(vec3 n) {
    if (!uShadowMap) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0015 + 0.004 * (1.0 - max(dot(n, uSunDir), 0.0));
    float sum = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            sum += textureLod(uShadow, vec3(p.xy + (vec2(float(x), float(y)) - 0.5) * uShadowTexel, p.z - bias), 0.0);
    return sum / 4.0;
}
void main() {
    float alpha = vColor.a;
#ifdef CUT
    float rim = Cut(alpha);
    alpha = 1.0;
#endif
    vec3 base = vColor.rgb;
    vec3 c = base;
    if (vExtra.w > -0.5) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        int surface = int(vExtra.w + 0.5);
#ifdef GROUND
        base = Ground(base).rgb;
#else
        vec2 uv = abs(n.y) > 0.6 ? vWorld.xz : (abs(n.x) > 0.6 ? vWorld.zy : vWorld.xy);
        if (surface > 0 && surface < 7) base = Pattern(surface, base, uv, n, uDetail);
#endif
        float sun = max(dot(n, uSunDir), 0.0);
        if (sun > 0.0) sun *= Sunlit(n);
        vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5) + uSunColor * sun;
        for (int i = 0; i < 8; ++i) {
            if (i >= uLightCount) break;
            vec3 d = uLightPos[i].xyz - vWorld;
            float dist = length(d);
            float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
            light += uLightColor[i].rgb * (fall * fall) * (0.25 + 0.75 * max(dot(n, d / max(dist, 0.001)), 0.0));
        }
        // Canvas lets a little light through: a tent's shaded side stays a tent, not a hole.
        if (surface == 6) light += vec3(0.3);
        c = base * light + vExtra.rgb;
        if (surface == 7 || surface == 8) {
            float rim = 1.0 - max(dot(n, normalize(uCameraPos - vWorld)), 0.0);
            // Figures keep a little of their own colour in the dark and a rim of sky light; the
            // player's figure a rim of its ring's light.
            vec3 rimLight = surface == 8 ? vec3(0.4, 0.95, 1.2) * HeroRim(base) : uSky + vec3(0.2);
            c += base * 0.14 + rimLight * (rim * rim * 1.1);
        }
    }
#ifdef CUT
    c = mix(c, uCutRim, rim);
#endif
    float d = length(vWorld - uCameraPos);
    float fog = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog * 0.9), alpha);
}
#endif
)";

const char* const kDepthVS = R"(layout(location = 0) in vec3 aPos;
#ifndef SKIN
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
#endif
uniform mat4 uLightViewProj;
void main() {
#ifdef SKIN
    mat4 model;
    vec4 color, tint, extra;
    Skin(model, color, tint, extra);
#else
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#endif
    gl_Position = uLightViewProj * model * vec4(aPos, 1.0);
})";

const char* const kDepthFS = R"(void main() {})";

const char* const kSpriteVS = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec4 aAxis;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
uniform bool uFlat;
out vec2 vCorner;
out vec4 vColor;
out vec4 vParams;
void main() {
    vec3 p;
    float half_ = aCentreSize.w * 0.5;
    if (uFlat) {
        float c = cos(aParams.y);
        float s = sin(aParams.y);
        vec2 q = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
        p = aCentreSize.xyz + vec3(q.x, 0.0, q.y) * half_;
    } else if (aParams.x > 4.5 && aParams.x < 5.5) {
        vec3 d = normalize(aAxis.xyz);
        vec3 side = normalize(cross(d, uEye - aCentreSize.xyz));
        p = aCentreSize.xyz + d * (aCorner.x * aParams.w * 0.5) + side * (aCorner.y * half_);
    } else {
        p = aCentreSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * half_;
    }
    vCorner = aCorner;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uViewProj * vec4(p, 1.0);
})";

const char* const kSpriteFS = R"(in vec2 vCorner;
in vec4 vColor;
in vec4 vParams;
out vec4 fragColor;
#ifdef SOFT
// Soft discs and rings alone (shadows, pools of light): what covers most of the ground, kept to
// a few instructions a pixel.
void main() {
    float r = length(vCorner);
    float a = vParams.x > 3.5 && vParams.x < 4.5 ? smoothstep(0.66, 0.86, r) * (1.0 - smoothstep(0.88, 1.0, r))
                                               : 1.0 - smoothstep(vParams.x > 6.5 ? 0.0 : 0.3, 1.0, r);
    if (vParams.x > 6.5) a *= a;
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
#else
float Hash(float n) { return fract(sin(n) * 43758.5453); }
void main() {
    int shape = int(vParams.x + 0.5);
    float r = length(vCorner);
    float seed = vParams.z;
    float a;
    if (shape == 1) {
        a = 1.0 - smoothstep(0.3, 1.0, r);
    } else if (shape == 2 || shape == 3 || shape == 6) {
        // A splat with a ragged edge; blood throws droplets round it, soot thins outward.
        float ang = atan(vCorner.y, vCorner.x);
        float edge = 0.55 + 0.12 * sin(ang * 3.0 + seed) + 0.08 * sin(ang * 7.0 + seed * 1.7) + 0.05 * sin(ang * 13.0 + seed * 2.3);
        if (shape == 6) edge = 0.78 + 0.07 * sin(ang * 4.0 + seed) + 0.04 * sin(ang * 9.0 + seed * 0.7);
        if (shape == 3) edge = 0.8 + 0.1 * sin(ang * 5.0 + seed) + 0.06 * sin(ang * 11.0 + seed);
        a = 1.0 - smoothstep(edge - 0.08, edge, r);
        if (shape == 2) {
            vec2 cell = floor(vCorner * 5.0);
            vec2 f = fract(vCorner * 5.0) - 0.5;
            float h = Hash(dot(cell, vec2(12.9898, 78.233)) + seed);
            if (h > 0.8 && r < 0.98) a = max(a, 1.0 - smoothstep(0.12, 0.22, length(f)));
        }
        if (shape == 3) a *= 0.45 + 0.55 * (1.0 - r);
        else a *= 0.8 + 0.2 * (1.0 - r);
    } else if (shape == 4) {
        a = smoothstep(0.66, 0.86, r) * (1.0 - smoothstep(0.88, 1.0, r));
    } else if (shape == 5) {
        float across = 1.0 - abs(vCorner.y);
        a = across * across * (vCorner.x * 0.5 + 0.5);
    } else if (shape == 7) {
        a = 1.0 - smoothstep(0.0, 1.0, r);
        a *= a;
    } else if (shape == 8) {
        // A spent case: a short rod, lit along its top.
        float d = length(vec2(max(abs(vCorner.x) - 0.5, 0.0), vCorner.y));
        a = 1.0 - smoothstep(0.22, 0.3, d);
        if (a <= 0.002) discard;
        fragColor = vec4(vColor.rgb * (0.6 + 0.6 * (1.0 - abs(vCorner.y + 0.1) / 0.3)), vColor.a * a);
        return;
    } else {
        a = 1.0 - smoothstep(0.2, 1.0, r);
    }
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
#endif
)";

const char* const kPostVS = R"(layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
    vUv = aCorner * 0.5 + 0.5;
    gl_Position = vec4(aCorner, 0.0, 1.0);
})";

// Premultiplied: drawn with ONE, ONE_MINUS_SRC_ALPHA. The edge's band is uBand pixels deep on
// every side; inside it nothing shows but a flash.
const char* const kPostFS = R"(in vec2 vUv;
uniform vec2 uSize;
uniform float uBand;
uniform float uDark;
uniform vec2 uRed;
uniform vec4 uFlash;
out vec4 fragColor;
void main() {
    vec2 q = abs(vUv * uSize - 0.5 * uSize) - (0.5 * uSize - uBand);
    float e = clamp(length(max(q, 0.0)) / uBand, 0.0, 1.0);
    float dark = e * e * uDark;
    float reach = max(uRed.y, 0.05);
    float t = clamp((e - 1.0 + reach) / reach, 0.0, 1.0);
    // Thinner along the top, where the HUD's lines are read.
    float red = t * t * (3.0 - 2.0 * t) * uRed.x * 0.9 * (1.0 - 0.45 * smoothstep(0.82, 0.97, vUv.y));
    vec3 rgb = mix(vec3(0.45, 0.0, 0.0), vec3(0.85, 0.05, 0.03), t) * red + uFlash.rgb * uFlash.a;
    fragColor = vec4(rgb, clamp(dark + red + uFlash.a, 0.0, 1.0));
})";
