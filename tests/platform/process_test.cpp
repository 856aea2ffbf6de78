/*
 * Checks splitting a command line into arguments, running programs and waiting for them, and timed
 * waits, with real child processes. Tests that create files work in a fresh folder made by mkdtemp
 * under the data folder and remove it at the end. The waiting tests first install a GUI hook that
 * counts its calls and whose answer says whether to keep going; the count then shows whether
 * events were handled during the wait.
 */
#include "platform/process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui_hooks.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Installs an event pump for one test and counts its calls.
class PumpTest : public testing::Test {
protected:
    void Install(bool keepGoing)
    {
        platform::GuiHooks hooks;
        hooks.processEvents = [this, keepGoing] {
            ++pumps_;
            return keepGoing;
        };
        platform::SetGuiHooks(hooks);
    }
    // The installed hook captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { platform::SetGuiHooks({}); }

    int pumps_ = 0;
};

} // namespace

TEST(Process, SplitCommandLine)
{
    using Args = std::vector<std::string>;
    struct Case {
        std::string line;
        Args args;
    };
    // Quotes group blanks and may open in mid-word, so d"e f"g is the one argument "de fg"; a
    // doubled quote inside quotes stands for one quote. An empty pair still gives an argument,
    // while blanks alone give none.
    const Case cases[] = {
        {"hh -mapid 12 \"/opt/my dir/NOTATION.CHM\"", {"hh", "-mapid", "12", "/opt/my dir/NOTATION.CHM"}},
        {"a  \"b\"\"c\"\t d\"e f\"g", {"a", "b\"c", "de fg"}},
        {"\"\" x", {"", "x"}},
        {"  ", {}},
        {"a;b $(c) `d` |e", {"a;b", "$(c)", "`d`", "|e"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Process, RunAndWaitGivesTheExitCode)
{
    EXPECT_EQ(platform::RunAndWait("true"), 0);
    EXPECT_EQ(platform::RunAndWait("false"), 1);
    EXPECT_EQ(platform::RunAndWait(std::vector<std::string>{"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(platform::RunAndWait("no-such-program-anywhere-42"), -1);
    EXPECT_EQ(platform::RunAndWait(""), -1);
}

TEST(Process, RunAndWaitPassesArgumentsWithoutAShell)
{
    // mkdtemp writes the chosen name over the X's, so the string must be modifiable and is read
    // only afterwards.
    std::string pattern = platform::DataFolder() + "/run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string d = pattern;
    // A shell would split the first name, run "b" and expand $HOME.
    EXPECT_EQ(platform::RunAndWait("touch \"" + d + "/one two\" " + d + "/a;b " + d + "/$HOME"), 0);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(d))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"one two", "a;b", "$HOME"}));
    fs::remove_all(d);
}

TEST_F(PumpTest, RunAndWaitKeepsTheInterfaceAlive)
{
    Install(true);
    EXPECT_EQ(platform::RunAndWait("sleep 0.35"), 0);
    // One call before or after the wait would count 1; two need repeated calls.
    EXPECT_GE(pumps_, 2);
}

TEST_F(PumpTest, RunAndWaitStopsWhenTheApplicationTerminates)
{
    Install(false);
    std::string pattern = platform::DataFolder() + "/run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path d = pattern;
    // The program ends only once told to (or after a minute, so that a
    // wait for its end cannot hang the test), and leaves a mark when it does.
    const std::string go = (d / "go").string();
    const std::string ended = (d / "ended").string();
    // The argument after the script becomes $0, so go is $1 and ended is $2.
    EXPECT_EQ(platform::RunAndWait(std::vector<std::string>{
                  "sh", "-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; : >\"$2\"",
                  "sh", go, ended}),
              platform::kStillRunning);
    EXPECT_FALSE(fs::exists(ended)) << "waited for the program to end";
    // The first false answer ends the wait, with no second call.
    EXPECT_EQ(pumps_, 1);
    // Creating this file releases the program's loop. The folder is removed only after the mark
    // appears, or after 6000 waits of 10 ms, so that the program can still write there.
    std::ofstream(go).put('\n');
    for (int i = 0; i < 6000 && !fs::exists(ended); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::error_code ec;
    fs::remove_all(d, ec);
}

TEST_F(PumpTest, WaitSecondsProcessesEventsUntilTheTimeHasPassed)
{
    Install(true);
    const auto start = Clock::now();
    platform::WaitSeconds(0.2);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_GE(pumps_, 2);
}
