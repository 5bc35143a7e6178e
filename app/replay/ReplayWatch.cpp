#include "app/replay/ReplayWatch.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayState.h"
#include "match/MapNames.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Scene.h"
#include "platform/content/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"
#include "zombies/EnemySpawner.h"

namespace {

// Frames a window frame may run at most when pacing (skipping has its own budget).
constexpr int kMostFramesPerFrame = 12;
// Watch time owed beyond this is dropped, so a slow display never races to catch up.
constexpr double kMostOwed = 0.25;
constexpr int kMostFramesPerSkip = 60 * 60 * 10;

dw::RectPlacement* Place(dw::SceneObject* o, dw::Vec2 at, dw::Vec2 size) {
    o->SetPosition({at.x, at.y, 0});
    auto* p = o->Add<dw::RectPlacement>();
    p->anchor = {0.5f, 0};
    p->pivot = {0.5f, 0.5f};
    p->size = size;
    return p;
}

}  // namespace

ReplayWatch::ReplayWatch(dw::Engine& engine, Replay replay) : engine_(engine), replay_(std::move(replay)) {}
ReplayWatch::~ReplayWatch() {
    if (!prefs_) return;
    for (const auto& s : engine_.scenes())
        if (s.get() == bar_) {
            engine_.UnloadScene(*bar_);
            break;
        }
    engine_.SetPrefs(previousPrefs_);
    SetDress(previousDress_);
}

bool ReplayWatch::Start(std::string& error) {
    const auto& names = MapNames::MAPNAMES;
    const auto it = std::find(names.begin(), names.end(), replay_.map);
    if (it == names.end()) {
        error = "the replay's map \"" + replay_.map + "\" is not one of the game's";
        return false;
    }
    arena_ = static_cast<int>(it - names.begin()) + 1;
    previousPrefs_ = engine_.prefs();
    GetDress(previousDress_);
    prefs_ = std::make_unique<dw::PrefStore>();
    RestorePrefs(replay_.prefs, *prefs_);
    engine_.SetPrefs(prefs_.get());
    // Whatever the devices held before belongs to no one in the match.
    if (auto* input = engine_.system<dw::InputWorld>()) {
        input->ReleaseAll();
        input->ClearOverrides();
    }
    engine_.SetClock(replay_.clock);
    SetDress(replay_.dress);
    if (!replay_.seedAfterLoad) engine_.random().Seed(replay_.seed);
    std::vector<std::string> errors;
    if (!engine_.system<dw::SceneManager>()->LoadSceneNow(arena_, &errors)) {
        error = "cannot load the arena of \"" + replay_.map + "\"";
        if (!errors.empty()) error += ": " + errors.front();
        return false;
    }
    if (replay_.seedAfterLoad) engine_.random().Seed(replay_.seed);
    player_ = std::make_unique<ReplayPlayer>(engine_, replay_, arena_);
    BuildBar();
    return true;
}

void ReplayWatch::BuildBar() {
    dw::Scene* arena = engine_.activeScene();
    dw::Scene& bar = engine_.CreateScene("Replay Controls");
    bar_ = &bar;
    engine_.SetActiveScene(bar);
    dw::SceneObject* canvasObject = engine_.CreateObject("Replay Bar");
    canvasObject->Add<dw::Canvas>()->sortOrder = 100;
    dw::SceneObject* text = engine_.CreateObject("Status", canvasObject);
    Place(text, {640, 0}, {1200, 30});
    status_ = text->Add<dw::Text>();
    status_->fontSize = 22;
    status_->color = {1, 0.95f, 0.8f, 1};
    status_->alignment = dw::TextAlignment::MiddleCenter;
    const struct {
        const char* name;
        std::function<void()> act;
    } buttons[] = {
        {"Pause", [this] { TogglePause(); }},
        {"0.5x", [this] { SetSpeed(0.5f); }},
        {"1x", [this] { SetSpeed(1); }},
        {"2x", [this] { SetSpeed(2); }},
        {"4x", [this] { SetSpeed(4); }},
        {"Next wave", [this] { SkipToWave(std::max(wave(), 1) + 1); }},
        {"Quit", [this] { quitPressed_ = true; }},
    };
    for (const auto& b : buttons) {
        dw::SceneObject* o = engine_.CreateObject(b.name, canvasObject);
        Place(o, {0, 0}, {0, 0});
        o->Add<dw::Button>()->onClick.AddListener(b.act);
        dw::SceneObject* label = engine_.CreateObject("Text", o);
        Place(label, {0, 0}, {0, 0});
        auto* t = label->Add<dw::Text>();
        t->text = b.name;
        t->fontSize = 20;
        t->color = {0.95f, 0.95f, 0.92f, 1};
        t->alignment = dw::TextAlignment::MiddleCenter;
        buttons_.push_back(o);
    }
    LayOutBar();
    if (arena) engine_.SetActiveScene(*arena);
}

