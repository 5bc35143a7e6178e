// The canvases' objects as the model describes them: pictures (decoded once into textures),
// images, buttons, sliders, dropdowns, touch sticks and buttons, and the texts over them.
#include <stb_image.h>

#include "app/window/UiDrawImpl.h"
#include "app/window/UiLooks.h"
#include "match/FloatingEnemyScore.h"

const dw::Picture* UiDraw::Impl::PictureNamed(const std::string& name) {
    if (name.empty() || missingPictures.count(name)) return nullptr;
    std::string error;
    auto p = dw::Assets::Load<dw::Picture>(name, error);
    if (!p) {
        missingPictures[name] = true;
        dw::Log::Write("ui: picture \"" + name + "\": " + error);
        return nullptr;
    }
    // The asset cache keeps it alive for the run.
    return p.get();
}

GLuint UiDraw::Impl::TextureOf(const dw::Picture& picture) {
    auto it = textures.find(picture.path);
    if (it != textures.end()) return it->second;
    GLuint tex = 0;
    int w = 0, h = 0, n = 0;
    const std::string file = dw::Assets::FullPath(picture.path);
    if (unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4)) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        stbi_image_free(pixels);
    } else {
        dw::Log::Write("ui: cannot decode " + file);
    }
    textures[picture.path] = tex;
    return tex;
}

void UiDraw::Impl::DrawPicture(ImDrawList* dl, const dw::Picture& picture, dw::Color tint,
                               const PixelRect& r) {
    if (picture.isImageFile) {
        if (GLuint tex = TextureOf(picture)) {
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), {r.x0, r.y0},
                         {r.x1, r.y1}, {0, 0}, {1, 1}, Col(tint));
            return;
        }
    }
    const dw::Color fill = Times(picture.color, tint);
    dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(fill));
    if (!picture.label.empty()) {
        const float lum = 0.3f * fill.r + 0.6f * fill.g + 0.1f * fill.b;
        const dw::Color ink = lum > 0.55f ? dw::Color{0.05f, 0.05f, 0.05f, tint.a}
                                          : dw::Color{1, 1, 1, tint.a};
        Text(dl, picture.label, std::clamp(r.height() * 0.25f, 14.0f, 48.0f), ink,
             dw::TextAlignment::MiddleCenter, r, true);
    }
}

