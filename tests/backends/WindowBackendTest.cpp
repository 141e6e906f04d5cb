// The window backend on a virtual X display: keys sent to the window, what the window shows,
// F12 shots, closing the window, the fatal report, and the refusal without a display.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KeyPrinter.h"
#include "PngDecode.h"
#include "XWindowTools.h"
#include "shell/Palette.h"
#include "shell/backends/WindowBackend.h"

namespace qelt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// An Xvfb server of this test alone: it picks a free display number itself (-displayfd) and
// dies with the test process.
class XvfbServer {
 public:
  // Returns the display name (":N"), or nothing with `error` set.
  std::optional<std::string> start(std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "pipe failed";
      return std::nullopt;
    }
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(fds[0]);
      const int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      error = "fork failed";
      return std::nullopt;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{fds[0], POLLIN, 0};
      if (poll(&waiting, 1, 200) <= 0) continue;
      char buffer[32];
      const ssize_t got = read(fds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      error = "Xvfb did not start (no display number within 20 s)";
      return std::nullopt;
    }
    const std::string display = ":" + number.substr(0, number.find('\n'));
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (acceptsConnections(display)) return display;
      std::this_thread::sleep_for(50ms);
    }
    error = "Xvfb on " + display + " accepts no connections";
    return std::nullopt;
  }

  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

// Fails the test rather than letting it hang: after the limit it closes the window from outside
// (an SDL quit event, so that a blocked waitForKey returns), and if even that does not help it
// ends the process.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) {
    thread_ = std::thread([this, limit] {
      std::unique_lock lock(mutex_);
      if (done_.wait_for(lock, limit, [this] { return stopped_; })) return;
      fired_ = true;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      if (done_.wait_for(lock, 15s, [this] { return stopped_; })) return;
      std::fprintf(stderr, "watchdog: the test hangs; ending it\n");
      std::_Exit(1);
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopped_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

int run(const std::string& command) {
  return std::system(("timeout 15 " + command).c_str());
}

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(("timeout 15 " + command).c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
  }
  return text;
}

bool near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
}

// The standard frame: white on blue with the grey rectangle, and a heading on it.
Raster frameScreen() {
  Raster screen;
  screen.setMode(DisplayMode::menu);
  screen.setBackground(colour::blue);
  screen.setViewport({20, 15, 620, 325}, colour::lightGrey);
  screen.clearViewport();
  screen.setForeground(colour::yellow);
  screen.moveCursor(3, 10);
  screen.printText("Window test");
  return screen;
}

class WindowBackendUnderXvfb : public testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    ASSERT_TRUE(onPath("xdotool")) << "xdotool is missing: run scripts/install-deps.sh";
    std::string error;
    const auto display = server_.start(error);
    ASSERT_TRUE(display) << error;
    display_ = *display;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    shotDirectory_ = fs::path(testing::TempDir()) / ("qelt-window-" + std::to_string(getpid()));
    fs::remove_all(shotDirectory_);
    fs::create_directories(shotDirectory_);
    ASSERT_TRUE(WindowBackend::displayAvailable());
    backend_.emplace(shotDirectory_);
    const std::string id = output("xdotool search --sync --onlyvisible --name '^qelt'");
    ASSERT_FALSE(id.empty()) << "the window titled qelt did not appear";
    window_ = std::stoul(id);
    // No window manager runs: give the window the keyboard and the pointer directly.
    run("xdotool mousemove --window " + std::to_string(window_) + " 100 100");
    ASSERT_EQ(run("xdotool windowfocus --sync " + std::to_string(window_)), 0);
  }

  void TearDown() override {
    backend_.reset();
    if (!shotDirectory_.empty()) fs::remove_all(shotDirectory_);
  }

  void send(const std::string& xdotoolArguments) {
    ASSERT_EQ(run("xdotool " + xdotoolArguments), 0) << xdotoolArguments;
  }

  // Refreshes the window until its picture passes the check, for at most a few seconds.
  template <typename Check>
  std::optional<WindowPicture> waitForPicture(const Raster& screen, Check check) {
    std::optional<WindowPicture> picture;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    do {
      std::this_thread::sleep_for(20ms);
      backend_->refresh(screen);
      picture = capture(display_, window_);
    } while (!(picture && check(*picture)) && std::chrono::steady_clock::now() < deadline);
    return picture;
  }

  XvfbServer server_;
  std::string display_;
  fs::path shotDirectory_;
  std::optional<WindowBackend> backend_;
  unsigned long window_ = 0;
};

