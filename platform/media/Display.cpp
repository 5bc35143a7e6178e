#include "platform/media/Display.h"

#include <algorithm>

namespace dw {

void Screen::SetSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void QualitySettings::SetNames(std::vector<std::string> names) {
    if (names.empty()) return;
    names_ = std::move(names);
    level_ = std::clamp(level_, 0, static_cast<int>(names_.size()) - 1);
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    level_ = std::clamp(index, 0, static_cast<int>(names_.size()) - 1);
    expensive_ = applyExpensiveChanges;
    ++setCount_;
}

void QualitySettings::SetDefaultLevel(int index) {
    default_ = std::clamp(index, 0, static_cast<int>(names_.size()) - 1);
    level_ = default_;
}

void Cursor::SetCursor(std::shared_ptr<const Picture> image, Vec2 hotspot, CursorMode mode) {
    image_ = std::move(image);
    imageName_ = image_ ? image_->path : std::string();
    hotspot_ = hotspot;
    mode_ = mode;
}

void Cursor::SetCursor(std::string imageName, Vec2 hotspot, CursorMode mode) {
    image_.reset();
    imageName_ = std::move(imageName);
    hotspot_ = hotspot;
    mode_ = mode;
}

void Cursor::Reset() { SetCursor(std::string(), Vec2{0}, CursorMode::Auto); }

}  // namespace dw
