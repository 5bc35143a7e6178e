#pragma once
// The OpenGL of this build: desktop OpenGL 3.3 core through libepoxy, or OpenGL ES 3.0 (WebGL2)
// in the browser. Everything that differs between the two is behind these few names; drawing
// code includes this header instead of a GL header of its own.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

struct SDL_Window;

namespace dw::gl {

// The lines every shader of this build starts with: the GLSL version and, for GLSL ES, the
// default precisions. Shader sources carry no version line of their own.
const char* ShaderPrelude();
// Sets the SDL attributes of the context to create (before SDL_CreateWindow).
void RequestContextAttributes();
// False, with a reason in `error`, when the current context lacks what the renderer needs.
bool CheckContext(std::string& error);
// The quality level a first start uses, before the player picks one: what the devices this
// build runs on can usually afford.
int DefaultQualityLevel();
// How the context is named in messages ("OpenGL 3.3 core", "WebGL2").
const char* ContextName();
// The window's drawable in pixels as the display server has it. SDL's own figure follows what
// it asked for: with no window manager to honour a fullscreen request it reports the display's
// size while the window stays as it was.
void DrawableSize(SDL_Window* window, int& width, int& height);

}  // namespace dw::gl
