#include "platform/store/PrefStore.h"

#include <gtest/gtest.h>

#include "HostOnly.h"
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/PrefStoreFixture.h"

namespace fs = std::filesystem;
using namespace prefstore_test;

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

    // Opening cleared away the temporary files of saves that never finished.
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"prefs.json"});

    fresh.SetInt("Camp", 6);
    EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 6);
}

// Only this store's own temporary files go: other files of the folder stay.
TEST_F(PrefStoreTest, OpenRemovesOnlyItsOwnStaleTemporaryFiles) {
    for (const char* name : {"prefs.json.tmp-a1b2c3", "prefs.json.tmp-Zz9Yy8", "other.json.tmp-a1b2c3",
                             "prefs.json.corrupt-1", "prefs.json.tmpfile"})
        WriteFile(dir_ / name, "x");
    fs::create_directory(dir_ / "prefs.json.tmp-folder");
    dw::PrefStore store(path_.string());
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"other.json.tmp-a1b2c3", "prefs.json.corrupt-1",
                                                       "prefs.json.tmp-folder", "prefs.json.tmpfile"}));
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

// Only a file that cannot be read as a whole is set aside.
TEST_F(PrefStoreTest, WrongShapesAreCorrupt) {
    const std::vector<std::string> bad = {
        "",
        "\"just a string\"",
        "{\"values\":{}}",                                               // no version
        "{\"version\":2,\"values\":{}}",                                 // another version
        "{\"version\":1}",                                               // no values
        "{\"version\":1,\"values\":[]}",                                 // values not an object
        "{\"version\":1,\"values\":{\"V\":{\"float\":1e999}}}",          // past a double
        "{\"version\":1,\"extra\":-1e999,\"values\":{}}",                  // even where ignored
        std::string("{\"version\":1,\"values\":{}}\0\0", 28),            // NUL bytes after it
        "{\"version\":1,\"values\":{}} {}",                              // a second document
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

// One entry that is not a valid value costs only itself: every other value, the best scores
// above all, stays, nothing is set aside, and the log says which entry went.
TEST_F(PrefStoreTest, BadEntryIsDroppedAlone) {
    const std::vector<std::string> bad = {
        "5",                               // bare value, no kind
        "[]",
        "{}",
        "{\"int\":1.5}",                   // float in an int
        "{\"int\":\"5\"}",                 // string in an int
        "{\"int\":99999999999}",           // past 32 bits
        "{\"int\":true}",
        "{\"int\":\"nan\"}",
        "{\"float\":\"loud\"}",            // string in a float
        "{\"float\":1e300}",               // past a float
        "{\"string\":3}",                  // number in a string
        "{\"bool\":true}",                 // unknown kind
        "{\"int\":1,\"float\":1.0}",       // two kinds
    };
    for (const auto& entry : bad) {
        SCOPED_TRACE(entry);
        dw::Log::Clear();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(path_, "{\"version\":1,\"values\":{\"Camp\":{\"int\":987654321},\"WindowWidth\":" + entry +
                             ",\"Name\":{\"string\":\"x\"}}}");
        dw::PrefStore store;
        EXPECT_TRUE(store.Open(path_.string()));
        EXPECT_EQ(store.GetInt("Camp", 0), 987654321);
        EXPECT_EQ(store.GetString("Name", ""), "x");
        EXPECT_FALSE(store.HasKey("WindowWidth"));
        EXPECT_FALSE(fs::exists(dir_ / "prefs.json.corrupt-1"));
        ASSERT_EQ(dw::Log::Lines().size(), 1u);
        EXPECT_NE(dw::Log::Lines()[0].find("value \"WindowWidth\""), std::string::npos) << dw::Log::Lines()[0];
        EXPECT_NE(dw::Log::Lines()[0].find("it is dropped"), std::string::npos) << dw::Log::Lines()[0];
    }
    // The next save writes the file without it.
    dw::PrefStore(path_.string()).SetInt("Gas Station", 3);
    EXPECT_EQ(ReadFile(path_).find("WindowWidth"), std::string::npos);
    EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 987654321);
}

// A key or a "values" given twice never lowers a best score: of two ints the larger is kept,
// duplicated "values" are merged, and the log says so.
TEST_F(PrefStoreTest, DuplicatedKeysKeepTheLargerBestScore) {
    const struct {
        std::string values;  // what follows "version"
        const char* key;
        int expected;
        const char* says;
    } cases[] = {
        {"\"values\":{\"Camp\":{\"int\":987654321},\"Camp\":{\"int\":5}}", "Camp", 987654321, "given twice (987654321 and 5); keeping the larger"},
        {"\"values\":{\"Camp\":{\"int\":5},\"Camp\":{\"int\":987654321}}", "Camp", 987654321, "keeping the larger"},
        {"\"values\":{\"Camp\":{\"int\":987654321,\"int\":5}}", "Camp", 987654321, "keeping the larger"},
        {"\"values\":{\"Camp\":{\"int\":987654321}},\"values\":{\"Camp\":{\"int\":5}}", "Camp", 987654321, "keeping the larger"},
        {"\"values\":{\"Camp\":{\"int\":9}},\"values\":{\"Gas Station\":{\"int\":4}}", "Camp", 9, "\"values\" is given 2 times; their entries are merged"},
        {"\"values\":{\"Camp\":{\"int\":9}},\"values\":{\"Gas Station\":{\"int\":4}}", "Gas Station", 4, "merged"},
        {"\"values\":{\"Camp\":{\"int\":9}},\"values\":7", "Camp", 9, "those that are not objects are ignored"},
        {"\"values\":{\"Camp\":{\"int\":9},\"Camp\":{\"int\":true}}", "Camp", 9, "it is dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        dw::Log::Clear();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(path_, "{\"version\":1," + c.values + "}");
        dw::PrefStore store;
        EXPECT_TRUE(store.Open(path_.string()));
        EXPECT_EQ(store.GetInt(c.key, 0), c.expected);
        EXPECT_EQ(LogLinesMentioning(c.says), 1) << (dw::Log::Lines().empty() ? "" : dw::Log::Lines()[0]);
        EXPECT_FALSE(fs::exists(dir_ / "prefs.json.corrupt-1"));
    }
    // Of two values that are not both ints, the later one.
    WriteFile(path_, "{\"version\":1,\"values\":{\"Name\":{\"string\":\"a\"},\"Name\":{\"string\":\"b\"}}}");
    EXPECT_EQ(dw::PrefStore(path_.string()).GetString("Name", ""), "b");
}

// A preference file far larger than the game writes is not read in: it is set aside as it is
// (the rename costs nothing whatever its size) and the game starts from defaults.
TEST_F(PrefStoreTest, FilePastTheSizeLimitIsSetAsideUnread) {
    WriteFile(path_, "{\"version\":1,\"values\":{}}");
    fs::resize_file(path_, uint64_t(1) << 30);  // 1 GB, sparse: the browser build's file calls stop below 2 GB
    dw::PrefStore store;
    EXPECT_FALSE(store.Open(path_.string()));
    ASSERT_EQ(dw::Log::Lines().size(), 1u);
    EXPECT_NE(dw::Log::Lines()[0].find("it is 1073741824 bytes, more than the 1048576 a preference file can be"),
              std::string::npos)
        << dw::Log::Lines()[0];
    EXPECT_EQ(fs::file_size(dir_ / "prefs.json.corrupt-1"), uint64_t(1) << 30);
    store.SetInt("Camp", 4);
    EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 4);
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

// A healthy file that cannot be opened for a moment (here: the process is out of file
// descriptors) is not corrupt: it stays where it is, byte for byte, and is not written over.
TEST_F(PrefStoreTest, FileThatCannotBeOpenedIsLeftAloneAndNotWrittenOver) {
    SKIP_WITHOUT_HOST_FILES();
    {
        dw::PrefStore store(path_.string());
        store.SetInt("Camp", 700);
    }
    const std::string before = ReadFile(path_);
    dw::Log::Clear();

    dw::PrefStore store;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    const int lowest = dup(0);  // the lowest free descriptor: a limit there makes open() fail
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool opened = store.Open(path_.string());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);

    EXPECT_FALSE(opened);
    EXPECT_FALSE(store.Writable());
    EXPECT_EQ(store.GetInt("Camp", 0), 0);
    ASSERT_EQ(dw::Log::Lines().size(), 1u);
    EXPECT_NE(dw::Log::Lines()[0].find("Too many open files"), std::string::npos)
        << dw::Log::Lines()[0];

    store.SetInt("Camp", 3);  // a worse score, played on defaults
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.Unsaved());
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(dw::Log::Lines().size(), 1u);
    EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 700);
}

