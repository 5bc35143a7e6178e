#include "platform/content/Content.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/content/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/JsonText.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace dw {
namespace fs = std::filesystem;

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is for people.
std::string JsonReason(const std::exception& e) {
    std::string what = e.what();
    if (!what.empty() && what[0] == '[') {
        size_t close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
    }
    return what;
}

void AddUnique(std::vector<std::string>& list, const std::vector<std::string>& more) {
    for (const auto& m : more)
        if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
}

// Objects nest at most this deep in one file (the shipped content uses 4 levels). The loader, the
// clone and the destruction of an object tree recurse once per level, so the limit keeps a
// hostile file from running the stack out.
constexpr int kMaxDepth = 64;

// Loads one file. Errors carry the file, the object path and the field being read; a reference
// is resolved later, with the place it was written at, once every object of the file exists.
class FileLoader final : public LoadContext {
public:
    explicit FileLoader(std::string file) : file_(std::move(file)) {}

    LoadedContent SceneFile(std::string_view text) {
        Json doc;
        if (!Parse(text, doc)) return Finish();
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            FileError("expected {\"objects\": [...]}");
            return Finish();
        }
        for (const auto& item : doc.items())
            if (item.key() != "objects") FileError("unknown key \"" + item.key() + "\"");
        const Json& objects = doc["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            if (auto o = Build(objects[i], "", i, 1)) roots_.push_back(std::move(o));
        Complete();
        return Finish();
    }

    LoadedContent TemplateFile(std::string_view text) {
        Json doc;
        if (!Parse(text, doc)) return Finish();
        if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object()) {
            FileError("expected {\"object\": {...}}");
            return Finish();
        }
        for (const auto& item : doc.items())
            if (item.key() != "object") FileError("unknown key \"" + item.key() + "\"");
        if (auto o = Build(doc["object"], "", 0, 1)) roots_.push_back(std::move(o));
        Complete();
        return Finish();
    }

    // ---- LoadContext

    void Error(const std::string& reason) override {
        std::string line = file_ + ": ";
        if (!path_.empty()) line += path_ + ": ";
        if (!label_.empty()) line += label_ + ": ";
        errors_.push_back(line + reason);
    }

    void ResolveLater(const Json& value,
                      std::function<bool(const Json&, LoadContext&)> fn) override {
        pending_.push_back({value, std::move(fn), object_, path_, label_});
    }

    SceneObject* ObjectRef(const Json& value) override {
        if (!value.is_string() || value.get<std::string>().empty()) {
            Error("expected an object path \"Parent/Child\"");
            return nullptr;
        }
        return FindPath(value.get<std::string>());
    }

    Component* ComponentRef(const Json& value,
                            const std::function<bool(Component*)>& accepts) override {
        std::string text = value.is_string() ? value.get<std::string>() : std::string();
        size_t hash = text.find('#');
        if (hash == std::string::npos || hash + 1 == text.size()) {
            Error("expected a component reference \"Path/To/Object#Type\" or \"#Type\"");
            return nullptr;
        }
        std::string objectPath = text.substr(0, hash);
        std::string typeName = text.substr(hash + 1);
        SceneObject* holder = objectPath.empty() ? object_ : FindPath(objectPath);
        if (!holder) return nullptr;
        if (!Registry::Find(typeName)) {
            Error("unknown component type \"" + typeName + "\" in \"" + text + "\"");
            return nullptr;
        }
        bool wrongKind = false;
        for (const auto& c : holder->components()) {
            if (!c->type() || c->type()->name != typeName) continue;
            if (accepts(c.get())) return c.get();
            wrongKind = true;
        }
        std::string where = objectPath.empty() ? "this object" : "\"" + objectPath + "\"";
        Error(wrongKind ? typeName + " is not the kind of component this field holds"
                        : "no " + typeName + " on " + where);
        return nullptr;
    }

    TemplateRef Template(const Json& value) override {
        std::string text = value.is_string() ? value.get<std::string>() : std::string();
        if (text.size() < 2 || text[0] != '@') {
            Error("expected a template \"@path\"");
            return nullptr;
        }
        Resources::Outcome got = Resources::Load(text.substr(1));
        if (!got.ref) {
            Error(got.reason);
            AddUnique(errors_, got.errors);
        }
        return got.ref;
    }

    std::shared_ptr<const void> Asset(std::type_index type, const Json& value) override {
        if (!value.is_string() || value.get<std::string>().empty()) {
            Error("expected an asset path");
            return nullptr;
        }
        std::string why;
        auto asset = Assets::Load(type, value.get<std::string>(), why);
        if (!asset)
            Error("asset \"" + value.get<std::string>() +
                  "\": " + (why.empty() ? "cannot be loaded" : why));
        return asset;
    }

