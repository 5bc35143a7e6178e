#include <SDL.h>

#include "app/host/Gl.h"

namespace dw::gl {

const char* ShaderPrelude() {
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2DShadow;\n";
}


void RequestContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// The page only starts the game where WebGL2 exists, and SDL asks for nothing less.
bool CheckContext(std::string&) { return true; }

// Low: the lean lighting and no shadow map. A phone's screen at its pixel ratio is four or more
// times the pixels of a desktop window; Low holds 60 frames a second there even on a software
// renderer, Medium less than 30.
int DefaultQualityLevel() { return 0; }

const char* ContextName() { return "WebGL2"; }

void DrawableSize(SDL_Window* window, int& width, int& height) { SDL_GL_GetDrawableSize(window, &width, &height); }

}  // namespace dw::gl