// Anything but a regular file at the path is refused: not read (a FIFO would block the start),
// not renamed, not replaced.
TEST_F(PrefStoreTest, PathThatIsNotARegularFileIsRefused) {
    SKIP_WITHOUT_HOST_FILES();
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"a character device",
         [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path_);
        dw::Log::Clear();
        if (!c.make(path_)) {
            // Only root may make a device node.
            EXPECT_STREQ(c.what, "a character device") << "cannot make " << c.what;
            continue;
        }
        const auto type = fs::symlink_status(path_).type();
        dw::PrefStore store;
        EXPECT_FALSE(store.Open(path_.string()));
        store.SetInt("Camp", 5);
        EXPECT_TRUE(store.Unsaved());
        EXPECT_EQ(fs::symlink_status(path_).type(), type);
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"prefs.json"});
        ASSERT_EQ(dw::Log::Lines().size(), 1u);
        EXPECT_NE(dw::Log::Lines()[0].find(c.what), std::string::npos) << dw::Log::Lines()[0];
    }
}

// Saving through a symbolic link writes the file it points at; the link stays a link.
TEST_F(PrefStoreTest, SymbolicLinkIsWrittenThrough) {
    fs::create_directory(dir_ / "real");
    const fs::path target = dir_ / "real" / "prefs.json";
    {
        dw::PrefStore store(target.string());
        store.SetInt("Camp", 10);
    }
    fs::create_symlink("real/prefs.json", path_);  // relative, as people make them
    {
        dw::PrefStore store(path_.string());
        EXPECT_EQ(store.GetInt("Camp", 0), 10);
        store.SetInt("Camp", 20);
    }
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(dw::PrefStore(target.string()).GetInt("Camp", 0), 20);
    EXPECT_EQ(Entries(dir_ / "real"), std::vector<std::string>{"prefs.json"});
    EXPECT_TRUE(dw::Log::Lines().empty());

    // A dangling link: the first save makes the file it names.
    fs::remove(target);
    dw::PrefStore(path_.string()).SetInt("Camp", 1);
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(dw::PrefStore(target.string()).GetInt("Camp", 0), 1);
}

