// The bot in the window: a match the command line asked the bot to play (its report, then the
// end of the program), and the main menu's attract mode, in a store of its own.
#include <string>

#include "app/replay/ReplayKeeper.h"
#include "app/run/MatchRunner.h"
#include "app/window/WindowSession.h"
#include "match/MapNames.h"
#include "menus/FrontendPrefs.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

// The keys an attract match needs from the player's store: how it looks and sounds, and the
// best scores it shows. Its own scores stay in its copy.
void CopyForAttract(const dw::PrefStore& from, dw::PrefStore& to) {
    for (const char* key : {"PlayerHead", "PlayerColorHead", "PlayerBody", "PlayerColorBody"})
        to.SetInt(key, from.GetInt(key, 0));
    if (from.HasKey("Quality")) to.SetInt("Quality", from.GetInt("Quality", 0));
    to.SetFloat("MusicVolume", from.GetFloat("MusicVolume", 0.5f));
    to.SetFloat("SFXVolume", from.GetFloat("SFXVolume", 0.3f));
    for (const std::string& map : MapNames::MAPNAMES) to.SetInt(map, from.GetInt(map, 0));
    namespace fp = frontendprefs;
    for (const std::string& key : {fp::kFullscreen, fp::kVSync, fp::kFrameCap, fp::kShowFrameRate})
        if (from.HasKey(key)) to.SetInt(key, from.GetInt(key, 0));
    for (const std::string& key : {fp::kResolutionScale, fp::kInterfaceScale, fp::kShakeStrength})
        if (from.HasKey(key)) to.SetFloat(key, from.GetFloat(key, 1));
    to.SetInt(fp::kControlsHintSeen, 1);
}

}  // namespace

void WindowSession::StartBot(bool attract) {
    RunOptions o = options_;
    if (attract) {
        o.autoplay = true;
        // A random arena each time, with the player's look, in a store of its own.
        const auto& names = MapNames::MAPNAMES;
        o.map = names[static_cast<size_t>(engine_.random().Range(0, static_cast<int>(names.size())))];
        o.invulnerable = false;
        o.timeLimit = 0;
        o.reportPath.clear();
        attractPrefs_ = dw::PrefStore();
        CopyForAttract(prefs_, attractPrefs_);
        engine_.SetPrefs(&attractPrefs_);
        dw::Log::Write("window: attract mode in " + o.map);
    }
    bot_ = std::make_unique<MatchRunner>(o, engine_);
    // The bot's match is kept like any other, from its first frame (which the runner steps).
    if (keeper_) {
        keeper_->SetMatchOptions(o.invulnerable, o.timeLimit);
        bot_->SetFrameHooks([this](float delta) { keeper_->BeforeFrame(delta); }, [this] { keeper_->AfterFrame(); });
    }
    attract_ = attract;
    std::string error;
    if (!bot_->Start(error)) {
        dw::Log::Write("window: the bot cannot play: " + error);
        bot_.reset();
        if (attract) EndAttract();
    }
}

void WindowSession::EndAttract() {
    bot_.reset();
    if (keeper_) keeper_->SetMatchOptions(false, 0);
    attract_ = false;
    engine_.SetPrefs(&prefs_);
    if (auto* scenes = engine_.system<dw::SceneManager>()) scenes->LoadSceneNow(0, nullptr);
    idle_.Input();
}

void WindowSession::StepBot(bool before) {
    if (!bot_) return;
    if (before) {
        bot_->BeforeFrame();
        return;
    }
    if (bot_->AfterFrame()) return;
    if (attract_) {
        // The attract match is over: another one, after the game-over screen has been seen.
        EndAttract();
        return;
    }
    FinishBot();
}

// The command line's match is over: its report, then the end of the program.
void WindowSession::FinishBot() {
    const MatchReport report = bot_->Finish();
    if (!options_.reportPath.empty() && !WriteReportFile(report, options_.reportPath)) {
        std::fprintf(stderr, "deadwave: cannot write the report to %s\n", options_.reportPath.c_str());
        status_ = 1;
    }
    dw::Log::Write("window: the match ended (" + report.result + ", score " + std::to_string(report.score) + ")");
    bot_.reset();
    running_ = false;
}
