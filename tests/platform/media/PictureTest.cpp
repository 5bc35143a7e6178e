#include "platform/media/Picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// Whatever stands at a picture's path, the loader answers with a picture or a reason, never a
// throw: a folder (whose first read throws inside the stream), a PNG header with a zero or
// too-large size, a described picture past an int.
TEST(PictureTest, BadFilesGiveAReasonNamingTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("dw_picture_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.png");
    fs::create_directories(dir / "folder.json");
    auto png = [](uint32_t w, uint32_t h) {
        std::string b = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
        return b;
    };
    std::ofstream(dir / "zero.png", std::ios::binary) << png(0, 10);
    std::ofstream(dir / "huge.png", std::ios::binary) << png(0x80000000u, 10);
    std::ofstream(dir / "fine.png", std::ios::binary) << png(640, 480);
    std::ofstream(dir / "wide.json") << R"({"width": 1e20, "height": 10})";
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"folder.png", "cannot open the file"},
        {"folder.json", "cannot open the file"},
        {"zero.png", "a PNG file whose width or height is 0 or above 2147483647"},
        {"huge.png", "a PNG file whose width or height is 0 or above 2147483647"},
        {"wide.json", "\"width\" must be a whole number from 1 to 2147483647"},
    };
    for (const Case& c : cases) {
        const std::string file = (dir / c.file).string();
        std::string error;
        EXPECT_EQ(dw::LoadPictureFile(file, error), nullptr) << c.file;
        EXPECT_EQ(error, file + ": " + c.reason);
    }
    std::string error;
    auto fine = dw::LoadPictureFile((dir / "fine.png").string(), error);
    ASSERT_NE(fine, nullptr) << error;
    EXPECT_EQ(fine->width, 640);
    EXPECT_EQ(fine->height, 480);
    fs::remove_all(dir);
}