TEST_F(PrefStoreTest, SaveKeepsTheFilesPermissions) {
    dw::PrefStore store(path_.string());
    store.SetInt("Camp", 1);
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    store.SetInt("Camp", 2);
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Two programs on one file (two windows, or a window and a headless run): neither loses the
// other's best scores, a best score never goes down, and settings go to the last writer.
TEST_F(PrefStoreTest, TwoStoresOnOneFileKeepEveryBestScore) {
    dw::PrefStore a(path_.string());
    dw::PrefStore b(path_.string());
    for (dw::PrefStore* s : {&a, &b})
        for (const char* map : {"Parking Lot", "Camp", "Gas Station"}) s->KeepLargest(map);

    a.SetInt("Camp", 100);
    a.SetFloat("MusicVolume", 0.25f);
    b.SetInt("Parking Lot", 50);  // b never saw a's Camp: it must not drop it
    b.SetInt("Camp", 30);         // b's first Camp score beats b's stored 0, not a's 100
    EXPECT_EQ(b.GetInt("Camp", 0), 100);
    EXPECT_EQ(b.GetFloat("MusicVolume", 0.5f), 0.25f);  // untouched here: the file's value
    b.SetFloat("MusicVolume", 0.75f);
    a.SetInt("Gas Station", 7);

    dw::PrefStore file(path_.string());
    EXPECT_EQ(file.GetInt("Camp", 0), 100);
    EXPECT_EQ(file.GetInt("Parking Lot", 0), 50);
    EXPECT_EQ(file.GetInt("Gas Station", 0), 7);
    EXPECT_EQ(file.GetFloat("MusicVolume", 0.0f), 0.75f);
    EXPECT_EQ(a.GetInt("Parking Lot", 0), 50);
    EXPECT_TRUE(dw::Log::Lines().empty());
}
