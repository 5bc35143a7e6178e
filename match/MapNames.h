#pragma once
#include <string>
#include <vector>

// The arenas' names in build order (arena at build index i + 1 is MAPNAMES[i]). Each entry is both
// the display name of the map and the preference-store key of its best score.
class MapNames {
public:
    static const std::vector<std::string> MAPNAMES;
};
