#include "app/render/GlProgram.h"

namespace dw::gl {
namespace {

GLuint Compile(GLenum type, const char* source, const char* defines, const char* library) {
    GLuint s = glCreateShader(type);
    const char* parts[4] = {dw::gl::ShaderPrelude(), defines, library, source};
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    return s;
}

// The first attached shader that did not compile, with its log; asked only once the link failed,
// since every question to the driver waits for it.
bool CompileFailure(GLuint program, std::string& error) {
    GLuint shaders[2] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint ok = 0;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
        if (ok) continue;
        char log[2048] = {};
        glGetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        return true;
    }
    return false;
}

}  // namespace

GLuint StartLink(const char* vs, const char* fs, const char* defines, const char* fsLibrary) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, defines, "");
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, defines, fsLibrary);
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Marked for deletion: they go with the program, and stay readable while attached.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

void StaticMesh(const void* vertices, size_t bytes, const uint32_t* indices, size_t count, GLuint& vao, GLuint& vbo, GLuint& ebo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(uint32_t)), indices, GL_STATIC_DRAW);
}

bool FinishLink(GLuint& program, std::string& error) {
    if (!program) {
        error = "no shader program could be made";
        return false;
    }
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return true;
    if (!CompileFailure(program, error)) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
    }
    glDeleteProgram(program);
    program = 0;
    return false;
}

GLuint Link(const char* vs, const char* fs, std::string& error, const char* defines, const char* fsLibrary) {
    GLuint p = StartLink(vs, fs, defines, fsLibrary);
    return FinishLink(p, error) ? p : 0;
}

}  // namespace dw::gl
