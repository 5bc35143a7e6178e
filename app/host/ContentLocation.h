#pragma once
#include <string>

// The content folder an installed program carries: <prefix>/share/deadwave/content, found from
// the program's own path, so an installed copy runs without the source tree. "" when the program
// is not installed (a build tree): the content of the source tree it was built from is used then.
std::string InstalledContentDir();