private:
    struct Pending {
        Json value;
        std::function<bool(const Json&, LoadContext&)> fn;
        SceneObject* object;
        std::string path;
        std::string label;
    };

    bool Parse(std::string_view text, Json& doc) {
        if (std::string nul = jsontext::NulByte(text); !nul.empty()) {
            FileError("invalid JSON: " + nul);
            return false;
        }
        try {
            doc = Json::parse(text.begin(), text.end());
            return true;
        } catch (const Json::exception& e) {
            FileError("invalid JSON: " + JsonReason(e));
            return false;
        }
    }

    void FileError(const std::string& reason) { errors_.push_back(file_ + ": " + reason); }

    // Sets where the errors that follow are said to be.
    void At(SceneObject* object, std::string path, std::string label) {
        object_ = object;
        path_ = std::move(path);
        label_ = std::move(label);
    }

    // Loads `j` with `fn`; a codec that fails without a reason still leaves an error.
    template <class F>
    void Read(const Json& j, F&& fn) {
        size_t before = errors_.size();
        if (!fn(j) && errors_.size() == before) Error("invalid value");
    }

    std::unique_ptr<SceneObject> Build(const Json& j, const std::string& parentPath, size_t index,
                                       int depth) {
        std::string placeholder = (parentPath.empty() ? "" : parentPath + "/") + "(object " +
                                  std::to_string(index + 1) + ")";
        At(nullptr, placeholder, "");
        if (!j.is_object()) {
            Error("expected an object {\"name\": ...}");
            return nullptr;
        }
        std::string name;
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
            Error("expected a \"name\"");
            name = placeholder.substr(parentPath.empty() ? 0 : parentPath.size() + 1);
        } else {
            name = j["name"].get<std::string>();
            if (name.find_first_of("/#") != std::string::npos)
                Error("a name may not hold '/' or '#'");
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto obj = std::make_unique<SceneObject>(name);
        SceneObject& o = *obj;

        for (const auto& item : j.items()) {
            // Named copies, not structured bindings: the lambdas below capture them.
            const std::string& key = item.key();
            const Json& value = item.value();
            At(&o, path, key);
            if (key == "name" || key == "components" || key == "children") continue;
            if (key == "tag") {
                Read(value, [&](const Json& v) {
                    std::string tag;
                    if (!Codec<std::string>::Load(v, tag, *this)) return false;
                    o.SetTag(tag);
                    return true;
                });
            } else if (key == "active") {
                Read(value, [&](const Json& v) {
                    bool active = true;
                    if (!Codec<bool>::Load(v, active, *this)) return false;
                    o.SetActive(active);  // free-standing: only the flag changes
                    return true;
                });
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Read(value, [&](const Json& v) {
                    Vec3 x{0};
                    if (!Codec<Vec3>::Load(v, x, *this)) return false;
                    if (key == "position")
                        o.SetLocalPosition(x);
                    else if (key == "rotation")
                        o.SetLocalRotation(Euler(x));
                    else
                        o.SetLocalScale(x);
                    return true;
                });
            } else {
                At(&o, path, "");
                Error("unknown key \"" + key + "\"");
            }
        }

        if (j.contains("components")) {
            const Json& comps = j["components"];
            At(&o, path, "components");
            if (!comps.is_array())
                Error("expected an array");
            else
                for (size_t i = 0; i < comps.size(); ++i) BuildComponent(o, path, comps[i], i);
        }
        if (j.contains("children")) {
            const Json& kids = j["children"];
            At(&o, path, "children");
            if (!kids.is_array())
                Error("expected an array");
            else if (depth >= kMaxDepth && !kids.empty())
                Error("objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
            else
                for (size_t i = 0; i < kids.size(); ++i)
                    if (auto child = Build(kids[i], path, i, depth + 1)) o.AddChild(std::move(child));
        }
        return obj;
    }

    void BuildComponent(SceneObject& o, const std::string& path, const Json& j, size_t index) {
        At(&o, path, "component " + std::to_string(index + 1));
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            Error("expected {\"type\": \"TypeName\", ...}");
            return;
        }
        std::string typeName = j["type"].get<std::string>();
        const TypeInfo* info = Registry::Find(typeName);
        At(&o, path, "");
        if (!info) {
            Error("unknown component type \"" + typeName + "\"");
            return;
        }
        std::unique_ptr<Component> made = info->create ? info->create() : nullptr;
        if (!made) {
            Error("component type \"" + typeName + "\" cannot be made by the loader");
            return;
        }
        Component& c = *o.AddComponent(std::move(made));
        for (const auto& [key, value] : j.items()) {
            if (key == "type") continue;
            At(&o, path, typeName + "." + key);
            if (key == "enabled") {
                Read(value, [&](const Json& v) {
                    bool enabled = true;
                    if (!Codec<bool>::Load(v, enabled, *this)) return false;
                    c.SetEnabled(enabled);
                    return true;
                });
                continue;
            }
            const FieldInfo* field = info->FindField(key);
            if (!field) {
                Error("unknown field");
                continue;
            }
            authored_.insert({&c, field});
            Read(value, [&](const Json& v) { return field->load(c, v, *this); });
        }
    }

    // "Root/Child/Grandchild" from the roots of the file. A path that could mean two objects is
    // an error: siblings may share a name, but then neither can be referred to by it.
    SceneObject* FindPath(const std::string& path) {
        std::vector<SceneObject*> level;
        for (auto& r : roots_) level.push_back(r.get());
        SceneObject* found = nullptr;
        size_t start = 0;
        while (true) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            SceneObject* next = nullptr;
            int matches = 0;
            for (SceneObject* o : level)
                if (o->name() == part) {
                    if (!next) next = o;
                    ++matches;
                }
            if (!next) {
                Error("no object \"" + path + "\"");
                return nullptr;
            }
            if (matches > 1) {
                Error("object path \"" + path + "\" is ambiguous (" + std::to_string(matches) +
                      " objects named \"" + part + "\")");
                return nullptr;
            }
            found = next;
            if (slash == std::string::npos) return found;
            start = slash + 1;
            level.clear();
            for (auto& ch : found->children()) level.push_back(ch.get());
        }
    }

    // Every object exists: resolve the references, wire what the file left out, check what is
    // required.
    void Complete() {
        for (auto& p : pending_) {
            At(p.object, p.path, p.label);
            size_t before = errors_.size();
            if (!p.fn(p.value, *this) && errors_.size() == before) Error("broken reference");
        }
        pending_.clear();
        std::function<void(SceneObject&)> wire = [&](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (const TypeInfo* t = c->type())
                    for (const auto& f : t->fields)
                        if (f.copyWhenLeftOut && !authored_.count({c.get(), &f})) f.copyWhenLeftOut(*c);
                Registry::ApplyWiring(*c);
            }
            for (const auto& ch : o.children()) wire(*ch);
        };
        std::function<void(SceneObject&)> check = [&](SceneObject& o) {
            for (const auto& c : o.components()) {
                const TypeInfo* t = c->type();
                if (!t) continue;
                for (const auto& f : t->fields) {
                    if (!f.required || f.isSet(*c) || authored_.count({c.get(), &f})) continue;
                    At(&o, o.Path(), t->name + "." + f.name);
                    Error(f.wire == Wire::None
                              ? "missing required reference"
                              : "missing required wiring (nothing for it to wire to)");
                }
            }
            for (const auto& ch : o.children()) check(*ch);
        };
        for (auto& r : roots_) wire(*r);
        for (auto& r : roots_) check(*r);
    }

    LoadedContent Finish() {
        LoadedContent out;
        out.file = file_;
        out.errors = std::move(errors_);
        if (out.errors.empty()) out.roots = std::move(roots_);
        return out;
    }

    std::string file_;
    std::vector<std::string> errors_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Pending> pending_;
    std::set<std::pair<const Component*, const FieldInfo*>> authored_;
    SceneObject* object_ = nullptr;
    std::string path_;
    std::string label_;
};

