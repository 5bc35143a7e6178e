#include "platform/PrefStore.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Names of the entries of a folder, sorted.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Log lines that mention `text`.
int LogLinesMentioning(const std::string& text) {
    const auto& lines = dw::Log::Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Every test gets its own empty folder, and a clean log.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "deadwave-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ / "prefs.json";
        dw::Log::Clear();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    fs::path path_;
};

}  // namespace

TEST_F(PrefStoreTest, ValuesSurviveARestart) {
    {
        dw::PrefStore store(path_.string());
        store.SetInt("Camp", 5);
        store.SetInt("Parking Lot", -12345);
        store.SetFloat("MusicVolume", 0.3f);
        store.SetFloat("SFXVolume", 1e-7f);
        store.SetString("Name", "Zoë ∞");
        store.SetInt("Quality", 1);
        store.SetInt("Quality", 2);  // overwritten
    }
    dw::PrefStore again(path_.string());
    EXPECT_EQ(again.GetInt("Camp", 0), 5);
    EXPECT_EQ(again.GetInt("Parking Lot", 0), -12345);
    EXPECT_EQ(again.GetFloat("MusicVolume", 0.5f), 0.3f);  // exactly the same float
    EXPECT_EQ(again.GetFloat("SFXVolume", 0.5f), 1e-7f);
    EXPECT_EQ(again.GetString("Name", ""), "Zoë ∞");
    EXPECT_EQ(again.GetInt("Quality", 0), 2);
    EXPECT_TRUE(dw::Log::Lines().empty());
    // No temporary file is left behind by successful writes.
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefStoreTest, FileFormatKeepsIntsAndFloatsApart) {
    {
        dw::PrefStore store(path_.string());
        store.SetInt("Camp", 5);
        store.SetFloat("MusicVolume", 0.5f);
        store.SetFloat("Whole", 2.0f);
    }
    std::string text = ReadFile(path_);
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"int\": 5"), std::string::npos) << text;
    EXPECT_NE(text.find("\"float\": 0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("\"float\": 2.0"), std::string::npos) << text;

    dw::PrefStore again(path_.string());
    EXPECT_EQ(again.GetFloat("Whole", 0.0f), 2.0f);
    EXPECT_EQ(again.GetInt("Whole", 7), 7);
}

TEST_F(PrefStoreTest, AbsentKeysGiveTheDefault) {
    dw::PrefStore store(path_.string());
    EXPECT_FALSE(store.HasKey("Gas Station"));
    EXPECT_EQ(store.GetInt("Gas Station", 0), 0);
    EXPECT_EQ(store.GetInt("Quality", 2), 2);
    EXPECT_EQ(store.GetFloat("MusicVolume", 0.5f), 0.5f);
    EXPECT_EQ(store.GetString("Name", "none"), "none");
    // Reading writes nothing.
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(dw::Log::Lines().empty());
}

TEST_F(PrefStoreTest, KindMismatchGivesTheDefault) {
    dw::PrefStore store(path_.string());
    store.SetFloat("MusicVolume", 0.75f);
    store.SetInt("Camp", 3);
    store.SetString("Name", "7");
    EXPECT_EQ(store.GetInt("MusicVolume", 9), 9);
    EXPECT_EQ(store.GetString("MusicVolume", "d"), "d");
    EXPECT_EQ(store.GetFloat("Camp", 0.25f), 0.25f);
    EXPECT_EQ(store.GetInt("Name", 1), 1);
    EXPECT_TRUE(store.HasKey("MusicVolume"));

    // Setting another kind replaces the value.
    store.SetInt("MusicVolume", 1);
    EXPECT_EQ(store.GetInt("MusicVolume", 0), 1);
    EXPECT_EQ(store.GetFloat("MusicVolume", 0.5f), 0.5f);
    dw::PrefStore again(path_.string());
    EXPECT_EQ(again.GetInt("MusicVolume", 0), 1);
    EXPECT_TRUE(dw::Log::Lines().empty());
}

TEST_F(PrefStoreTest, DeleteKeyIsPersisted) {
    {
        dw::PrefStore store(path_.string());
        store.SetInt("Camp", 4);
        store.SetInt("ParkingLot", 8);
        store.DeleteKey("Camp");
        store.DeleteKey("Absent");
        EXPECT_FALSE(store.HasKey("Camp"));
        EXPECT_EQ(store.GetInt("Camp", -1), -1);
    }
    dw::PrefStore again(path_.string());
    EXPECT_FALSE(again.HasKey("Camp"));
    EXPECT_EQ(again.GetInt("ParkingLot", 0), 8);
}

