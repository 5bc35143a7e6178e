#pragma once
#include <string>

#include "app/host/Gl.h"

namespace dw::gl {

// A program of a vertex and a fragment shader (each after the build's prelude and `defines`; the
// fragment shader also after `fsLibrary`, shared functions), or 0 with the compiler's or linker's
// log in `error`. Shared by the 3D renderer and the interface.
GLuint Link(const char* vs, const char* fs, std::string& error, const char* defines = "", const char* fsLibrary = "");

}  // namespace dw::gl
