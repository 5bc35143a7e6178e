#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/media/Picture.h"

namespace dw {

// The size of the game's screen in pixels, set by the frontend when its window changes size (and
// by tests). Screen coordinates run from the bottom-left corner.
class Screen : public EngineSystem {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    explicit Screen(Engine&) {}
    int width() const { return width_; }
    int height() const { return height_; }
    // Sizes below one pixel are raised to one.
    void SetSize(int width, int height);
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    // The screen of `engine`, or nullptr when it has none.
    static const Screen* Of(const Engine& engine) { return engine.system<Screen>(); }

private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
};

// The graphics quality levels, in order, and the one in use. The frontend reads the level.
class QualitySettings : public EngineSystem {
public:
    explicit QualitySettings(Engine&) {}
    const std::vector<std::string>& names() const { return names_; }
    // Replaces the list of levels (at least one name); the level is clamped into the new range.
    void SetNames(std::vector<std::string> names);
    int GetQualityLevel() const { return level_; }
    // Clamps `index` to the range of levels. `applyExpensiveChanges` asks the frontend to apply
    // the costly parts (anti-aliasing) at once.
    void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    // The level used while the player has chosen none (2, High, unless the frontend knows its
    // device affords less). Setting it also sets the level in use.
    int defaultLevel() const { return default_; }
    void SetDefaultLevel(int index);
    const std::string& levelName() const { return names_[static_cast<size_t>(level_)]; }
    // How many times a level was set, and whether the last set asked for the expensive changes.
    int setCount() const { return setCount_; }
    bool expensiveChangesApplied() const { return expensive_; }

private:
    std::vector<std::string> names_{"Low", "Medium", "High", "Ultra"};
    int level_ = 2;
    int default_ = 2;
    int setCount_ = 0;
    bool expensive_ = true;
};

enum class CursorMode { Auto, ForceSoftware };

// The pointer's cursor image: a picture asset, or a name the frontend resolves; the hot spot is in
// pixels from the image's top-left corner. No image means the system's arrow. Auto mode lets the
// frontend use a hardware cursor where it can.
class Cursor : public EngineSystem {
public:
    explicit Cursor(Engine&) {}
    void SetCursor(std::shared_ptr<const Picture> image, Vec2 hotspot,
                   CursorMode mode = CursorMode::Auto);
    void SetCursor(std::string imageName, Vec2 hotspot, CursorMode mode = CursorMode::Auto);
    // Back to the system's arrow.
    void Reset();

    const std::shared_ptr<const Picture>& image() const { return image_; }
    const std::string& imageName() const { return imageName_; }
    bool HasImage() const { return image_ != nullptr || !imageName_.empty(); }
    Vec2 hotspot() const { return hotspot_; }
    CursorMode mode() const { return mode_; }
    bool visible = true;

private:
    std::shared_ptr<const Picture> image_;
    std::string imageName_;
    Vec2 hotspot_{0};
    CursorMode mode_ = CursorMode::Auto;
};

}  // namespace dw
