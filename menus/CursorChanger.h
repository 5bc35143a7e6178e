#pragma once
#include <memory>

#include "platform/core/Component.h"

namespace dw {
struct Picture;
}

// Sets the pointer's cursor image before the first frame, hot spot at its top-left corner.
class CursorChanger : public dw::Component {
    DW_FIELDS_ACCESS(CursorChanger);

public:
    void OnFirstFrame() override;

private:
    std::shared_ptr<const dw::Picture> cursor;
};
