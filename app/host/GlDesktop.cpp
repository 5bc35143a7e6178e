#include <SDL.h>
#include <epoxy/glx.h>

#include <cstring>

#include "app/host/Gl.h"

namespace dw::gl {

const char* ShaderPrelude() { return "#version 330 core\n"; }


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

void DrawableSize(SDL_Window* window, int& width, int& height) {
    SDL_GL_GetDrawableSize(window, &width, &height);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // A GLX context (SDL's default on X11) answers for its drawable; an EGL one has none here.
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable) return;
    unsigned int w = 0, h = 0;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    if (w > 0 && h > 0) width = static_cast<int>(w), height = static_cast<int>(h);
}

}  // namespace dw::gl
