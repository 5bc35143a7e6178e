#pragma once
// A text that shows the best score stored for the arena it stands in, as it is stored now:
// `prefix` followed by the score ("Best score on this map: 12,345"). On the game-over screen it
// reads the same whether or not the match just set it, so it agrees with "New best score!".
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class Text;
}

class StoredBestScore : public dw::Component {
    DW_FIELDS_ACCESS(StoredBestScore);

public:
    void OnFrame() override;

private:
    dw::Handle<dw::Text> text;
    std::string prefix = "Best score: ";
};
