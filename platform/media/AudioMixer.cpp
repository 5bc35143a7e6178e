// Decibels, and the mixers sources play through.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/media/Audio.h"
#include "platform/media/AudioJson.h"

namespace dw {

using namespace audiojson;

// ---- Decibels

float LinearToDecibels(float v) {
    if (!(v > 0)) return kSilenceDecibels;
    return std::max(kSilenceDecibels, 20.0f * std::log10(v));
}

float DecibelsToLinear(float dB) {
    if (!(dB > kSilenceDecibels)) return 0;
    return std::pow(10.0f, dB / 20.0f);
}

// ---- Mixers

void AudioMixer::Expose(std::string parameter, float defaultDb) {
    params_[std::move(parameter)] = Param{defaultDb, defaultDb};
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    it->second.db =
        std::isnan(dB) ? kSilenceDecibels : std::clamp(dB, kSilenceDecibels, kMaxDecibels);
    return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return std::nullopt;
    return it->second.db;
}

bool AudioMixer::HasParameter(std::string_view parameter) const {
    return params_.find(parameter) != params_.end();
}

void AudioMixer::ResetParameters() const {
    for (auto& [n, p] : params_) p.db = p.defaultDb;
}

float AudioMixer::GroupGain(std::string_view group) const {
    if (groups.empty()) return 1;
    const Group* g = &groups.front();
    for (const Group& x : groups)
        if (x.name == group) g = &x;
    float db = 0;
    for (const std::string& p : g->parameters) {
        float v = GetFloat(p).value_or(0);
        if (v <= kSilenceDecibels) return 0;
        db += v;
    }
    return DecibelsToLinear(std::min(db, kMaxDecibels));
}

std::shared_ptr<AudioMixer> LoadMixerFile(const std::string& file, std::string& error) {
    return Read<std::shared_ptr<AudioMixer>>(file, error, [&](const OJson& j) {
        auto m = std::make_shared<AudioMixer>();
        m->name = Stem(file);
        const OJson* groups = nullptr;
        bool sawParams = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "name") {
                m->name = String(*it, k);
            } else if (k == "parameters") {
                if (!it->is_object() || it->empty())
                    throw Failure{k,
                                  "expected an object of exposed parameters in dB, such as "
                                  "{\"MusicVol\": 0}"};
                for (auto p = it->begin(); p != it->end(); ++p)
                    m->Expose(p.key(),
                              Number(*p, "parameters." + p.key(), kSilenceDecibels, kMaxDecibels));
                sawParams = true;
            } else if (k == "groups") {
                groups = &*it;
            } else {
                throw Failure{k, "unknown key (expected name, parameters, groups)"};
            }
        }
        if (!sawParams) throw Failure{"parameters", "missing"};
        if (!groups) throw Failure{"groups", "missing"};
        if (!groups->is_array() || groups->empty())
            throw Failure{"groups", "expected a non-empty array of groups"};
        std::set<std::string> names;
        for (size_t i = 0; i < groups->size(); ++i) {
            const OJson& g = (*groups)[i];
            const std::string at = fmt::format("groups[{}]", i);
            if (!g.is_object())
                throw Failure{at, "expected an object {\"name\": ..., \"parameters\": [...]}"};
            AudioMixer::Group group;
            bool sawName = false;
            for (auto it = g.begin(); it != g.end(); ++it) {
                const std::string key = at + "." + it.key();
                if (it.key() == "name") {
                    group.name = String(*it, key);
                    if (!names.insert(group.name).second)
                        throw Failure{key, "a group of that name comes earlier"};
                    sawName = true;
                } else if (it.key() == "parameters") {
                    if (!it->is_array()) throw Failure{key, "expected an array of parameter names"};
                    for (size_t p = 0; p < it->size(); ++p) {
                        std::string pk = fmt::format("{}[{}]", key, p);
                        std::string name = String((*it)[p], pk);
                        if (!m->HasParameter(name))
                            throw Failure{pk, "\"" + name + "\" is not an exposed parameter"};
                        group.parameters.push_back(name);
                    }
                } else {
                    throw Failure{key, "unknown key (expected name, parameters)"};
                }
            }
            if (!sawName) throw Failure{at + ".name", "missing"};
            m->groups.push_back(std::move(group));
        }
        return m;
    });
}

namespace {
const bool kMixerLoader = [] {
    Assets::RegisterLoader<AudioMixer>(
        [](const std::string& path, std::string& error) -> std::shared_ptr<const AudioMixer> {
            return LoadMixerFile(Assets::FullPath(WithJson(path)), error);
        });
    return true;
}();
}  // namespace


}  // namespace dw
