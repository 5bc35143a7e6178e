// The interface's texts: lines broken at newlines and at the box's edge, aligned in their box,
// with a drop shadow, or an outline when they stand over the scene.
#include "app/window/UiDrawImpl.h"

void UiDraw::Impl::Text(ImDrawList* dl, const std::string& text, float size, dw::Color color,
                        dw::TextAlignment alignment, const PixelRect& box, bool wrap, bool outline) {
    if (text.empty() || size <= 0 || color.a <= 0) return;
    size = std::max(size, minText);
    // The font rasterised nearest the size the text has on the framebuffer, so that a scaled
    // interface stays sharp.
    ImFont* font = FontFor(size);
    const float scale = size / font->FontSize;
    // Lines: at each newline, and where a word would cross the box's right edge.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    for (bool more = true; more;) {
        const char* lineEnd = std::find(s, end, '\n');
        more = lineEnd != end;
        const char* seg = s;
        do {
            const char* cut = lineEnd;
            if (wrap && box.width() > 0 && seg < lineEnd)
                cut = font->CalcWordWrapPositionA(scale, seg, lineEnd, box.width());
            if (cut <= seg) cut = std::min(lineEnd, seg + 1);
            if (cut < lineEnd)  // a character cut in half would draw as a stray glyph
                while (cut < lineEnd && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80) ++cut;
            lines.emplace_back(seg, cut);
            seg = cut;
            while (seg < lineEnd && *seg == ' ') ++seg;
        } while (seg < lineEnd);
        if (more) s = lineEnd + 1;
    }
    std::vector<float> widths;
    for (auto [a, b] : lines) {
        while (b > a && b[-1] == ' ') --b;
        widths.push_back(font->CalcTextSizeA(size, FLT_MAX, 0, a, b).x);
    }
    const float lineHeight = std::round(size * 1.08f);
    const std::vector<dw::Vec2> at = LayoutTextLines(alignment, box, widths, lineHeight);
    // Light texts get a soft drop shadow, so they stay readable over a bright arena.
    const bool shadow = 0.3f * color.r + 0.6f * color.g + 0.1f * color.b > 0.4f;
    const float drop = std::clamp(size * 0.05f, 1.0f, 2.5f);
    // Over the scene a light text gets a dark outline all round instead.
    const float ring = std::clamp(size * 0.045f, 1.2f, 3.0f);
    // Four copies on the diagonals read as a ring and cost half of eight on a software renderer.
    const ImVec2 around[] = {{-ring, -ring}, {ring, -ring}, {-ring, ring}, {ring, ring}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const ImVec2 p{std::round(at[i].x), std::round(at[i].y)};
        if (shadow && outline) {
            for (const ImVec2& d : around)
                dl->AddText(font, size, {p.x + d.x, p.y + d.y}, Col({0.02f, 0.02f, 0.03f, 0.85f * color.a}),
                            lines[i].first, lines[i].second);
        } else if (shadow)
            dl->AddText(font, size, {p.x + drop, p.y + drop}, Col({0, 0, 0, 0.55f * color.a}),
                        lines[i].first, lines[i].second);
        dl->AddText(font, size, p, Col(color), lines[i].first, lines[i].second);
    }
}

namespace {

// The code points of a UTF-8 text; a broken sequence reads as its lead byte.
std::vector<ImWchar> CodePoints(const std::string& s) {
    std::vector<ImWchar> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        unsigned int c = extra ? b & (0x3F >> extra) : b;
        size_t j = i + 1;
        for (; j < s.size() && j <= i + static_cast<size_t>(extra) &&
               (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80; ++j)
            c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
        if (j != i + 1 + static_cast<size_t>(extra)) c = b, j = i + 1;
        out.push_back(static_cast<ImWchar>(c <= 0xFFFF ? c : 0xFFFD));
        i = j;
    }
    return out;
}

}  // namespace

PixelRect UiDraw::Impl::TextExtent(const dw::Text& t, const PixelRect& box, bool ink) const {
    const float size = std::max(static_cast<float>(t.fontSize) * textScale, minText);
    ImFont* font = FontFor(size);
    const float width = font->CalcTextSizeA(size, FLT_MAX, 0, t.text.c_str()).x;
    const dw::Vec2 at = LayoutTextLines(t.alignment, box, {width}, std::round(size * 1.08f))[0];
    const float scale = size / font->FontSize;
    PixelRect r{std::round(at.x), 0, std::round(at.x) + width, 0};
    const float y = std::round(at.y);
    float top = FLT_MAX, bottom = -FLT_MAX;
    if (ink) {
        for (ImWchar c : CodePoints(t.text))
            if (const ImFontGlyph* g = font->FindGlyph(c); g && g->Visible) {
                top = std::min(top, g->Y0);
                bottom = std::max(bottom, g->Y1);
            }
    } else if (const ImFontGlyph* g = font->FindGlyphNoFallback('0')) {
        top = g->Y0;
        bottom = g->Y1;
    }
    if (top > bottom) top = font->FontSize * 0.2f, bottom = font->FontSize * 0.9f;
    r.y0 = y + top * scale;
    r.y1 = y + bottom * scale;
    return r;
}