LoadedContent ReadAndLoad(const std::string& rel, bool isTemplate) {
    std::string label = ContentLoader::FileLabel(rel);
    std::string text, why;
    if (!Assets::ReadText(Assets::FullPath(rel), text, &why)) {
        LoadedContent out;
        out.file = label;
        out.errors.push_back(label + ": cannot read the file (" + why + ")");
        return out;
    }
    FileLoader loader(label);
    return isTemplate ? loader.TemplateFile(text) : loader.SceneFile(text);
}

}  // namespace

std::string ContentLoader::FileLabel(std::string_view relativePath) {
    fs::path root = fs::path(Assets::ContentRoot()).lexically_normal();
    if (root.filename().empty() && root.has_parent_path()) root = root.parent_path();  // "a/b/" -> "a/b"
    // The folder's own name; a folder at the top of the file system ("/dev", "/") keeps its
    // leading slash, so that the label is not read as a path inside the working folder.
    std::string name = root.filename().string();
    if (root.has_root_directory() && (root == root.root_path() || root.parent_path() == root.root_path()))
        name = root.string();
    if (!name.empty() && name.back() != '/') name += '/';
    return name + std::string(relativePath);
}

LoadedContent ContentLoader::LoadScene(std::string_view name) {
    return ReadAndLoad("scenes/" + std::string(name) + ".json", false);
}

