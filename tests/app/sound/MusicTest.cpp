// The arena music: its scores, the choice of section from the match, and the band that plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sound/MusicDirector.h"
#include "app/sound/MusicScore.h"
#include "app/sound/MusicSynth.h"
#include "app/sound/FrequencyShare.h"
#include "platform/content/Assets.h"
#include "ScratchPath.h"

namespace {

std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string file = ScratchPath(name).string();
    std::ofstream(file) << text;
    return file;
}

MusicScore ContentScore(const char* name) {
    std::string error;
    auto score = LoadMusicScoreFile(dw::Assets::FullPath(std::string("music/") + name + ".json"), error);
    EXPECT_TRUE(score) << error;
    return score ? *score : MusicScore{};
}

std::vector<float> Play(MusicSynth& synth, double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * 44100) * 2);
    synth.Render(out.data(), static_cast<int>(out.size() / 2));
    return out;
}

double Rms(const std::vector<float>& x) {
    double e = 0;
    for (float v : x) e += static_cast<double>(v) * v;
    return std::sqrt(e / static_cast<double>(std::max<size_t>(1, x.size())));
}

}  // namespace

TEST(MusicScoreTest, TheGamesScoresLoadWithTheirSections) {
    for (const char* name : {"music", "music_lot", "music_camp", "music_station"}) {
        const MusicScore s = ContentScore(name);
        EXPECT_EQ(s.name, name);
        EXPECT_FALSE(s.progression.empty()) << name;
        EXPECT_TRUE(s.parts[static_cast<size_t>(MusicSection::Calm)]) << name;
    }
    // Each arena plays a wave and a frenzy wave its own way; the menu only has its calm.
    for (const char* arena : {"music_lot", "music_camp", "music_station"}) {
        const MusicScore s = ContentScore(arena);
        EXPECT_TRUE(s.parts[static_cast<size_t>(MusicSection::Fight)]) << arena;
        EXPECT_TRUE(s.parts[static_cast<size_t>(MusicSection::Frenzy)]) << arena;
        const auto& fight = s.PartFor(MusicSection::Fight);
        const auto& frenzy = s.PartFor(MusicSection::Frenzy);
        EXPECT_NE(fight.kick + fight.snare + fight.hat + fight.bass, frenzy.kick + frenzy.snare + frenzy.hat + frenzy.bass) << arena;
    }
    // A section left out plays another.
    const MusicScore menu = ContentScore("music");
    EXPECT_EQ(&menu.PartFor(MusicSection::Frenzy), &menu.PartFor(MusicSection::Calm));
    EXPECT_EQ(&menu.PartFor(MusicSection::Close), &menu.PartFor(MusicSection::Calm));
}

