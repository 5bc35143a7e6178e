/*
 * Holds the names that GameManager::MapKey picks by build index.
 */
#include "match/MapNames.h"

const std::vector<std::string> MapNames::MAPNAMES = {"Parking Lot", "Camp", "Gas Station"};