LoadedContent ContentLoader::LoadSceneText(std::string file, std::string_view text) {
    FileLoader loader(std::move(file));
    return loader.SceneFile(text);
}

LoadedContent ContentLoader::LoadTemplateText(std::string file, std::string_view text) {
    FileLoader loader(std::move(file));
    return loader.TemplateFile(text);
}

LoadedContent ContentLoader::LoadTemplateFile(std::string_view path) {
    return ReadAndLoad("templates/" + std::string(path) + ".json", true);
}

std::vector<std::string> ContentLoader::ReadBuildList(std::vector<std::string>& errors) {
    std::string label = FileLabel("scenes.json");
    std::string text;
    std::string why;
    if (!Assets::ReadText(Assets::FullPath("scenes.json"), text, &why)) {
        errors.push_back(label + ": cannot read the file (" + why + ")");
        return {};
    }
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) {
        errors.push_back(label + ": invalid JSON: " + nul);
        return {};
    }
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        errors.push_back(label + ": invalid JSON: " + JsonReason(e));
        return {};
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array() ||
        doc.size() != 1) {
        errors.push_back(label + ": expected {\"scenes\": [\"MainMenu\", ...]}");
        return {};
    }
    std::vector<std::string> names;
    for (const auto& e : doc["scenes"]) {
        if (!e.is_string() || e.get<std::string>().empty()) {
            errors.push_back(label + ": build index " + std::to_string(names.size()) +
                             ": expected a scene name");
            names.emplace_back();
            continue;
        }
        std::string n = e.get<std::string>();
        if (std::find(names.begin(), names.end(), n) != names.end())
            errors.push_back(label + ": build index " + std::to_string(names.size()) + ": \"" + n +
                             "\" is already in the list");
        names.push_back(n);
    }
    return names;
}

}  // namespace dw
