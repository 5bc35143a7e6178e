// The recorder against the reader's limits: whatever it writes, the reader takes back.
#include <gtest/gtest.h>

#include <string>

#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayRecorder.h"
#include "platform/core/Engine.h"

// A match longer than a replay can hold keeps the replay of its beginning, readable and marked as
// cut off, and the recorder says so; it used to write a file the reader refuses as damaged.
TEST(ReplayRecorder, AMatchPastTheLongestReplayKeepsItsBeginning) {
    dw::Engine engine;
    Replay head;
    head.map = "Camp";
    ReplayRecorder recorder(engine, head, 2, "");
    for (uint64_t i = 0; i < kMaxReplayFrames + 100; ++i) {
        recorder.BeforeFrame(1.0f / 60);
        recorder.AfterFrame();
    }
    EXPECT_TRUE(recorder.full());
    EXPECT_EQ(recorder.frames(), kMaxReplayFrames);
    EXPECT_NE(recorder.saveError().find("longer than a replay can hold"), std::string::npos) << recorder.saveError();
    Replay back;
    std::string error;
    ASSERT_TRUE(ParseReplay(recorder.Bytes(true), back, error)) << error;
    EXPECT_EQ(back.frames.size(), kMaxReplayFrames);
    EXPECT_FALSE(back.complete) << "the match went on past the replay";
}
