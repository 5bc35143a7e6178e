#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/host/Gl.h"

namespace dw::gl {

// A program of a vertex and a fragment shader (each after the build's prelude and `defines`; the
// fragment shader also after `fsLibrary`, shared functions), or 0 with the compiler's or linker's
// log in `error`. Shared by the 3D renderer and the interface.
GLuint Link(const char* vs, const char* fs, std::string& error, const char* defines = "", const char* fsLibrary = "");

// A new vertex array, bound and left bound, over new static buffers of `bytes` of vertices and
// of `count` indices (32-bit); the caller points its attributes.
void StaticMesh(const void* vertices, size_t bytes, const uint32_t* indices, size_t count, GLuint& vao, GLuint& vbo, GLuint& ebo);

// Link in two halves, so that the driver compiles while the program goes on with other work:
// StartLink hands the compiles and the link to the driver and returns the program's name without
// waiting; FinishLink waits for it and keeps it when it linked, else deletes it, sets `program`
// to 0 and puts the compiler's or linker's log in `error`.
GLuint StartLink(const char* vs, const char* fs, const char* defines = "", const char* fsLibrary = "");
bool FinishLink(GLuint& program, std::string& error);

}  // namespace dw::gl
