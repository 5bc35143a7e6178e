#pragma once
#include <string>
#include <vector>

#include "platform/core/ObjectTemplate.h"

namespace dw {

// Templates by resource path: "Prefabs/PopupScore" is content/templates/Prefabs/PopupScore.json
// under the content folder (Assets::ContentRoot). A template is loaded once and kept for the run;
// a template whose file has errors is never cached, so the next call tries the file again.
// Changing the content folder empties the cache.
class Resources {
public:
    // The template, or nullptr. On failure `error` (when given) receives every error, one a line,
    // each naming its file; the log gets the same lines.
    static TemplateRef LoadTemplate(const std::string& path, std::string* error = nullptr);

    // The loader's view of a template load: why it failed, apart from the errors of the files.
    struct Outcome {
        TemplateRef ref;
        // Empty on success. A short reason the referring field can carry: `missing template "@x"
        // (no file content/templates/x.json)`, "template cycle: @a -> @b -> @a", `template "@x"
        // has errors`.
        std::string reason;
        // The errors of the template's own file and of the templates it uses in turn.
        std::vector<std::string> errors;
    };
    // As LoadTemplate, without writing to the log.
    static Outcome Load(const std::string& path);

    static void ClearCache();
};

}  // namespace dw
