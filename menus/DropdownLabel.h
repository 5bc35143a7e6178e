#pragma once
// Names what a dropdown shows: each frame the text takes the label of the dropdown's chosen
// option (nothing past the list's end). The records box uses it to say whose score it shows.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class Dropdown;
class Text;
}  // namespace dw

class DropdownLabel : public dw::Component {
    DW_FIELDS_ACCESS(DropdownLabel);

public:
    void OnFrame() override;

private:
    dw::Handle<dw::Dropdown> dropdown;
    dw::Handle<dw::Text> text;
    std::vector<std::string> labels;
};
