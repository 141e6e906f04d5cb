// The study's report from the end of the demo tour: a self-contained page that headless Chromium
// loads without errors with every picture rendered, and plots, maps and page byte-identical when
// the study runs again on one thread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The demo tour's home, made once; its end ran the example study into sample-study/.
class ReportTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. Each test gets a fixture object of its own, so
  // what they share has to be static.
  static void SetUpTestSuite() {
    base_ = new fs::path(freshDirectory("report-demo"));
    // XDG_DATA_HOME keeps the tour's data inside the fresh directory; home() has to name the same
    // path below it.
    const RunResult tour = run(qeltExecutable(), {"demo"}, *base_, 120,
                               {{"XDG_DATA_HOME", (*base_ / "xdg").string()}});
    ASSERT_EQ(tour.status, 0) << tour.err;
    tourOut_ = new std::string(tour.out);
  }
  static void TearDownTestSuite() {
    delete base_;
    delete tourOut_;
  }

  static fs::path home() { return *base_ / "xdg" / "qelt" / "demo-tour"; }
  static fs::path studyDir() { return home() / "sample-study"; }

  static fs::path* base_;
  static std::string* tourOut_;
};
fs::path* ReportTest::base_ = nullptr;
std::string* ReportTest::tourOut_ = nullptr;

