#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

// Makes one scene object survive scene loads as the process-wide single instance.
class Character : public dw::Component {
public:
    // Empty once its object is destroyed (or marked for destruction).
    static dw::Handle<Character> instance;

    // With a live instance (this one included) this object is destroyed; otherwise this
    // component becomes the instance and its object is kept across loads.
    void ChooseCharacter();
};
