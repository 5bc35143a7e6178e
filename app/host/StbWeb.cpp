// The image codecs. On the desktop they come compiled in the system's stb library; the browser
// build compiles them from the same headers here.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
