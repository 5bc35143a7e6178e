#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class Dropdown;
}

// A dropdown of two stored scores, appended after the dropdown's own options.
class HighScore : public dw::Component {
    DW_FIELDS_ACCESS(HighScore);

public:
    // Moves the selection; above 1 goes to 0, below 0 to 1.
    void changeHighscore(int change);

    void OnFirstFrame() override;

private:
    dw::Handle<dw::Dropdown> dropdown;
};