void UiDraw::Impl::DrawObject(ImDrawList* dl, const dw::UiWorld& ui, const dw::SceneObject& o) {
    const dw::RectPlacement* placement = o.Get<dw::RectPlacement>();
    if (!placement || !placement->IsActiveAndEnabled()) return;
    PixelRect r = ToPixels(ui.RectOf(*placement), screenHeight);
    for (const auto& [line, up] : hudRaise)
        if (line == &o) r.y0 -= up, r.y1 -= up;
    // A score popup rising into the HUD's lines is held below them.
    if (o.Get<FloatingEnemyScore>() && r.y0 < hudBottom) {
        const float down = hudBottom - r.y0;
        r.y0 += down, r.y1 += down;
    }
    const bool hasImage = o.Get<dw::Image>() || o.Get<dw::RawImage>();
    const bool hovered = hoverInside && r.Contains(hover);
    const dw::UiControl* control = o.Get<dw::UiControl>();
    const bool blocker = r.width() >= 2000 && r.height() >= 2000;

    for (const auto& c : o.components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* image = dynamic_cast<const dw::Image*>(c.get())) {
            const float alpha = o.Get<FlashFade>() ? flashStrength : 1;
            const bool slider = dynamic_cast<const dw::Slider*>(control) != nullptr;
            if (const dw::Picture* p = PictureNamed(image->picture)) {
                DrawPicture(dl, *p, image->color, r);
            } else if (control && !blocker && !slider && !IsTouchControl(o)) {
                // A control's face, as a game's button: lit, pressed, greyed; a menu's tab lit
                // while its page shows.
                const auto* button = dynamic_cast<const dw::Button*>(control);
                if (const dw::SceneObject* page = button ? PageShownBy(*button) : nullptr)
                    TabFace(dl, r, page->activeInHierarchy(), Pressed(ui, control), hovered && control->interactable);
                else
                    ButtonFace(dl, r, image->color, Pressed(ui, control), hovered, control->interactable);
            } else if (o.Get<dw::TouchStick>()) {
                // A stick is its ring and knob, drawn below; no square behind them.
            } else if (const auto* touch = o.Get<dw::TouchButton>()) {
                TouchButtonFace(dl, r, image->color, touch->held());
            } else if (slider) {
                // The slider draws its own track.
            } else if (!control && o.name() == "Grenades" && o.FindChild("Count")) {
                // The grenades left, framed as the HUD's clusters are, their caption inside.
                PixelRect frame = r;
                const dw::SceneObject* caption = o.FindChild("Caption");
                const dw::Text* t = caption ? caption->Get<dw::Text>() : nullptr;
                if (t && caption->activeInHierarchy() && caption->Get<dw::RectPlacement>() && !t->text.empty()) {
                    const PixelRect c = TextExtent(*t, ToPixels(ui.RectOf(*caption->Get<dw::RectPlacement>()), screenHeight));
                    frame = {std::min(r.x0, c.x0 - 8), std::min(r.y0, c.y0 - 6), std::max(r.x1, c.x1 + 8), r.y1};
                }
                Panel(dl, frame, kHudPanel);
            } else if (!control && !blocker && r.width() >= 200 && r.height() >= 150 && !o.Get<FlashFade>()) {
                Panel(dl, r, image->color);
            } else {
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(image->color, alpha));
            }
        } else if (const auto* raw = dynamic_cast<const dw::RawImage*>(c.get())) {
            const dw::Picture* p = raw->picture ? raw->picture.get() : PictureNamed(raw->pictureName);
            // A large drawn picture (the map's) sits on a card.
            if (p && p->isImageFile && !control && r.width() >= 200 && r.height() >= 150) PictureCard(dl, r);
            if (p) DrawPicture(dl, *p, raw->color, r);
            else dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(raw->color));
        } else if (const auto* button = dynamic_cast<const dw::Button*>(c.get())) {
            if (!hasImage) {
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(45, 50, 62, 235), 6);
                dl->AddRect({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 60), 6);
            }
            if (!o.Get<dw::Image>() || blocker) Feedback(dl, r, Pressed(ui, button), hovered, button->interactable);
        } else if (const auto* slider = dynamic_cast<const dw::Slider*>(c.get())) {
            const float cy = r.centre().y;
            const float track = std::clamp(r.height() * 0.25f, 4.0f, 12.0f);
            const float hx = SliderHandleX(r, slider->normalizedValue());
            dl->AddRectFilled({r.x0, cy - track / 2}, {r.x1, cy + track / 2}, IM_COL32(20, 20, 26, 210),
                              track / 2);
            dl->AddRectFilled({r.x0, cy - track / 2}, {hx, cy + track / 2}, IM_COL32(214, 84, 48, 255),
                              track / 2);
            const float knob = std::clamp(r.height() * 0.45f, 8.0f, 22.0f);
            dl->AddCircleFilled({hx, cy}, knob, Pressed(ui, slider) ? IM_COL32(255, 220, 200, 255)
                                                                    : IM_COL32(240, 240, 240, 255));
            if (!slider->interactable) Feedback(dl, r, false, false, false);
        } else if (const auto* dropdown = dynamic_cast<const dw::Dropdown*>(c.get())) {
            if (!hasImage) {
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(38, 41, 52, 240), 4);
                dl->AddRect({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 70), 4);
            }
            const float size = std::clamp(r.height() * 0.5f, 14.0f, 36.0f);
            if (!dropdown->captionText) {
                PixelRect caption = r;
                caption.x0 += size * 0.6f;
                caption.x1 -= size * 1.6f;
                Text(dl, dropdown->shownText(), size, {0.95f, 0.95f, 0.95f, 1},
                     dw::TextAlignment::MiddleLeft, caption, false);
            }
            PixelRect arrow{r.x1 - size * 1.6f, r.y0, r.x1 - size * 0.4f, r.y1};
            Text(dl, openDropdown.get() == dropdown ? "\u25B2" : "\u25BC", size * 0.8f,
                 {0.95f, 0.95f, 0.95f, 0.9f}, dw::TextAlignment::MiddleCenter, arrow, false);
            if (!o.Get<dw::Image>()) Feedback(dl, r, Pressed(ui, dropdown), hovered, dropdown->interactable);
        } else if (const auto* stick = dynamic_cast<const dw::TouchStick*>(c.get())) {
            const float radius = std::max(stick->radius, 8.0f);
            const dw::Vec2 knob = StickKnobCentre(r, {stick->Horizontal(), stick->Vertical()}, radius);
            TouchStickFace(dl, r.centre(), knob, radius, stick->dragging());
        } else if (const auto* touch = dynamic_cast<const dw::TouchButton*>(c.get())) {
            if (!hasImage) {
                TouchButtonFace(dl, r, {0.8f, 0.8f, 0.8f, 1}, touch->held());
            } else if (touch->held()) {
                Feedback(dl, r, true, false, true);
            }
        }
    }
    // Texts over their object's own fill.
    const dw::SceneObject* parent = o.parent();
    const bool overScene = !hasImage && !(parent && (parent->Get<dw::Image>() || parent->Get<dw::RawImage>()));
    for (const dw::Text* t : o.GetAll<dw::Text>())
        if (t->IsActiveAndEnabled()) {
            Text(dl, t->text, static_cast<float>(t->fontSize) * textScale, t->color, t->alignment, r, true, overScene);
            HudExtras(dl, o, r, *t);
        }
    if (focus && o.Get<dw::UiControl>() == focus)
        dl->AddRect({r.x0 - 4, r.y0 - 4}, {r.x1 + 4, r.y1 + 4}, IM_COL32(255, 215, 80, 255), 6, 0, 4);
}
