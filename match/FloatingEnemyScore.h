#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace dw {
class Animator;
class Text;
}  // namespace dw

// The floating score popup: shows the points of one kill and removes itself when its animation
// clip has played once.
class FloatingEnemyScore : public dw::Component {
    DW_FIELDS_ACCESS(FloatingEnemyScore);

public:
    dw::Handle<dw::Animator> animator;  // its object also carries the popup's text

    void SetText(const std::string& text);

    void OnFirstFrame() override;

private:
    dw::Handle<dw::Text> scoreText;
};
