#include "match/FloatingEnemyScore.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

void FloatingEnemyScore::SetText(const std::string& text) {
    if (!animator) return;
    if (auto* label = animator->object().Get<dw::Text>()) label->text = text;
}

void FloatingEnemyScore::OnFirstFrame() {
    if (!animator) return;
    // The popup lives for one play of the first clip on layer 0.
    const std::vector<float> clips = animator->CurrentClipLengths();
    // With no clip there is no length to wait for, so nothing is scheduled.
    if (!clips.empty()) engine().Destroy(&object(), clips.front());
    scoreText = animator->object().Get<dw::Text>();
}

DW_REGISTER_COMPONENT(FloatingEnemyScore) {
    t.Required("animator", &FloatingEnemyScore::animator);
    t.Field("scoreText", &FloatingEnemyScore::scoreText);
}
