#include "platform/media/Picture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/content/Assets.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/JsonText.h"

namespace dw {
namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

uint32_t BigEndian32(const unsigned char* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// The size from the header chunk, which a valid file has first, right after the signature.
bool ReadPngSize(std::ifstream& in, Picture& p, std::string& why) {
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) {
        why = "too short to be a PNG file";
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(head, head + 8, kSignature) ||
        std::string(reinterpret_cast<char*>(head + 12), 4) != "IHDR") {
        why = "not a PNG file";
        return false;
    }
    const uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
    // The PNG rules: each from 1 to 2^31 - 1.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        why = "a PNG file whose width or height is 0 or above 2147483647";
        return false;
    }
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    p.isImageFile = true;
    return true;
}

bool ReadDescribed(const std::string& file, Picture& p, std::string& why) {
    std::string text;
    if (!Assets::ReadText(file, text, &why)) return false;
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) {
        why = "not a JSON object: " + nul;
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    for (const auto& [key, v] : j.items()) {
        if (key == "width" || key == "height") {
            int n = 0;
            if (!jsonnumber::ToWholeInt(v, n) || n <= 0) {
                why = "\"" + key + "\" must be a whole number from 1 to 2147483647";
                return false;
            }
            (key == "width" ? p.width : p.height) = n;
        } else if (key == "color") {
            if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
                why = "\"color\" must be [r, g, b] or [r, g, b, a]";
                return false;
            }
            float f[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!jsonnumber::ToFloat(v[i], f[i])) {
                    why = "\"color\" must hold numbers";
                    return false;
                }
            }
            p.color = Color{f[0], f[1], f[2], f[3]};
        } else if (key == "label") {
            if (!v.is_string()) {
                why = "\"label\" must be a string";
                return false;
            }
            p.label = v.get<std::string>();
        } else {
            why = "unknown key \"" + key + "\" (keys: width, height, color, label)";
            return false;
        }
    }
    if (p.width == 0 || p.height == 0) {
        why = "\"width\" and \"height\" are required";
        return false;
    }
    return true;
}

[[maybe_unused]] const bool kRegistered = [] {
    Assets::RegisterLoader<Picture>(
        std::function<std::shared_ptr<const Picture>(const std::string&, std::string&)>(
            [](const std::string& path, std::string& error) -> std::shared_ptr<const Picture> {
                auto p = LoadPictureFile(Assets::FullPath(path), error);
                if (p) p->path = path;
                return p;
            }));
    return true;
}();

}  // namespace

std::shared_ptr<Picture> LoadPictureFile(const std::string& file, std::string& error) {
    auto p = std::make_shared<Picture>();
    p->path = file;
    std::string why;
    bool png = EndsWith(file, ".png");
    if (!png && !EndsWith(file, ".json")) {
        why = "a picture is a .png or a .json file";
    } else {
        std::error_code ec;
        std::ifstream in;
        // A folder opens as a stream whose first read throws; a FIFO would block.
        if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
        if (!in.is_open()) {
            why = "cannot open the file";
        } else {
            try {
                if (png ? ReadPngSize(in, *p, why) : ReadDescribed(file, *p, why)) return p;
            } catch (const std::ios_base::failure&) {
                why = "cannot read the file";  // thrown from the stream buffer (EIO)
            }
        }
    }
    error = file + ": " + why;
    return nullptr;
}

}  // namespace dw
