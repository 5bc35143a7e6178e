#pragma once
// Draws the interface's ImGui lists with OpenGL. It sets every state it draws with and, after
// drawing, leaves the state the 3D renderer leaves at the end of its frame (see Draw), so it never
// asks the driver what the state is: in WebGL each glGet* waits for the GPU, and the backend that
// saves and restores the state around each frame made a dozen of those calls a frame.
#include <string>

#include "app/host/Gl.h"

struct ImDrawData;

class UiGl {
public:
    UiGl() = default;
    UiGl(const UiGl&) = delete;
    UiGl& operator=(const UiGl&) = delete;
    ~UiGl();

    // The buffers, and the program handed to the driver to link; false with the reason.
    bool Init(std::string& error);
    // Waits for the program's link (Draw does, the first time); false with the reason when it
    // did not link, and then nothing is drawn.
    bool FinishInit(std::string& error);
    // Builds the ImGui context's font atlas from the fonts added to it and makes it the atlas's
    // texture, in place of the one before.
    void UploadFonts();
    // Draws `data` over the framebuffer bound now. On return: blending on with
    // SRC_ALPHA / ONE_MINUS_SRC_ALPHA, depth test, culling and scissor off, depth writes on,
    // program, vertex array and the 2D texture of unit 0 unbound.
    void Draw(const ImDrawData& data);

private:
    GLuint program_ = 0;
    bool linked_ = false;
    GLint projection_ = -1;
    GLint atlas_ = -1;
    GLint coverage_ = -1;
    GLuint vao_ = 0;
    GLuint vertices_ = 0;
    GLuint indices_ = 0;
    GLuint font_ = 0;
};
