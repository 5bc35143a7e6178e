#include "app/replay/ReplayPlayer.h"

#include <cstdio>

#include "app/replay/ReplayState.h"
#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"

ReplayPlayer::ReplayPlayer(dw::Engine& engine, const Replay& replay, int arenaBuildIndex)
    : engine_(engine), replay_(replay), arena_(arenaBuildIndex), channels_(engine) {}

void ReplayPlayer::Event(const ReplayEvent& e) {
    auto* ui = engine_.system<dw::UiWorld>();
    const int pointer = static_cast<int>(e.pointer);
    switch (e.kind) {
        case ReplayEventKind::PointerDown: if (ui) ui->PointerDown(pointer, e.at); break;
        case ReplayEventKind::PointerMove: if (ui) ui->PointerMove(pointer, e.at); break;
        case ReplayEventKind::PointerUp: if (ui) ui->PointerUp(pointer, e.at); break;
        case ReplayEventKind::Click: if (ui) ui->Click(e.at); break;
        case ReplayEventKind::SetSlider: if (ui) ui->SetSliderAt(e.at); break;
        case ReplayEventKind::ChooseOption: if (ui) ui->ChooseOption(e.at, static_cast<int>(e.index)); break;
        case ReplayEventKind::PauseToggle: TogglePause(engine_); break;
    }
}

float ReplayPlayer::BeforeFrame() {
    if (done()) return 0;
    const ReplayFrame& f = replay_.frames[next_];
    // The match's option, held as the runner held it when the match was recorded.
    if (replay_.invulnerable)
        if (GameManager* gm = GameManager::Instance.get())
            if (PlayerHealth* p = gm->Player.get()) p->SetDamageImmune(true);
    for (const ReplayEvent& e : f.events) Event(e);
    for (const ReplayChange& c : f.changes)
        if (c.channel < replay_.channels.size()) channels_.Apply(replay_.channels[c.channel], c.value);
    channels_.ApplyDevices();
    return f.delta;
}

void ReplayPlayer::AfterFrame() {
    if (done()) return;
    const ReplayFrame& f = replay_.frames[next_++];
    if (!f.hasCheckpoint || divergence_) return;
    if (GameStateHash(engine_, arena_) == f.checkpoint) agreed_ = next_;
    else divergence_ = ReplayDivergence{ReplayDivergence::Checkpoint, next_, agreed_, engine_.timePrecise()};
}

bool TogglePause(dw::Engine& engine) {
    const GameManager* manager = GameManager::Instance.get();
    if (!manager || !manager->Player) return false;
    for (const auto& scene : engine.scenes())
        for (const auto& root : scene->roots())
            if (PauseMenu* p = root->GetInChildren<PauseMenu>()) {
                if (PauseMenu::GameIsPaused) p->Resume();
                else p->Pause();
                return true;
            }
    return false;
}

std::string DivergenceText(const ReplayDivergence& d) {
    char line[200];
    const auto frame = static_cast<unsigned long long>(d.frame);
    if (d.kind == ReplayDivergence::EndedEarly)
        std::snprintf(line, sizeof line, "replay diverges from its recording at frame %llu (%.2f s of game time): the match ended there, the recording goes on", frame, d.gameSeconds);
    else if (d.kind == ReplayDivergence::WentOn)
        std::snprintf(line, sizeof line, "replay diverges from its recording at frame %llu (%.2f s of game time): the recording ends there, the match goes on", frame, d.gameSeconds);
    else if (d.agreedFrame)
        std::snprintf(line, sizeof line, "replay diverges from its recording at frame %llu (%.2f s of game time; it agreed at frame %llu)", frame, d.gameSeconds, static_cast<unsigned long long>(d.agreedFrame));
    else
        std::snprintf(line, sizeof line, "replay diverges from its recording at frame %llu (%.2f s of game time; no checkpoint agreed)", frame, d.gameSeconds);
    return line;
}
