#pragma once
// Scenes and templates from the content folder. content/README.md describes the files.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ObjectTemplate.h"
#include "platform/content/Resources.h"
#include "platform/core/SceneObject.h"

namespace dw {

// The objects of one scene or template file, built free-standing: they are in no scene, so none
// of their components' steps has run. When the file has errors, `roots` is empty and `errors`
// holds every error of the file (and of the templates it uses), each one line of the form
//   content/scenes/ParkingLot.json: Canvas UI/HUD/Health: Text.fontSize: expected a number
struct LoadedContent {
    std::string file;  // the file as messages name it: "content/scenes/Camp.json"
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// The strict loader. It builds every object and component of a file, then resolves the
// references, then runs the editor-time wiring of the fields the file leaves out, then checks the
// required fields. Files are read from the content folder (Assets::ContentRoot).
class ContentLoader {
public:
    // scenes/<name>.json.
    static LoadedContent LoadScene(std::string_view name);
    // A scene from text; `file` names it in messages.
    static LoadedContent LoadSceneText(std::string file, std::string_view text);
    // templates/<path>.json, uncached: one root. Game code uses Resources::LoadTemplate.
    static LoadedContent LoadTemplateFile(std::string_view path);
    // A template from text, uncached; `file` names it in messages.
    static LoadedContent LoadTemplateText(std::string file, std::string_view text);
    // The build list, scenes.json: scene names by build index. Problems go to `errors`.
    static std::vector<std::string> ReadBuildList(std::vector<std::string>& errors);
    // How a file under the content folder is named in messages: the folder's own name, then the
    // path inside it ("content/scenes/Camp.json").
    static std::string FileLabel(std::string_view relativePath);
};

// Every error of the content under `contentDir`: the build list, every scene it names, every
// template under templates/ and every asset they refer to. Empty when the content is sound.
// Points the content folder at `contentDir` while it runs and back afterwards (which empties the
// asset and template caches).
std::vector<std::string> CheckContent(const std::string& contentDir);

}  // namespace dw
