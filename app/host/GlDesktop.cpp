#include <SDL.h>

#include "app/host/Gl.h"

namespace dw::gl {

const char* ShaderPrelude() { return "#version 330 core\n"; }

const char* ImGuiGlslVersion() { return "#version 330 core"; }

void RequestContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

bool CheckContext(std::string& error) {
    const int version = epoxy_gl_version();
    if (version >= 33) return true;
    error = "OpenGL 3.3 is needed; the context offers " + std::to_string(version / 10) + "." +
            std::to_string(version % 10);
    return false;
}

int DefaultQualityLevel() { return 2; }  // High

const char* ContextName() { return "OpenGL 3.3 core"; }

}  // namespace dw::gl
