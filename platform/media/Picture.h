#pragma once
#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace dw {

// A picture the interface shows (a map preview, a cursor): shared and read-only, loaded through
// Assets by path under content/. A ".png" path is an image file; the model keeps only its size and
// the frontend decodes it. A ".json" path describes a picture the frontend draws itself: a flat
// colour with an optional label ({"width": 256, "height": 128, "color": [r, g, b, a],
// "label": "Camp"}; only width and height are required).
struct Picture {
    std::string path;  // as given to Assets ("pictures/camp.png")
    int width = 0;     // pixels
    int height = 0;
    bool isImageFile = false;
    Color color;        // fill of a described picture; white for image files
    std::string label;  // text drawn over a described picture
};

// Reads a picture from a full file path; nullptr with `error` naming the file and the reason.
std::shared_ptr<Picture> LoadPictureFile(const std::string& file, std::string& error);

}  // namespace dw