TEST_F(PrefStoreTest, NonFiniteFloatsRoundTrip) {
    {
        dw::PrefStore store(path_.string());
        store.SetFloat("a", std::numeric_limits<float>::infinity());
        store.SetFloat("b", -std::numeric_limits<float>::infinity());
        store.SetFloat("c", std::numeric_limits<float>::quiet_NaN());
        store.SetFloat("d", std::numeric_limits<float>::max());
    }
    dw::PrefStore again(path_.string());
    EXPECT_EQ(again.GetFloat("a", 0.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(again.GetFloat("b", 0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(again.GetFloat("c", 0.0f)));
    EXPECT_EQ(again.GetFloat("d", 0.0f), std::numeric_limits<float>::max());
    EXPECT_TRUE(dw::Log::Lines().empty());
}

TEST_F(PrefStoreTest, MissingFolderIsCreatedAtTheFirstWrite) {
    fs::path nested = dir_ / "data" / "deadwave" / "prefs.json";
    {
        dw::PrefStore store(nested.string());
        store.SetInt("Camp", 1);
    }
    EXPECT_EQ(dw::PrefStore(nested.string()).GetInt("Camp", 0), 1);
}

// A crash after the temporary file is complete but before the rename: the real file keeps the
// old values, and a fresh store is not confused by the temporary file left behind.
TEST_F(PrefStoreTest, CrashBeforeRenameKeepsTheOldValues) {
    {
        dw::PrefStore store(path_.string());
        store.SetInt("Camp", 5);
        store.SetFloat("MusicVolume", 0.5f);
    }
    const std::string before = ReadFile(path_);
    {
        dw::PrefStore store(path_.string());
        store.failBeforeRename = true;
        store.SetInt("Camp", 9);
        EXPECT_EQ(store.GetInt("Camp", 0), 9);  // the running game still has the new value
    }
    EXPECT_EQ(ReadFile(path_), before);
    auto names = Entries(dir_);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "prefs.json");
    EXPECT_EQ(names[1].rfind("prefs.json.tmp-", 0), 0u) << names[1];

    // A torn temporary file written by hand does not matter either.
    WriteFile(dir_ / "prefs.json.tmp-torn", "{\"version\":1,\"values\":{\"Camp\":{\"in");

    dw::PrefStore fresh(path_.string());
    EXPECT_EQ(fresh.GetInt("Camp", 0), 5);
    EXPECT_EQ(fresh.GetFloat("MusicVolume", 0.0f), 0.5f);
    EXPECT_TRUE(dw::Log::Lines().empty());
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.corrupt-1"));

    fresh.SetInt("Camp", 6);
    EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 6);
}

TEST_F(PrefStoreTest, CorruptFileIsSetAsideAndLoggedOnce) {
    const std::string garbage = "{\"version\":1,\"values\":{\"Camp\":";
    WriteFile(path_, garbage);

    dw::PrefStore store;
    EXPECT_FALSE(store.Open(path_.string()));
    EXPECT_EQ(store.GetInt("Camp", 0), 0);
    EXPECT_FALSE(store.HasKey("Camp"));
    EXPECT_EQ(LogLinesMentioning(path_.string()), 1);
    EXPECT_EQ(dw::Log::Lines().size(), 1u);
    EXPECT_NE(dw::Log::Lines()[0].find("prefs.json.corrupt-1"), std::string::npos);

    // The bad file is kept, byte for byte, under the new name; the real name is free.
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-1"), garbage);

    // Going on: reads do not log again, and a write makes a good file.
    store.GetInt("Camp", 0);
    store.SetInt("Camp", 2);
    EXPECT_EQ(dw::Log::Lines().size(), 1u);
    EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 2);
    EXPECT_EQ(dw::Log::Lines().size(), 1u);
}

TEST_F(PrefStoreTest, SecondCorruptFileDoesNotOverwriteTheFirst) {
    WriteFile(path_, "not json");
    dw::PrefStore first(path_.string());
    WriteFile(path_, "[1, 2, 3]");
    dw::PrefStore second(path_.string());
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-1"), "not json");
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-2"), "[1, 2, 3]");
    EXPECT_EQ(dw::Log::Lines().size(), 2u);
}

