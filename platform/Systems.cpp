#include "platform/Engine.h"

namespace dw {

void InstallStandardSystems(Engine& engine) {
    (void)engine;
}

}  // namespace dw
