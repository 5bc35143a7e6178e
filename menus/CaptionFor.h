#pragma once
// A caption that shows only while the text it names has something to say: the heads-up
// display's labels ("Weapon bonus") stay out of sight while their number is empty.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class Text;
}

class CaptionFor : public dw::Component {
    DW_FIELDS_ACCESS(CaptionFor);

public:
    void OnFrame() override;

private:
    dw::Handle<dw::Text> caption;  // this object's text
    dw::Handle<dw::Text> watched;
};
