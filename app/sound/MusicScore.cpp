#include "app/sound/MusicScore.h"

#include <fmt/format.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/JsonNumber.h"
#include "platform/media/AudioJson.h"

namespace {

using dw::audiojson::Choice;
using dw::audiojson::Failure;
using dw::audiojson::OJson;

float Number(const OJson& j, const std::string& key, float lo, float hi) {
    float v = 0;
    if (!j.is_number() || !dw::jsonnumber::ToFloat(j, v) || !(v >= lo && v <= hi))
        throw Failure{key, fmt::format("expected a number from {} to {}", lo, hi)};
    return v;
}

int Whole(const OJson& j, const std::string& key, int lo, int hi) {
    if (!j.is_number_integer() || j.get<long long>() < lo || j.get<long long>() > hi)
        throw Failure{key, fmt::format("expected a whole number from {} to {}", lo, hi)};
    return static_cast<int>(j.get<long long>());
}

// 16 steps of the given characters.
std::string Pattern(const OJson& j, const std::string& key, std::string_view allowed) {
    const std::string what = fmt::format("expected 16 steps, each one of \"{}\"", allowed);
    if (!j.is_string()) throw Failure{key, what};
    std::string s = j.get<std::string>();
    if (s.size() != 16 || s.find_first_not_of(allowed) != std::string::npos) throw Failure{key, what};
    return s;
}

MusicScore::Part ReadPart(const OJson& j, const std::string& at) {
    if (!j.is_object()) throw Failure{at, "expected an object"};
    MusicScore::Part p;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string key = at + "." + k;
        if (k == "kick") p.kick = Pattern(*it, key, "xo.");
        else if (k == "snare") p.snare = Pattern(*it, key, "xo.");
        else if (k == "hat") p.hat = Pattern(*it, key, "xo.");
        else if (k == "bass") p.bass = Pattern(*it, key, "xo.-");
        else if (k == "chords")
            p.chords = Choice<MusicScore::Chords>(*it, key,
                                                  {{"none", MusicScore::Chords::None},
                                                   {"pad", MusicScore::Chords::Pad},
                                                   {"stabs", MusicScore::Chords::Stabs},
                                                   {"arp", MusicScore::Chords::Arp}});
        else if (k == "lead") p.lead = Number(*it, key, 0, 1);
        else if (k == "leadOctave") p.leadOctave = Whole(*it, key, 0, 2);
        else if (k == "level") p.level = Number(*it, key, 0, 2);
        else
            throw Failure{key, "unknown key (expected kick, snare, hat, bass, chords, lead, leadOctave, level)"};
    }
    return p;
}

MusicScore ReadScore(const OJson& j, const std::string& file) {
    if (!j.is_object()) throw Failure{"", "expected an object"};
    MusicScore s;
    s.name = std::filesystem::path(file).stem().string();
    bool sawProgression = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "tempo") s.tempo = Number(*it, k, 40, 240);
        else if (k == "root") s.root = Whole(*it, k, 36, 72);
        else if (k == "scale")
            s.scale = Choice<MusicScore::Scale>(*it, k,
                                                {{"minor", MusicScore::Scale::Minor},
                                                 {"dorian", MusicScore::Scale::Dorian},
                                                 {"phrygian", MusicScore::Scale::Phrygian},
                                                 {"harmonic", MusicScore::Scale::Harmonic}});
        else if (k == "lead")
            s.lead = Choice<MusicScore::Wave>(*it, k,
                                              {{"sine", MusicScore::Wave::Sine},
                                               {"square", MusicScore::Wave::Square},
                                               {"saw", MusicScore::Wave::Saw},
                                               {"triangle", MusicScore::Wave::Triangle}});
        else if (k == "seed") {
            if (!dw::jsonnumber::ToUint32(*it, s.seed)) throw Failure{k, "expected a whole number from 0 to 4294967295"};
        } else if (k == "closeBars") s.closeBars = Whole(*it, k, 1, 16);
        else if (k == "progression") {
            if (!it->is_array() || it->empty() || it->size() > 32)
                throw Failure{k, "expected 1 to 32 scale degrees (1 to 7), one chord a bar"};
            for (size_t i = 0; i < it->size(); ++i)
                s.progression.push_back(Whole((*it)[i], fmt::format("progression[{}]", i), 1, 7));
            sawProgression = true;
        } else if (k == "sections") {
            if (!it->is_object()) throw Failure{k, "expected an object of sections (calm, fight, frenzy, close)"};
            for (auto p = it->begin(); p != it->end(); ++p) {
                const std::string key = "sections." + p.key();
                const auto section = Choice<MusicSection>(OJson(p.key()), key,
                                                          {{"calm", MusicSection::Calm},
                                                           {"fight", MusicSection::Fight},
                                                           {"frenzy", MusicSection::Frenzy},
                                                           {"close", MusicSection::Close}});
                s.parts[static_cast<size_t>(section)] = ReadPart(*p, key);
            }
        } else {
            throw Failure{k, "unknown key (expected tempo, root, scale, lead, seed, closeBars, progression, sections)"};
        }
    }
    if (!sawProgression) throw Failure{"progression", "missing (scale degrees, one chord a bar)"};
    if (!s.parts[static_cast<size_t>(MusicSection::Calm)]) throw Failure{"sections.calm", "missing"};
    return s;
}

}  // namespace

const char* MusicSectionName(MusicSection s) {
    switch (s) {
        case MusicSection::Calm: return "calm";
        case MusicSection::Fight: return "fight";
        case MusicSection::Frenzy: return "frenzy";
        case MusicSection::Close: return "close";
    }
    return "calm";
}

const MusicScore::Part& MusicScore::PartFor(MusicSection s) const {
    auto at = [&](MusicSection x) -> const std::optional<Part>& { return parts[static_cast<size_t>(x)]; };
    if (at(s)) return *at(s);
    if (s == MusicSection::Frenzy && at(MusicSection::Fight)) return *at(MusicSection::Fight);
    return *at(MusicSection::Calm);
}

std::optional<MusicScore> LoadMusicScoreFile(const std::string& file, std::string& error) {
    try {
        const OJson j = dw::audiojson::ReadJsonFile(file);
        return ReadScore(j, file);
    } catch (const Failure& f) {
        error = dw::audiojson::Message(file, f);
        return std::nullopt;
    }
}
