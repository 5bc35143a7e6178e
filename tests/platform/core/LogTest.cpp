#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

std::vector<std::string> g_echoed;
void Collect(std::string_view line) { g_echoed.emplace_back(line); }

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dw::Log::Clear();
        g_echoed.clear();
    }
    void TearDown() override { dw::Log::SetEcho(false); }
};

// The browser sends the echo to the page's own log: the sink gets each line once, in order,
// while echo is on, and the in-memory record keeps every line either way.
TEST_F(LogTest, EchoGoesToTheSinkOnlyWhileOn) {
    dw::Log::Write("before");
    dw::Log::SetEcho(true, &Collect);
    dw::Log::Write("HEREE");
    dw::Log::Write("0.35");
    dw::Log::SetEcho(false);
    dw::Log::Write("after");
    EXPECT_EQ(g_echoed, (std::vector<std::string>{"HEREE", "0.35"}));
    EXPECT_EQ(dw::Log::Lines(), (std::vector<std::string>{"before", "HEREE", "0.35", "after"}));
}

// Turning echo on again without a sink goes back to stderr (this test prints one line there):
// the old sink hears nothing more.
TEST_F(LogTest, EchoWithoutASinkForgetsTheOldOne) {
    dw::Log::SetEcho(true, &Collect);
    dw::Log::SetEcho(true);
    dw::Log::Write("Inside While loop");
    EXPECT_TRUE(g_echoed.empty());
    EXPECT_EQ(dw::Log::Count("Inside While loop"), 1);
}

}  // namespace
