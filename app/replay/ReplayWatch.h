#pragma once
// Watching a replay in the window. The replay's arena is loaded into an engine of its own, and
// each window frame runs the recorded frames that the real time passed makes due, at 0.5x, 1x,
// 2x or 4x, or none while paused; skipping to a wave runs frames as fast as they go until that
// wave has begun. A bar of controls, in a scene of its own so that the match never sees it, shows
// where the replay is; its buttons are pressed through Press, never through the arena's interface.
#include <memory>
#include <string>
#include <vector>

#include "app/replay/ReplayFile.h"

namespace dw {
class Engine;
class PrefStore;
class Scene;
class SceneObject;
class Text;
}  // namespace dw
class ReplayPlayer;

class ReplayWatch {
public:
    static constexpr float kSpeeds[] = {0.5f, 1, 2, 4};

    // The watch gives `engine` a preference store of its own (the values the match was recorded
    // with), so watching never writes the player's, and puts the engine's own store and the
    // character's dress back when it ends. The caller loads what comes after it (the menu).
    ReplayWatch(dw::Engine& engine, Replay replay);
    ~ReplayWatch();

    // Loads the arena; false with the reason.
    bool Start(std::string& error);
    void Frame(double realSeconds);

    void TogglePause() { paused_ = !paused_; }
    bool paused() const { return paused_; }
    void SetSpeed(float speed) { speed_ = speed; }
    float speed() const { return speed_; }
    // Runs frames until wave `wave` has begun (or the replay ends).
    void SkipToWave(int wave);
    int wave() const;
    bool done() const;
    uint64_t frame() const;
    // The bar's text: map, wave, frame, speed, and what the keys do.
    std::string Status() const;
    // A key by the input mapping's name: space pauses, 1 to 4 pick the speed, n or right skips to
    // the next wave. False for keys the watch has no use for.
    bool Key(const std::string& key);
    // A press at a screen point (bottom-left origin): true when it landed on one of the bar's
    // buttons, which then acted.
    bool Press(float x, float y);
    // The bar for a touch screen: its buttons at least `tapSide` screen pixels both ways, a Quit
    // button among them and no keyboard line; else the keyboard's bar. Cheap when unchanged.
    void SetTouch(bool touch, float tapSide);
    // True once the bar's Quit was pressed: the window leaves the replay as Escape does.
    bool quitPressed() const { return quitPressed_; }

private:
    void Step();
    void BuildBar();
    void LayOutBar();

    dw::Engine& engine_;
    Replay replay_;
    std::unique_ptr<dw::PrefStore> prefs_;
    dw::PrefStore* previousPrefs_ = nullptr;
    int previousDress_[4] = {0, 0, 0, 0};
    dw::Scene* bar_ = nullptr;
    std::unique_ptr<ReplayPlayer> player_;
    int arena_ = 1;
    bool paused_ = false;
    float speed_ = 1;
    double owed_ = 0;
    dw::Text* status_ = nullptr;
    std::vector<dw::SceneObject*> buttons_;  // the bar's, left to right; Quit last
    bool touch_ = false;
    float tapSide_ = 0;
    bool quitPressed_ = false;
    std::string said_;
};