// Gives the first executable match in PATH order, or none. An unset PATH yields no directories,
// and an empty entry leaves the bare name, which means the current directory.
std::optional<fs::path> onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Headless Chromium driven over its DevTools pipe (file descriptors 3 and 4 of the browser,
// messages ended by NUL): the test's own script runs in the page, the report holds none.
class Chromium {
 public:
  // Makes two pipes, then forks the browser with its ends on descriptors 3 and 4. If a pipe cannot
  // be made, pid_ stays -1, so isRunning() is false and the destructor does nothing.
  Chromium(const fs::path& executable, const fs::path& profile) {
    int toBrowser[2], fromBrowser[2];
    if (::pipe(toBrowser) != 0 || ::pipe(fromBrowser) != 0) return;
    std::vector<std::string> args = {executable.string(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--remote-debugging-pipe",
                                     "--window-size=1200,900",
                                     "--user-data-dir=" + profile.string()};
    // Chromium does not start as root with its sandbox on.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toBrowser[0], 3);
      ::dup2(fromBrowser[1], 4);
      // The browser's own messages would otherwise mix with the test's output.
      const int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      // Copies of the pipe ends above 4 have to go: a writing end held by the browser itself would
      // keep it from seeing the end of its input. Descriptors 1 and 2 stay on /dev/null.
      for (int fd = 5; fd < 1024; ++fd) ::close(fd);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    // With the browser's ends closed in this process, read() returns 0 once the browser has gone,
    // instead of waiting for a writer that is the test itself.
    write_ = toBrowser[1];
    read_ = fromBrowser[0];
  }
  ~Chromium() {
    if (pid_ > 0) {
      send("Browser.close", {});
      ::close(write_);
      // Up to 50 waits of 0.1 s, 5 s in all. waitpid gives 0 only while the child still runs; once
      // it is reaped the next call gives -1, so no signal goes to a process id that is no longer
      // the browser's.
      for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(100000);
      if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
      ::close(read_);
    }
  }

  bool isRunning() const { return pid_ > 0; }

  // Sends a command (to the page's session where there is one) and returns its id.
  int send(const std::string& method, const Json& params) {
    // Ids count up from 1, so the -1 of a failed write matches no answer in resultOf().
    Json message = {{"id", ++lastId_}, {"method", method}, {"params", params}};
    if (!session_.empty()) message["sessionId"] = session_;
    // dump() escapes control characters, so the NUL added here is the only one and marks the end
    // of the message.
    const std::string text = message.dump() + '\0';
    if (::write(write_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return -1;
    return lastId_;
  }

  // The result of command `id`, keeping the events that come before it; none after 20 s.
  std::optional<Json> resultOf(int id) {
    while (auto message = next()) {
      if (message->contains("id") && (*message)["id"] == id) return *message;
      // Events can arrive between a command and its answer; they are kept for waitFor() and for
      // the test's check at the end.
      events.push_back(*message);
    }
    return std::nullopt;
  }

  // Waits for the event `method`; false after 20 s.
  bool waitFor(const std::string& method) {
    // The event may have come while an earlier command waited for its answer, so the kept ones are
    // searched before reading on.
    for (const Json& event : events)
      if (event.value("method", "") == method) return true;
    while (auto message = next()) {
      events.push_back(*message);
      if (message->value("method", "") == method) return true;
    }
    return false;
  }

  std::optional<Json> call(const std::string& method, const Json& params = Json::object()) {
    return resultOf(send(method, params));
  }

  // Commands sent before this go to the browser as a whole, later ones to the attached page.
  void useSession(const std::string& session) { session_ = session; }

  std::vector<Json> events;

 private:
  // One read can bring part of a message or several, so buffer_ holds the rest for the next call.
  // The 20 s start anew at each call and limit the wait for one message.
  std::optional<Json> next() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
      const std::size_t end = buffer_.find('\0');
      if (end != std::string::npos) {
        Json message = Json::parse(buffer_.substr(0, end), nullptr, false);
        buffer_.erase(0, end + 1);
        return message;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd wait{read_, POLLIN, 0};
      // A timeout gives 0 and an error -1; both end as none, and so does the end of the browser's
      // output below.
      if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[65536];
      const ssize_t n = ::read(read_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int write_ = -1;
  int read_ = -1;
  int lastId_ = 0;
  std::string session_;
  std::string buffer_;
};

// A missing file reads as an empty string, so a caller that searches the bytes for unwanted text
// has to rule out an empty result first.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(ReportTest, TheTourEndsWithTheExportAndTheStudyAndSaysWhereTheReportIs) {
  EXPECT_NE(tourOut_->find((studyDir() / "report.html").string()), std::string::npos) << *tourOut_;
  EXPECT_TRUE(fs::exists(home() / "sample" / "export" / "traffic-state.svg"));
  EXPECT_NE(tourOut_->find("no GeoJSON: the network has no geographic reference"),
            std::string::npos)
      << *tourOut_;
  for (const char* plot : {"aloha-mean-received-by-transmission-penetration-percent",
                           "polling-share-above-aid-by-transmission-penetration-percent",
                           "aloha-sim-received-per-minute-by-simulation-penetration-percent"}) {
    for (const char* extension : {".svg", ".png"})
      EXPECT_TRUE(fs::exists(studyDir() / "plots" / (std::string(plot) + extension))) << plot;
  }
}

TEST_F(ReportTest, ThePageHoldsNothingFromOutsideNoScriptAndNoPathOfTheRun) {
  const std::string page = readBytes(studyDir() / "report.html");
  ASSERT_FALSE(page.empty());
  // Only the page's own text is searched: base64 has none of the punctuation in these strings, so
  // the contents of the pictures cannot match.
  for (const char* outside : {"<script", "http:", "https:", "src=\"file", "@import", "url("})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_EQ(page.find(base_->string()), std::string::npos) << "an absolute path of the run";
  std::size_t images = 0;
  for (std::size_t at = page.find("<img "); at != std::string::npos;
       at = page.find("<img ", at + 1)) {
    ++images;
    EXPECT_EQ(page.compare(page.find("src=\"", at), 31, "src=\"data:image/svg+xml;base64,"), 0);
  }
  // 11 curve plots; per scenario its maps (received, and cells for polling; the traffic map for
  // the simulation) and, but for the simulation, its histogram.
  EXPECT_EQ(images, 11u + 4 * 2 + 4 * 3 + 4 * 1);
}

TEST_F(ReportTest, ChromiumLoadsThePageWithoutErrorsAndRendersEveryPicture) {
  const auto chromium = onPath("chromium");
  if (!chromium) GTEST_SKIP() << "no chromium on PATH (scripts/install-deps.sh installs it)";
  const fs::path profile = freshDirectory("report-chromium-profile");
  Chromium browser(*chromium, profile);
  ASSERT_TRUE(browser.isRunning());
  const auto target = browser.call("Target.createTarget", {{"url", "about:blank"}});
  ASSERT_TRUE(target && target->contains("result")) << (target ? target->dump() : "no answer");
  const auto attached = browser.call(
      "Target.attachToTarget", {{"targetId", (*target)["result"]["targetId"]}, {"flatten", true}});
  ASSERT_TRUE(attached && attached->contains("result"));
  browser.useSession((*attached)["result"]["sessionId"]);
  // These domains send their events only once enabled, so this comes before the navigation;
  // otherwise the load event and early errors would be missed.
  for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"})
    ASSERT_TRUE(browser.call(domain)) << domain;

  const std::string url = "file://" + (studyDir() / "report.html").string();
  const auto navigated = browser.call("Page.navigate", {{"url", url}});
  ASSERT_TRUE(navigated && navigated->contains("result"));
  EXPECT_FALSE((*navigated)["result"].contains("errorText")) << navigated->dump();
  ASSERT_TRUE(browser.waitFor("Page.loadEventFired")) << "the page did not load within 20 s";

  // Every image decoded: complete, with a natural width (-1 marks one that is not).
  const auto widths = browser.call(
      "Runtime.evaluate",
      {{"expression",
        "JSON.stringify(Array.from(document.images).map(i => i.complete ? i.naturalWidth : -1))"},
       {"returnByValue", true}});
  ASSERT_TRUE(widths && widths->contains("result"));
  // The expression returns JSON as a string, so the value inside the answer is parsed a second
  // time.
  const Json list = Json::parse((*widths)["result"]["result"]["value"].get<std::string>());
  // The same number as in the page's source: 11 + 8 + 12 + 4.
  EXPECT_EQ(list.size(), 35u);
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_GT(list[i].get<int>(), 0) << "image " << i << " did not render";

  const auto shot = browser.call("Page.captureScreenshot", {{"format", "png"}});
  ASSERT_TRUE(shot && shot->contains("result"));
  EXPECT_GT((*shot)["result"]["data"].get<std::string>().size(), 1000u) << "an empty screenshot";

  // This comes last because events holds what arrived while the calls above waited, including
  // messages from before the load event.
  for (const Json& event : browser.events) {
    const std::string method = event.value("method", "");
    EXPECT_NE(method, "Runtime.exceptionThrown") << event.dump();
    if (method == "Log.entryAdded") {
      EXPECT_NE(event["params"]["entry"].value("level", ""), "error") << event.dump();
    }
  }
}

TEST_F(ReportTest, ARunOnOneThreadWritesTheSamePlotsMapsAndPage) {
  const fs::path again = freshDirectory("report-again");
  const RunResult study = run(
      qeltExecutable(),
      {"study", (home() / "sample-study.toml").string(), "--out", again.string(), "--threads", "1"},
      home());
  ASSERT_EQ(study.status, 0) << study.err;
  // The count guards against an empty folder, for which the loop would compare nothing and pass.
  std::size_t compared = 0;
  for (const char* folder : {"plots", "maps"}) {
    for (const fs::directory_entry& file : fs::directory_iterator(studyDir() / folder)) {
      EXPECT_EQ(readBytes(file.path()), readBytes(again / folder / file.path().filename()))
          << file.path();
      ++compared;
    }
  }
  // 11 curve plots and 8 histograms make 19 plots, 38 files in two formats; the maps are 4 + 4 * 2
  // + 4 = 16, so 54 files are compared.
  EXPECT_EQ(compared, 19u * 2 + 16u);  // plots as SVG and PNG, maps as SVG
  // The second study wrote to another directory, so equal pages also show that the output path
  // leaves no mark in the report.
  EXPECT_EQ(readBytes(studyDir() / "report.html"), readBytes(again / "report.html"));

  // A resume finds every scenario complete and writes the report again, the same.
  const RunResult resumed = run(
      qeltExecutable(),
      {"study", (home() / "sample-study.toml").string(), "--out", again.string(), "--threads", "3"},
      home());
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(readBytes(studyDir() / "report.html"), readBytes(again / "report.html"));
}

}  // namespace
}  // namespace qelt::e2e