// A row of buttons along the bottom, the status line above them. The keyboard's bar has no Quit
// (Escape quits, as its line says); a touch screen's has, and every button a fingertip or more.
void ReplayWatch::LayOutBar() {
    const size_t shown = touch_ ? buttons_.size() : buttons_.size() - 1;
    const float width = std::max(140.0f, tapSide_), height = std::max(44.0f, tapSide_), pitch = width + 10;
    float x = 640 - 0.5f * pitch * static_cast<float>(shown - 1);
    const float y = 18 + height / 2;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        dw::SceneObject* o = buttons_[i];
        o->SetActive(i < shown);
        for (dw::SceneObject* part : {o, o->children().front().get()}) {
            part->SetPosition({x, y, 0});
            part->Get<dw::RectPlacement>()->size = {width, height};
        }
        x += pitch;
    }
    if (dw::SceneObject* text = status_ ? &status_->object() : nullptr) text->SetPosition({640, y + height / 2 + 30, 0});
}

void ReplayWatch::SetTouch(bool touch, float tapSide) {
    if (touch == touch_ && (!touch || tapSide == tapSide_)) return;
    touch_ = touch;
    tapSide_ = touch ? tapSide : 0;
    if (!buttons_.empty()) LayOutBar();
}

bool ReplayWatch::Press(float x, float y) {
    auto* ui = engine_.system<dw::UiWorld>();
    if (!ui) return false;
    for (const auto& s : engine_.scenes()) {
        if (s->name() != "Replay Controls") continue;
        for (const auto& root : s->roots())
            for (const auto& child : root->children())
                if (auto* b = child->Get<dw::Button>();
                    b && child->activeInHierarchy() && b->placement() && ui->RectOf(*b->placement()).Contains({x, y})) {
                    b->Click();
                    return true;
                }
    }
    return false;
}

bool ReplayWatch::Key(const std::string& key) {
    if (key == "space") TogglePause();
    else if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') SetSpeed(kSpeeds[key[0] - '1']);
    else if (key == "n" || key == "right") SkipToWave(std::max(wave(), 1) + 1);
    else return false;
    return true;
}

void ReplayWatch::Step() {
    const float delta = player_->BeforeFrame();
    engine_.StepFrame(delta);
    player_->AfterFrame();
    if (player_->divergence() && said_.empty()) {
        said_ = DivergenceText(*player_->divergence());
        dw::Log::Write("replay: " + said_);
    }
}

void ReplayWatch::Frame(double realSeconds) {
    if (!player_) return;
    if (!paused_ && !done()) {
        owed_ += realSeconds * speed_;
        for (int n = 0; n < kMostFramesPerFrame && !done(); ++n) {
            // A recorded frame longer than the most time owed (a stall while it was recorded)
            // plays once that much is owed, or it would never play and the watch would stop.
            const double next = replay_.frames[player_->frame()].delta;
            if (owed_ < std::min(next, kMostOwed)) break;
            owed_ = std::max(owed_ - next, 0.0);
            Step();
        }
        owed_ = std::min(owed_, kMostOwed);
    } else {
        owed_ = 0;
        // The arena still draws and its interface still lays out; nothing of the match runs.
    }
    if (status_) status_->text = Status();
}

void ReplayWatch::SkipToWave(int target) {
    if (!player_) return;
    for (int n = 0; n < kMostFramesPerSkip && !done() && wave() < target; ++n) Step();
    owed_ = 0;
}

int ReplayWatch::wave() const {
    const EnemySpawner* spawner = EnemySpawner::Instance.get();
    return spawner ? spawner->GetWave() : 0;
}

bool ReplayWatch::done() const { return !player_ || player_->done(); }
uint64_t ReplayWatch::frame() const { return player_ ? player_->frame() : 0; }

std::string ReplayWatch::Status() const {
    char speed[16];
    std::snprintf(speed, sizeof speed, speed_ == 0.5f ? "%.1fx" : "%.0fx", static_cast<double>(speed_));
    std::string s = "Replay: " + replay_.map + "   wave " + std::to_string(wave()) + "   frame " +
                    std::to_string(frame()) + " of " + std::to_string(replay_.frames.size()) + "   " +
                    (done() ? "ended" : paused_ ? "paused" : speed);
    if (!said_.empty()) s += "   (" + said_ + ")";
    if (!touch_) s += "   Space pause, 1-4 speed, N next wave, Esc quit";
    return s;
}