TEST_F(WindowBackendUnderXvfb, TakesKeysSentToTheWindowInOrder) {
  const Raster screen = frameScreen();
  EXPECT_TRUE(backend_->isInteractive());
  send("type --delay 20 ab");
  send("key --delay 20 Return Up Escape BackSpace Down Left Right KP_Enter");
  const std::vector<Key> expected{
      Key::of('a'),
      Key::of('b'),
      Key::named(Key::Kind::enter),
      Key::named(Key::Kind::up),
      Key::named(Key::Kind::escape),
      Key::named(Key::Kind::backspace),
      Key::named(Key::Kind::down),
      Key::named(Key::Kind::left),
      Key::named(Key::Kind::right),
      Key::named(Key::Kind::enter),
  };
  std::vector<Key> received;
  {
    Watchdog watchdog(20s);
    try {
      while (received.size() < expected.size()) {
        received.push_back(backend_->waitForKey(screen, "a key"));
      }
    } catch (const InputEnded&) {
      EXPECT_TRUE(watchdog.fired()) << "the window closed by itself";
    }
    EXPECT_FALSE(watchdog.fired()) << "only " << received.size() << " keys arrived within 20 s";
  }
  EXPECT_EQ(received, expected);
  EXPECT_EQ(backend_->pollKey(screen, "a key"), std::nullopt) << "no key is left over";
}

TEST_F(WindowBackendUnderXvfb, ShowsTheMenuFrameStretchedToFourByThree) {
  const Raster screen = frameScreen();
  const Rgb grey = standardPalette[colour::lightGrey];
  const Rgb blue = standardPalette[colour::blue];
  // Window point for a menu-mode pixel: 350 rows fill the 480 rows of the 4:3 picture.
  auto shown = [](const WindowPicture& p, int x, int y) {
    return p.at(x * p.width / 640, static_cast<int>(y * 480L / 350) * p.height / 480);
  };
  auto showsFrame = [&](const WindowPicture& p) {
    return near(shown(p, 320, 175), grey) && near(shown(p, 5, 5), blue) &&
           near(shown(p, 320, 300), grey) && near(shown(p, 320, 340), blue) &&
           near(shown(p, 630, 175), blue);
  };
  const auto picture = waitForPicture(screen, showsFrame);
  ASSERT_TRUE(picture) << "no picture of the window";
  EXPECT_EQ(picture->width * 3, picture->height * 4) << "the window is 4:3";
  EXPECT_EQ(shown(*picture, 320, 175), grey) << "the frame's fill at the centre";
  EXPECT_EQ(shown(*picture, 5, 5), blue) << "the background outside the frame";
  EXPECT_EQ(shown(*picture, 320, 300), grey) << "the frame near its bottom edge";
  EXPECT_EQ(shown(*picture, 320, 340), blue) << "below the frame: menu mode fills 480 rows";
  int yellow = 0;
  for (int y = 28; y < 42; ++y) {
    for (int x = 72; x < 160; ++x) yellow += near(shown(*picture, x, y), standardPalette[14]);
  }
  EXPECT_GT(yellow, 30) << "the heading shows in row 3";
}

TEST_F(WindowBackendUnderXvfb, F12SavesAPngOfTheScreen) {
  const Raster screen = frameScreen();
  Watchdog watchdog(30s);
  for (const char* name : {"qelt-shot-0001.png", "qelt-shot-0002.png"}) {
    send("key F12");
    const fs::path path = shotDirectory_ / name;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline) {
      backend_->pause(screen, 500);
    }
    ASSERT_TRUE(fs::exists(path)) << name << " was not written within 10 s";
    const DecodedPng png = decodePng(path.string());
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.at(320, 175), standardPalette[colour::lightGrey]);
    EXPECT_EQ(png.at(5, 5), standardPalette[colour::blue]);
  }
  EXPECT_EQ(backend_->pollKey(screen, "a key"), std::nullopt) << "F12 is no key of the program";
}

TEST_F(WindowBackendUnderXvfb, ClosingTheWindowEndsTheRunWithStatus0) {
  const Raster screen = frameScreen();
  ASSERT_TRUE(requestClose(display_, window_));

  Watchdog watchdog(20s);
  std::optional<InputEnded> ended;
  try {
    backend_->waitForKey(screen, "a key");
  } catch (const InputEnded& e) {
    ended = e;
  }
  ASSERT_FALSE(watchdog.fired()) << "the close request did not arrive within 20 s";
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->exitStatus, 0);
  EXPECT_EQ(ended->message, "");
  EXPECT_THROW(backend_->refresh(screen), InputEnded) << "a closed window stays closed";
}

TEST_F(WindowBackendUnderXvfb, FatalReportShowsUntilAKey) {
  const Raster screen = frameScreen();
  const Rgb red = standardPalette[colour::red];
  std::atomic<bool> reportSeen{false};
  Watchdog watchdog(30s);
  // A second thread looks at the window and presses a key once the red bar shows.
  std::thread user([&] {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!reportSeen && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      const auto picture = capture(display_, window_);
      if (picture && near(picture->at(picture->width / 2, picture->height / 2 + 2), red)) {
        reportSeen = true;
      }
    }
    run("xdotool key space");
  });
  backend_->showFatalReport(screen, "netsel: knopen: line 3, field 2: not a number");
  user.join();
  EXPECT_TRUE(reportSeen) << "the red bar did not show";
  EXPECT_FALSE(watchdog.fired()) << "the report was not dismissed by a key";
}

TEST(WindowBackendWithoutDisplay, RefusesToOpen) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", ":4987", 1);  // no server there
  EXPECT_FALSE(WindowBackend::displayAvailable());
  EXPECT_THROW(WindowBackend(), NoDisplayError);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(WindowBackend::displayAvailable());
}

}  // namespace
}  // namespace qelt
