#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// Loads one named arena straight away, with no loading screen.
class PlayGame : public dw::Component {
    DW_FIELDS_ACCESS(PlayGame);

public:
    void StartLevel();

private:
    dw::Routine LoadYourAsyncScene();

    std::string sceneName = "ParkingLot";
};
