// The preference store against a failing disk and a process killed at any moment.
#include <gtest/gtest.h>

#include "HostOnly.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "platform/store/PrefStoreFixture.h"

using namespace prefstore_test;
using Step = dw::PrefStore::Step;

namespace {

const char* StepName(Step s) {
    switch (s) {
        case Step::OpenFile: return "open";
        case Step::ReadFile: return "read";
        case Step::Lock: return "lock";
        case Step::CreateTemp: return "create temp";
        case Step::Chmod: return "chmod";
        case Step::Write: return "write";
        case Step::ShortWrite: return "short write";
        case Step::Sync: return "fsync";
        case Step::Close: return "close";
        case Step::Rename: return "rename";
        case Step::SyncFolder: return "folder fsync";
    }
    return "?";
}

}  // namespace

// Each step of a save failing in turn. Where the step comes before the rename, the save fails,
// the old file stays byte for byte, no temporary file is left and the game goes on with the value
// in memory (the next save, with the disk healthy again, writes it). The lock, the permissions
// and the folder fsync only cost a log line: the save itself goes through.
TEST_F(PrefStoreTest, EveryFailingStepOfASaveKeepsTheOldFile) {
    struct Case {
        Step step;
        int error;
        bool saved;
    };
    const std::vector<Case> cases = {
        {Step::ReadFile, EIO, false},    // the read again under the lock
        {Step::CreateTemp, ENOSPC, false}, {Step::Write, EIO, false},
        {Step::ShortWrite, ENOSPC, false}, {Step::Sync, EIO, false},
        {Step::Close, EIO, false},       {Step::Rename, EXDEV, false},
        {Step::Lock, ENOLCK, true},      {Step::Chmod, EPERM, true},
        {Step::SyncFolder, EIO, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StepName(c.step));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            dw::PrefStore seed(path_.string());
            seed.SetInt("Camp", 100);
            seed.SetString("Name", "before");
        }
        const std::string before = ReadFile(path_);
        dw::Log::Clear();

        dw::PrefStore store(path_.string());
        store.fault = dw::PrefStore::Fault{c.step, c.error};
        store.SetInt("Camp", 250);
        EXPECT_EQ(store.GetInt("Camp", 0), 250);
        ASSERT_EQ(dw::Log::Lines().size(), 1u);
        EXPECT_NE(dw::Log::Lines()[0].find(std::strerror(c.error)), std::string::npos)
            << dw::Log::Lines()[0];
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"prefs.json"});
        EXPECT_EQ(store.Unsaved(), !c.saved);
        if (c.saved) {
            EXPECT_EQ(dw::PrefStore(path_.string()).GetInt("Camp", 0), 250);
            continue;
        }
        EXPECT_EQ(ReadFile(path_), before);

        store.fault.reset();
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.Unsaved());
        dw::PrefStore after(path_.string());
        EXPECT_EQ(after.GetInt("Camp", 0), 250);
        EXPECT_EQ(after.GetString("Name", ""), "before");
    }
}

// A read that fails at the start (the file is there and healthy) leaves it alone: no rename, no
// save over it, one line said.
TEST_F(PrefStoreTest, TransientReadFailureLeavesTheFileAlone) {
    SKIP_WITHOUT_HOST_FILES();
    for (Step step : {Step::OpenFile, Step::ReadFile}) {
        SCOPED_TRACE(StepName(step));
        {
            dw::PrefStore seed(path_.string());
            seed.SetInt("Camp", 100);
        }
        const std::string before = ReadFile(path_);
        dw::Log::Clear();

        dw::PrefStore store;
        store.fault = dw::PrefStore::Fault{step, EIO};
        EXPECT_FALSE(store.Open(path_.string()));
        store.fault.reset();
        EXPECT_FALSE(store.Writable());
        EXPECT_EQ(store.GetInt("Camp", 0), 0);
        store.SetInt("Camp", 1);
        EXPECT_EQ(store.GetInt("Camp", 0), 1);
        EXPECT_EQ(ReadFile(path_), before);
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"prefs.json"});
        ASSERT_EQ(dw::Log::Lines().size(), 1u);
        EXPECT_NE(dw::Log::Lines()[0].find("Input/output error"), std::string::npos);
    }
}

// A child process saves in a loop and is SIGKILLed at random moments. After every kill the file
// reads back whole (the old values or the new, never torn), the best score never went down, and
// the next open clears the temporary files of the save that was cut short.
// DEADWAVE_STORE_KILLS sets the number of kills (scripts/soak asks for thousands).
TEST_F(PrefStoreTest, KilledSavesNeverTearTheFile) {
    SKIP_WITHOUT_HOST_FILES();
    int kills = 200;
    if (const char* n = std::getenv("DEADWAVE_STORE_KILLS")) kills = std::max(1, std::atoi(n));
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 8000);

    int best = 0;
    int tempsLeft = 0;
    for (int k = 0; k < kills; ++k) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dw::PrefStore store(path_.string());
            store.KeepLargest("Camp");
            for (int v = store.GetInt("Camp", 0) + 1;; ++v) {
                store.SetInt("Camp", v);
                store.SetString("Name", std::string(static_cast<size_t>(v % 97), 'x'));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own, status " << status;

        for (const auto& name : Entries(dir_)) tempsLeft += name.rfind("prefs.json.tmp-", 0) == 0;
        dw::Log::Clear();
        dw::PrefStore check(path_.string());
        ASSERT_TRUE(dw::Log::Lines().empty()) << "after kill " << k << ": " << dw::Log::Lines()[0];
        const int now = check.GetInt("Camp", 0);
        ASSERT_GE(now, best) << "after kill " << k;
        best = now;
        ASSERT_EQ(Entries(dir_).size(), fs::exists(path_) ? 1u : 0u) << "after kill " << k;
    }
    std::printf("[ store kills ] %d kills, %d left a temporary file, 0 torn, best score %d\n", kills,
                tempsLeft, best);
}

// Two programs saving side by side, each its own map's best score, as fast as they can: under
// the folder lock every save reads the other's latest, so both last scores are in the file.
TEST_F(PrefStoreTest, TwoProgramsSavingAtOnceLoseNothing) {
    SKIP_WITHOUT_HOST_FILES();
    const char* maps[] = {"Camp", "Gas Station"};
    const int saves = 60;
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        ASSERT_GE(pids[i], 0);
        if (pids[i] == 0) {
            dw::PrefStore store(path_.string());
            for (const char* m : maps) store.KeepLargest(m);
            for (int v = 1; v <= saves; ++v) store.SetInt(maps[i], v);
            _exit(store.Unsaved() ? 1 : 0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    dw::PrefStore file(path_.string());
    EXPECT_EQ(file.GetInt("Camp", 0), saves);
    EXPECT_EQ(file.GetInt("Gas Station", 0), saves);
}
