#pragma once
// The interface on screen: draws every active canvas of an engine with Dear ImGui draw lists
// (texts, images, buttons, sliders, dropdowns, touch sticks and buttons), the house ads of the
// local ad services over them, and the cursor; and routes the pointer: an open dropdown's list
// and the ads take a press first, everything else goes to the engine's UiWorld. Points here are
// game-screen pixels from the top-left (the window converts its own, see ScreenFit); the drawing
// scales them onto the window. The header keeps SDL, GL and ImGui out of its includers.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

struct SDL_Window;
namespace dw {
class Engine;
class UiControl;
}  // namespace dw

// One text the interface draws over everything but the ads: its lines, size, colour, and the
// height of its centre as a fraction of the screen's; on a dark panel when `panel`.
struct Caption {
    std::string text;
    float size = 30;
    dw::Color color{1, 1, 1, 1};
    float centreY = 0.5f;
    bool panel = false;
};

class UiDraw {
public:
    UiDraw();
    ~UiDraw();
    UiDraw(const UiDraw&) = delete;
    UiDraw& operator=(const UiDraw&) = delete;

    // Needs the window's current GL context. The fonts are made for the screen later
    // (PrepareFonts, Draw); a missing font file falls back to ImGui's own (logged). False with
    // `error` when the GL side cannot start.
    bool Init(SDL_Window* window, const std::string& fontPath, std::string& error);
    // Makes the fonts at the sizes the screen the engine has now shows (Draw does it when they
    // are missing, or the screen outgrows them), so that the first frame need not.
    void PrepareFonts(const dw::Engine& engine);
    // Waits for the driver to link the interface's shader, which Init only began (the first Draw
    // waits otherwise); false with `error` when it did not link.
    bool FinishInit(std::string& error);

    // The pointer, by id (0 the mouse, touches from 1). PointerDown answers whether the interface
    // took the press (a control, a dropdown's list or an ad); the game then leaves it alone.
    bool PointerDown(dw::Engine& engine, int pointer, dw::Vec2 p);
    void PointerMove(dw::Engine& engine, int pointer, dw::Vec2 p);
    void PointerUp(dw::Engine& engine, int pointer, dw::Vec2 p);
    // Where the mouse is, for hover highlights and the drawn cursor.
    void SetHover(dw::Vec2 p, bool inside);

    // The on-screen touch controls (touch sticks and touch buttons, with what they hold) are
    // drawn only while touch is the device in use. The mouse never presses them, shown or not:
    // a mouse press over a stick aims and fires.
    void SetTouchControlsShown(bool shown);
    // The control the gamepad has focused, outlined; nullptr for none.
    void SetFocus(const dw::UiControl* control);
    // A small readout in the bottom-left corner; "" shows none.
    void SetFrameRateText(std::string text);
    // A line across the bottom of the screen over everything ("" for none): the attract mode's
    // invitation.
    void SetNotice(std::string text);
    // Texts over the match (MatchCues), drawn over the interface and under the ads.
    void SetCaptions(std::vector<Caption> captions);
    // What the covering ad on top says (CoverAd.h), drawn while one is up.
    void SetCoverAdLine(std::string text);
    // Every text drawn this much larger (the interface scale setting, 0.5 to 2).
    void SetTextScale(float scale);
    // The screen flash (an image of a FlashFade object) drawn at this fraction of its strength.
    void SetFlashStrength(float strength);
    // A fingertip's side in game-screen pixels (TouchTargets.h): touches that miss a control by
    // less press it, dropdown lists get rows that tall and the ad's close button that wide. 0
    // leaves every control at its own size (the desktop).
    void SetTapSide(float side);
    // The weapon in the player's hand ("" for none): its icon goes beside the ammunition.
    void SetWeaponInHand(std::string name);
    // No text drawn smaller than this (game-screen pixels; 0 for no floor): a phone's screen.
    void SetMinTextSize(float size);
    // The screen's margins kept free of controls (a phone's notch and rounded corners), in
    // game-screen pixels: the interface is drawn inside them; points stay the interface's own.
    void SetSafeMargins(dw::Vec2 topLeft, dw::Vec2 bottomRight);
    // A prompt over everything that takes every press ("" for none): the arena held upright.
    void SetBlockingPrompt(std::string title, std::string line);

    // The close button of the full-screen ad showing now, in game-screen pixels; false when no
    // such ad shows.
    bool AdCloseButton(dw::Engine& engine, dw::Vec2& topLeft, dw::Vec2& bottomRight) const;

    // Draws over whatever is in the framebuffer (the 3D picture).
    void Draw(dw::Engine& engine);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
