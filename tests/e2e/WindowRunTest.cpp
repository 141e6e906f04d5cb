// The message simulation as a user meets it in the window, on a virtual X display: Sioux Falls
// at 5 % probe vehicles, a key pressed once the vehicle animation starts, and the same files as
// a scripted run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "RunQelt.h"
#include "StageChecks.h"
#include "support/XvfbServer.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* skipHint = "qelt - press a key to skip the animation";

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(("timeout 15 " + command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A home with Sioux Falls imported by netsel and its traffic assigned; empty without the
// shared network.
fs::path assignedSiouxFalls(const std::string& name) {
  const fs::path home = homeWithNetwork(name, "siouxfls");
  if (home.empty()) return {};
  EXPECT_EQ(runScript(home, "netsel", "1\n\n\nq\n").status, 0);
  EXPECT_EQ(runScript(home, "mainmenu", "\n2\n\n\n\n\n\n\nq\n").status, 0);
  return home;
}

class MsgsimUnderXvfb : public testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
    if (!test::hasSharedNetwork("siouxfls")) GTEST_SKIP() << test::absentSharedNetwork("siouxfls");
    std::string error;
    const auto display = server_.start(error);
    ASSERT_TRUE(display) << error;
    display_ = *display;
  }

  // Runs xdotool on the test's display.
  std::string xdotool(const std::string& arguments) {
    return output("env DISPLAY=" + display_ + " xdotool " + arguments);
  }

  // Waits until the window's title passes the check; false after `limit`.
  template <typename Check>
  bool waitForTitle(unsigned long window, Check check, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (check(xdotool("getwindowname " + std::to_string(window)))) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  XvfbServer server_;
  std::string display_;
};

// Waits until a shot in `shots` shows `text`; false after `limit`.
bool waitForShot(const fs::path& shots, const std::string& text, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(shots, error)) {
      if (entry.path().extension() == ".txt" &&
          readFile(entry.path()).find(text) != std::string::npos)
        return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST_F(MsgsimUnderXvfb, AKeySkipsTheAnimationAndTheFilesAreThoseOfAScriptedRun) {
  const fs::path scripted = assignedSiouxFalls("window-msgsim-scripted");
  const fs::path windowed = assignedSiouxFalls("window-msgsim-window");
  // A key, 5 %, the default interval and message length, Enter at the map; msgsort then starts
  // msgmenu, whose choice 3 leads to the splash screen, where q ends the suite.
  const RunResult reference = runScript(scripted, "msgsim", "x5\n\n\n\n3\nq\n");
  ASSERT_EQ(reference.status, 0) << reference.err;

  auto run = std::async(std::launch::async, [&] {
    return qelt::e2e::run(windowed / "msgsim", {"--shots", "shots"}, windowed, 120,
                          {{"DISPLAY", display_}, {"SDL_VIDEODRIVER", "x11"}});
  });
  const std::string id = xdotool("search --sync --onlyvisible --name '^qelt'");
  ASSERT_FALSE(id.empty()) << "no window";
  const unsigned long window = std::stoul(id.substr(0, id.find('\n')));
  xdotool("mousemove --window " + std::to_string(window) + " 100 100");
  xdotool("windowfocus --sync " + std::to_string(window));

  // The keys before the animation go one screen at a time, as a user reads them: a key typed
  // during the pause after the vehicle count would end the pauses of the run there.
  xdotool("type --delay 30 x5");
  xdotool("key Return");
  ASSERT_TRUE(waitForShot(windowed / "shots", "Mean Time Interval")) << "the interval is asked";
  xdotool("key --delay 30 Return Return");
  auto isHint = [](const std::string& title) { return title == skipHint; };
  auto isPlain = [](const std::string& title) { return title == "qelt"; };
  ASSERT_TRUE(waitForTitle(window, isHint)) << "the animation starts";
  std::this_thread::sleep_for(300ms);  // some vehicles drawn
  const auto skipped = std::chrono::steady_clock::now();
  xdotool("key space");
  ASSERT_TRUE(waitForTitle(window, isPlain, 10s)) << "the animation ended";
  xdotool("key --delay 30 Return 3 Return q Return");
  ASSERT_EQ(run.wait_for(60s), std::future_status::ready) << "the suite did not end";
  const auto done = std::chrono::steady_clock::now();
  const RunResult result = run.get();
  ASSERT_EQ(result.status, 0) << result.err;
  // Unskipped, the animation alone would take about twelve minutes (40 ms a vehicle); skipped,
  // msgsim and msgsort end within seconds (about 4 s here, 6 s under the sanitizers). The bound
  // tells a skipped animation from one that ran on, whatever the machine's load.
  EXPECT_LT(done - skipped, 60s) << "msgsim and msgsort after the key";

  EXPECT_TRUE(checks::simulationOutputFiles(windowed / "siouxfls") ==
              checks::simulationOutputFiles(scripted / "siouxfls"))
      << "the window run wrote other files than the scripted one";
}

}  // namespace
}  // namespace qelt::e2e