TEST(MusicScoreTest, ABadScoreNamesItsFileAndKey) {
    const std::string calm = R"("sections": {"calm": {"kick": "x...............")";
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"[1, 2]", "expected an object"},
        {"{\"tempo\": 100, " + calm + "}}}", "progression: missing"},
        {R"({"progression": [1, 4]})", "sections.calm: missing"},
        {R"({"progression": [1, 8], )" + calm + "}}}", "progression[1]: expected a whole number from 1 to 7"},
        {R"({"progression": [1], "tempo": 900, )" + calm + "}}}", "tempo: expected a number from 40 to 240"},
        {R"({"progression": [1], "scale": "lydian", )" + calm + "}}}", "scale: expected one of minor, dorian"},
        {R"({"progression": [1], "sections": {"calm": {"kick": "x..."}}})", "sections.calm.kick: expected 16 steps"},
        {R"({"progression": [1], "sections": {"calm": {"bass": "x-x-x-x-x-x-x-x?"}}})", "sections.calm.bass: expected 16 steps"},
        {R"({"progression": [1], "sections": {"calm": {"lead": 3}}})", "sections.calm.lead: expected a number from 0 to 1"},
        {R"({"progression": [1], "sections": {"calm": {"chords": "strum"}}})", "sections.calm.chords: expected one of none, pad"},
        {R"({"progression": [1], "sections": {"calm": {}, "boss": {}}})", "sections.boss: expected one of calm, fight"},
        {R"({"progression": [1], "sections": {"calm": {"tempo": 9}}})", "sections.calm.tempo: unknown key"},
        {R"({"progression": [1], "key": "A", )" + calm + "}}}", "key: unknown key"},
        {"{\"progression\": [1", "not valid JSON"},
    };
    for (const Case& c : cases) {
        const std::string file = WriteTemp("deadwave-score.json", c.text);
        std::string error;
        EXPECT_FALSE(LoadMusicScoreFile(file, error)) << c.text;
        EXPECT_NE(error.find(file + ": " + c.expected), std::string::npos) << c.text << "\n" << error;
    }
    std::string error;
    EXPECT_FALSE(LoadMusicScoreFile("/nonexistent/score.json", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(MusicDirectorTest, TheSectionFollowsTheMatch) {
    struct Moment {
        float time;
        MatchMood mood;
        MusicSection expected;
    };
    const MatchMood menu{};
    auto arena = [](bool chosen, bool alive, int wave, int zombies) { return MatchMood{true, chosen, alive, wave, zombies}; };
    const Moment match[] = {
        {0.0f, menu, MusicSection::Calm},
        {0.5f, arena(false, false, 1, 0), MusicSection::Calm},   // choosing a character
        {1.0f, arena(true, true, 1, 0), MusicSection::Calm},     // the first wave's number is up, nobody yet
        {2.0f, arena(true, true, 1, 1), MusicSection::Fight},    // the first zombie rises
        {3.0f, arena(true, true, 1, 0), MusicSection::Fight},    // shot at once, but more are coming
        {6.0f, arena(true, true, 1, 2), MusicSection::Fight},
        {7.0f, arena(true, true, 1, 2), MusicSection::Fight},
        {9.6f, arena(true, true, 1, 2), MusicSection::Calm},     // stragglers, none new for a while
        {12.0f, arena(true, true, 2, 3), MusicSection::Fight},   // the next wave
        {40.0f, arena(true, true, 5, 9), MusicSection::Frenzy},  // every fifth wave
        {41.0f, arena(true, false, 5, 9), MusicSection::Close},  // the character dies
        {45.0f, arena(false, false, 5, 9), MusicSection::Close}, // and is gone: still the close
        {50.0f, menu, MusicSection::Calm},                        // back in the menu
    };
    MusicDirector director;
    for (const Moment& m : match)
        EXPECT_EQ(director.Choose(m.mood, m.time), m.expected) << "at " << m.time << " s";
}

TEST(MusicSynthTest, TheSameScorePlaysTheSameAndTheSectionChangesAtTheBar) {
    const MusicScore score = ContentScore("music_lot");
    MusicSynth a(score), b(score);
    EXPECT_EQ(Play(a, 1.0), Play(b, 1.0));
    EXPECT_EQ(a.section(), MusicSection::Calm);
    a.Request(MusicSection::Fight);
    const double bar = score.BarSeconds();
    Play(a, bar - 1.05);  // the first bar is not over yet
    EXPECT_EQ(a.section(), MusicSection::Calm);
    EXPECT_EQ(a.bar(), 0);
    Play(a, 0.1);
    EXPECT_EQ(a.section(), MusicSection::Fight);
    EXPECT_EQ(a.bar(), 1);
    // A wave is louder than the wait between waves.
    MusicSynth calm(score), fight(score);
    fight.Request(MusicSection::Fight);
    Play(fight, bar + 0.01);
    Play(calm, bar + 0.01);
    EXPECT_GT(Rms(Play(fight, 4 * bar)), Rms(Play(calm, 4 * bar)) * 1.3);
}

TEST(MusicSynthTest, EveryArenasMusicCarriesOnASmallSpeakerAndNeverClips) {
    for (const char* name : {"music", "music_lot", "music_camp", "music_station"}) {
        const MusicScore score = ContentScore(name);
        for (MusicSection s : {MusicSection::Calm, MusicSection::Fight, MusicSection::Frenzy}) {
            MusicSynth synth(score);
            synth.Request(s);
            Play(synth, score.BarSeconds() + 0.01);
            const std::vector<float> x = Play(synth, 4 * score.BarSeconds());
            float peak = 0;
            for (float v : x) peak = std::max(peak, std::abs(v));
            EXPECT_LT(peak, 0.99f) << name << " " << MusicSectionName(s);
            EXPECT_GT(Rms(x), 0.02) << name << " " << MusicSectionName(s);
            // At most 6 dB lost when everything under 400 Hz is gone.
            EXPECT_GT(freqshare::ShareAbove(x, 2, 400), 0.25) << name << " " << MusicSectionName(s);
        }
    }
}

// The lead's phrases draw on the bar's number: a round of the progression later, the tune is
// another. A score with only a lead shows it.
TEST(MusicSynthTest, TheLeadDoesNotComeRoundTheSameWithinAWave) {
    const std::string file = WriteTemp("deadwave-lead.json", R"({"tempo": 120, "progression": [1, 6, 3, 7],
        "sections": {"calm": {"chords": "none", "lead": 0.8}}})");
    std::string error;
    const auto score = LoadMusicScoreFile(file, error);
    ASSERT_TRUE(score) << error;
    MusicSynth synth(*score);
    const double bar = score->BarSeconds();
    std::vector<std::vector<float>> rounds;
    for (int round = 0; round < 8; ++round) rounds.push_back(Play(synth, 4 * bar));  // 16 s each
    for (size_t i = 1; i < rounds.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            std::vector<float> d(rounds[i].size());
            for (size_t k = 0; k < d.size(); ++k) d[k] = rounds[i][k] - rounds[j][k];
            EXPECT_GT(Rms(d), Rms(rounds[i]) * 0.3) << "rounds " << j << " and " << i << " sound alike";
        }
}

TEST(MusicSynthTest, TheClosePlaysItsBarsAndTheMusicEnds) {
    MusicScore score = ContentScore("music_camp");
    MusicSynth synth(score);
    synth.Request(MusicSection::Fight);
    Play(synth, score.BarSeconds() * 1.5);
    synth.Request(MusicSection::Close);
    Play(synth, score.BarSeconds() * 0.6);
    EXPECT_EQ(synth.section(), MusicSection::Close);
    synth.Request(MusicSection::Calm);  // too late: the close plays out
    EXPECT_FALSE(synth.finished());
    const std::vector<float> close = Play(synth, score.BarSeconds() * score.closeBars);
    EXPECT_GT(Rms(close), 0.005);
    Play(synth, score.BarSeconds() * 1.5);
    EXPECT_TRUE(synth.finished());
    EXPECT_LT(Rms(Play(synth, 1.0)), 1e-4);
}