TEST_F(PrefStoreTest, WrongShapesAreCorrupt) {
    const std::vector<std::string> bad = {
        "",
        "\"just a string\"",
        "{\"values\":{}}",                                               // no version
        "{\"version\":2,\"values\":{}}",                                 // another version
        "{\"version\":1}",                                               // no values
        "{\"version\":1,\"values\":[]}",                                 // values not an object
        "{\"version\":1,\"values\":{\"Camp\":5}}",                       // bare value, no kind
        "{\"version\":1,\"values\":{\"Camp\":{\"int\":1.5}}}",           // float in an int
        "{\"version\":1,\"values\":{\"Camp\":{\"int\":\"5\"}}}",         // string in an int
        "{\"version\":1,\"values\":{\"Camp\":{\"int\":5000000000}}}",    // past 32 bits
        "{\"version\":1,\"values\":{\"V\":{\"float\":\"loud\"}}}",       // string in a float
        "{\"version\":1,\"values\":{\"V\":{\"float\":1e300}}}",          // past a float
        "{\"version\":1,\"values\":{\"N\":{\"string\":3}}}",             // number in a string
        "{\"version\":1,\"values\":{\"N\":{\"bool\":true}}}",            // unknown kind
        "{\"version\":1,\"values\":{\"N\":{\"int\":1,\"float\":1.0}}}",  // two kinds
    };
    for (const auto& text : bad) {
        dw::Log::Clear();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(path_, text);
        dw::PrefStore store;
        EXPECT_FALSE(store.Open(path_.string())) << text;
        EXPECT_TRUE(fs::exists(dir_ / "prefs.json.corrupt-1")) << text;
        EXPECT_EQ(dw::Log::Lines().size(), 1u) << text;
    }
}

TEST_F(PrefStoreTest, HandWrittenFileIsRead) {
    WriteFile(path_,
              "{\"version\":1,\"extra\":true,\"values\":{"
              "\"Camp\":{\"int\":7},\"MusicVolume\":{\"float\":1},\"Name\":{\"string\":\"x\"}}}");
    dw::PrefStore store;
    EXPECT_TRUE(store.Open(path_.string()));
    EXPECT_EQ(store.GetInt("Camp", 0), 7);
    EXPECT_EQ(store.GetFloat("MusicVolume", 0.0f), 1.0f);
    EXPECT_EQ(store.GetString("Name", ""), "x");
    EXPECT_TRUE(dw::Log::Lines().empty());
}

// Root ignores permissions, so there the folder cannot be made unwritable this way.
TEST_F(PrefStoreTest, UnwritableFolderKeepsTheValueInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root, which ignores folder permissions";
    dw::PrefStore store(path_.string());
    store.SetInt("Camp", 5);
    const std::string before = ReadFile(path_);

    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    store.SetInt("Camp", 9);
    EXPECT_EQ(store.GetInt("Camp", 0), 9);
    ASSERT_EQ(dw::Log::Lines().size(), 1u);
    const std::string& line = dw::Log::Lines()[0];
    EXPECT_NE(line.find(path_.string()), std::string::npos) << line;
    EXPECT_NE(line.find("Permission denied"), std::string::npos) << line;

    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 5);
}

// A write that cannot happen at all (the folder's place is taken by a plain file) works as a
// failing write for root too: the value stays in memory and one line is logged.
TEST_F(PrefStoreTest, FailedWriteIsLoggedAndTheGameGoesOn) {
    WriteFile(dir_ / "blocker", "a file, not a folder");
    const fs::path inside = dir_ / "blocker" / "prefs.json";
    dw::PrefStore store(inside.string());
    store.SetFloat("MusicVolume", 0.25f);
    EXPECT_EQ(store.GetFloat("MusicVolume", 0.5f), 0.25f);
    ASSERT_EQ(dw::Log::Lines().size(), 1u);
    EXPECT_NE(dw::Log::Lines()[0].find(inside.string()), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "blocker"), "a file, not a folder");
}

TEST_F(PrefStoreTest, InMemoryStoreWritesNothing) {
    dw::PrefStore store;
    store.SetInt("Camp", 3);
    EXPECT_EQ(store.GetInt("Camp", 0), 3);
    EXPECT_TRUE(dw::Log::Lines().empty());
}

TEST(PrefStoreDefaultPath, FollowsXdgDataHome) {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/me");
    EXPECT_EQ(dw::PrefStore::DefaultPath(), "/data/me/deadwave/prefs.json");
}

TEST(PrefStoreDefaultPath, FallsBackToHome) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(dw::PrefStore::DefaultPath(), "/home/someone/.local/share/deadwave/prefs.json");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");  // ignored, as the XDG rules say
        EXPECT_EQ(dw::PrefStore::DefaultPath(), "/home/someone/.local/share/deadwave/prefs.json");
    }
}
