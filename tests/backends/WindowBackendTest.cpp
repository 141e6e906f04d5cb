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
#include "support/TestDirectory.h"
#include "support/XvfbServer.h"

namespace qelt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Fails the test rather than letting it hang: after the limit it closes the window from outside
// (an SDL quit event, so that a blocked waitForKey returns), and if even that does not help it
// ends the process.
class Watchdog {
 public:
  // Starts the timer thread at once. The object must live in a scope that encloses the calls it
  // guards, since its destructor is what stops the timer.
  explicit Watchdog(std::chrono::seconds limit) {
    thread_ = std::thread([this, limit] {
      std::unique_lock lock(mutex_);
      // The wait releases the mutex and returns the value of the predicate: true when the test
      // finished in time, false when the limit passed.
      if (done_.wait_for(lock, limit, [this] { return stopped_; })) return;
      // Set before the quit event is pushed. A test woken by that event then already sees fired()
      // as true and does not take the event for a real close.
      fired_ = true;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      // Gives the woken test 15 more seconds to unwind and reach the destructor.
      if (done_.wait_for(lock, 15s, [this] { return stopped_; })) return;
      std::fprintf(stderr, "watchdog: the test hangs; ending it\n");
      // Ends the process without running destructors or exit handlers, which might wait for the
      // very thread that hangs.
      std::_Exit(1);
    });
  }
  // The flag is set under the mutex, so the thread cannot miss it between testing the predicate
  // and going to sleep. The join must come before the members the thread uses are destroyed.
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  // Read by the test while the timer thread may be writing, hence the atomic.
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopped_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// Returns the status of system(), where 0 means success. A command that runs longer than 15 s is
// stopped by timeout and gives a non-zero status.
int run(const std::string& command) {
  return std::system(("timeout 15 " + command).c_str());
}

// Collects standard output, trailing newline included. The exit status is dropped, so a command
// that fails without printing gives an empty string, and callers check for that.
std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(("timeout 15 " + command).c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
  }
  return text;
}

// Allows a difference of 4 in each channel, so 168 matches 172 but not 173.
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

// Gives each test its own X server, window and shot directory. SetUp has to go in order: server,
// environment, backend, then the window's id and the focus, because each step uses the result of
// the one before.
class WindowBackendUnderXvfb : public testing::Test {
 protected:
  void SetUp() override {
    // A machine without Xvfb skips these tests, while Xvfb without xdotool fails them. After a
    // skip TearDown still runs and finds backend_ empty, which reset() accepts.
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    ASSERT_TRUE(onPath("xdotool")) << "xdotool is missing: run scripts/install-deps.sh";
    std::string error;
    const auto display = server_.start(error);
    ASSERT_TRUE(display) << error;
    display_ = *display;
    // Set before the first use of the backend, which finds the display through these variables.
    // The xdotool commands inherit them too, so they act on the same server.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(WindowBackend::displayAvailable());
    backend_.emplace(shotDirectory_);
    // With --sync the search waits until a visible window whose title begins with qelt exists, so
    // no separate polling is needed.
    const std::string id = output("xdotool search --sync --onlyvisible --name '^qelt'");
    ASSERT_FALSE(id.empty()) << "the window titled qelt did not appear";
    window_ = std::stoul(id);
    // No window manager runs: give the window the keyboard and the pointer directly.
    run("xdotool mousemove --window " + std::to_string(window_) + " 100 100");
    // Without focus, keys sent by xdotool would not reach the window, and later tests would fail
    // for a misleading reason.
    ASSERT_EQ(run("xdotool windowfocus --sync " + std::to_string(window_)), 0);
  }

  // Closes the window while the X server is still running; server_ goes later, with the fixture.
  void TearDown() override { backend_.reset(); }

  // A failed ASSERT leaves just this helper. The calling test is marked as failed but goes on.
  void send(const std::string& xdotoolArguments) {
    ASSERT_EQ(run("xdotool " + xdotoolArguments), 0) << xdotoolArguments;
  }

  // Refreshes the window until its picture passes the check, for at most a few seconds.
  template <typename Check>
  std::optional<WindowPicture> waitForPicture(const Raster& screen, Check check) {
    // Holds the latest capture, whether or not it passed the check. Callers therefore repeat the
    // checks that matter, and get an empty value when the last capture failed.
    std::optional<WindowPicture> picture;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    do {
      std::this_thread::sleep_for(20ms);
      backend_->refresh(screen);
      picture = capture(display_, window_);
    } while (!(picture && check(*picture)) && std::chrono::steady_clock::now() < deadline);
    return picture;
  }

  // Declared before backend_, so it is destroyed after it.
  XvfbServer server_{"1600x1200x24", acceptsConnections};
  std::string display_;
  test::TestDirectory directory_;
  const fs::path shotDirectory_ = directory_.path();
  std::optional<WindowBackend> backend_;
  unsigned long window_ = 0;
};

TEST_F(WindowBackendUnderXvfb, TakesKeysSentToTheWindowInOrder) {
  const Raster screen = frameScreen();
  EXPECT_TRUE(backend_->isInteractive());
  // Keys are sent before anything reads them, so they queue up and the order of the queue is
  // tested too.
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
    // The inner scope ends the watchdog before the results are compared.
    Watchdog watchdog(20s);
    try {
      while (received.size() < expected.size()) {
        received.push_back(backend_->waitForKey(screen, "a key"));
      }
    } catch (const InputEnded&) {
      // The wait ends this way when the window is closed. That is expected just when the watchdog
      // did it; the check after the loop then reports the missing keys.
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
    // In a 1280 x 960 window the menu pixel (320, 175) goes to x = 320 * 1280 / 640 = 640 and y =
    // 175 * 480 / 350 = 240, then 240 * 960 / 480 = 480, the centre.
    return p.at(x * p.width / 640, static_cast<int>(y * 480L / 350) * p.height / 480);
  };
  // The frame spans x from 20 to 620 and y from 15 to 325. Row 300 must therefore be grey, while
  // row 340 and column 630 show the background. The tolerance serves to recognise the picture;
  // exact colours are checked afterwards.
  auto showsFrame = [&](const WindowPicture& p) {
    return near(shown(p, 320, 175), grey) && near(shown(p, 5, 5), blue) &&
           near(shown(p, 320, 300), grey) && near(shown(p, 320, 340), blue) &&
           near(shown(p, 630, 175), blue);
  };
  const auto picture = waitForPicture(screen, showsFrame);
  ASSERT_TRUE(picture) << "no picture of the window";
  // Cross-multiplied to test 4:3 in whole numbers.
  EXPECT_EQ(picture->width * 3, picture->height * 4) << "the window is 4:3";
  EXPECT_EQ(shown(*picture, 320, 175), grey) << "the frame's fill at the centre";
  EXPECT_EQ(shown(*picture, 5, 5), blue) << "the background outside the frame";
  EXPECT_EQ(shown(*picture, 320, 300), grey) << "the frame near its bottom edge";
  EXPECT_EQ(shown(*picture, 320, 340), blue) << "below the frame: menu mode fills 480 rows";
  int yellow = 0;
  for (int y = 28; y < 42; ++y) {
    // The eleven characters of the heading cover x from 72 to 159. The comparison is tolerant
    // because stretched rows may be blended where they meet.
    for (int x = 72; x < 160; ++x) yellow += near(shown(*picture, x, y), standardPalette[14]);
  }
  EXPECT_GT(yellow, 30) << "the heading shows in row 3";
}

TEST_F(WindowBackendUnderXvfb, F12SavesAPngOfTheScreen) {
  const Raster screen = frameScreen();
  Watchdog watchdog(30s);
  // Two rounds show that the number goes up and that the first file is not overwritten.
  for (const char* name : {"qelt-shot-0001.png", "qelt-shot-0002.png"}) {
    send("key F12");
    const fs::path path = shotDirectory_ / name;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline) {
      // Pausing lets the backend handle the pending F12; a plain sleep here would leave the key
      // waiting.
      backend_->pause(screen, 500);
    }
    ASSERT_TRUE(fs::exists(path)) << name << " was not written within 10 s";
    const DecodedPng png = decodePng(path.string());
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.width, 640);
    // The file has the 350 rows of the screen itself, not the stretched rows of the window.
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.at(320, 175), standardPalette[colour::lightGrey]);
    EXPECT_EQ(png.at(5, 5), standardPalette[colour::blue]);
  }
  EXPECT_EQ(backend_->pollKey(screen, "a key"), std::nullopt) << "F12 is no key of the program";
}

TEST_F(WindowBackendUnderXvfb, ClosingTheWindowEndsTheRunWithStatus0) {
  const Raster screen = frameScreen();
  // Requested before the wait begins, so the close has to be picked up from the queue.
  ASSERT_TRUE(requestClose(display_, window_));

  Watchdog watchdog(20s);
  // Copied out of the handler so that the watchdog can be checked first. Its quit event raises the
  // same exception, and would otherwise pass for the requested close.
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
    // Gives up after 20 s, before the watchdog's 30 s, so a missing bar is reported as such.
    while (!reportSeen && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      const auto picture = capture(display_, window_);
      // Looks 2 pixels below the centre of the window, where the bar is expected.
      if (picture && near(picture->at(picture->width / 2, picture->height / 2 + 2), red)) {
        reportSeen = true;
      }
    }
    // Sent even when the bar was not seen, because the main thread is blocked in the report until
    // a key arrives.
    run("xdotool key space");
  });
  backend_->showFatalReport(screen, "netsel: knopen: line 3, field 2: not a number");
  // The thread refers to local variables of this test, so it must end before they are read for the
  // last time and go out of scope.
  user.join();
  EXPECT_TRUE(reportSeen) << "the red bar did not show";
  EXPECT_FALSE(watchdog.fired()) << "the report was not dismissed by a key";
}

// Map mode with text and lines in several colours.
Raster mapScreen() {
  Raster screen;
  screen.setMode(DisplayMode::map);
  screen.setForeground(colour::yellow);
  screen.moveCursor(2, 3);
  screen.printText("Map 1:1 or 2:1, never blurred");
  screen.setForeground(colour::lightCyan);
  screen.line({10, 100}, {630, 470});
  screen.circle({320, 240}, 100, colour::lightRed);
  return screen;
}

// Exact comparison: a colour mixed from two neighbouring rows does not count unless it happens to
// equal a palette entry.
bool isPaletteColour(const Rgb& rgb) {
  for (const Rgb& entry : standardPalette)
    if (entry == rgb) return true;
  return false;
}

// The newline that xdotool prints is removed, so titles can be compared as whole strings.
std::string titleOf(unsigned long window) {
  std::string title = output("xdotool getwindowname " + std::to_string(window));
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

TEST_F(WindowBackendUnderXvfb, OpensAtTheLargestWholeFactorAndShowsMapModePixelForPixel) {
  const Raster screen = mapScreen();
  // The 1600 x 1200 display takes 1280 x 960 (a factor 3 would need 1440 rows).
  auto showsMap = [&](const WindowPicture& p) {
    // At the factor 2 the window pixel (7, 21) belongs to the screen pixel (3, 10), which is
    // stored at index 10 * 640 + 3 = 6403.
    return p.width == 1280 && p.height == 960 &&
           p.at(7, 21) == standardPalette[screen.pixels()[10 * 640 + 3]];
  };
  const auto picture = waitForPicture(screen, showsMap);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 1280);
  ASSERT_EQ(picture->height, 960);
  // Differences are counted and reported once, since a check per pixel could print over a million
  // failures.
  int different = 0;
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const std::uint8_t index = screen.pixels()[static_cast<std::size_t>(y / 2) * 640 + x / 2];
      // The stored index goes through shownColour first, because index 0 appears as the current
      // background.
      different += picture->at(x, y) != standardPalette[screen.shownColour(index)];
    }
  }
  EXPECT_EQ(different, 0) << "every window pixel is its screen pixel, doubled";
}

TEST_F(WindowBackendUnderXvfb, ShowsMenuModeSharpAcrossAndBlendsOnlyWhereRowsMeet) {
  const Raster screen = frameScreen();
  const auto picture = waitForPicture(screen, [&](const WindowPicture& p) {
    return p.width == 1280 && near(p.at(640, 480), standardPalette[colour::lightGrey]);
  });
  ASSERT_TRUE(picture);
  int exactRows = 0;
  for (int y = 0; y < picture->height; ++y) {
    bool exact = true;
    // 1280 is exactly twice 640, so the window pixels x and x + 1 come from one screen pixel and
    // must be equal. Blending is accepted between rows, where 960 / 350 is not a whole number.
    for (int x = 0; x < picture->width; x += 2) {
      ASSERT_EQ(picture->at(x, y), picture->at(x + 1, y)) << "blended across at " << x << ", " << y;
      exact = exact && isPaletteColour(picture->at(x, y));
    }
    // A row counts when every pair in it has a pure palette colour.
    exactRows += exact;
  }
  // 350 rows on 960: a window row of the 350 - 1 meetings is blended, the rest are screen rows.
  EXPECT_GE(exactRows, 960 - 349) << "blended rows beyond the meetings of screen rows";
}

// The backend's window, found among this process's SDL windows (the newest one).
SDL_Window* newestSdlWindow() {
  // SDL numbers windows upwards as they are created, so the last id that still resolves is the
  // newest window. Ids of closed windows give null and are passed over.
  SDL_Window* newest = nullptr;
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) newest = window;
  return newest;
}

bool isFullScreen(SDL_Window* window) {
  // The desktop full-screen flag is made of two bits, one of them shared with ordinary full
  // screen. Comparing with the whole mask keeps the two apart.
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Without a window manager the X server does not resize a full-screen window; the test resizes
// it as one would and looks at the placement.
TEST_F(WindowBackendUnderXvfb, F11AndAltEnterSwitchFullScreenWithoutAKeyAndBarsKeepFourByThree) {
  const Raster screen = mapScreen();
  Watchdog watchdog(30s);
  SDL_Window* window = newestSdlWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(isFullScreen(window));
  // Keeps the backend running until the condition holds or 5 s pass. The condition is tested once
  // more at the end, so a change during the last pause still counts.
  auto waitUntil = [&](auto condition) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
      backend_->pause(screen, 500);
    return condition();
  };
  send("windowmove " + std::to_string(window_) + " 0 0");
  send("windowsize " + std::to_string(window_) + " 1600 1200");
  const auto full = waitForPicture(screen, [&](const WindowPicture& p) {
    // 1600 / 640 and 1200 / 480 are both 2.5, so the whole factor stays 2. The 1280 x 960 picture
    // leaves 320 columns and 240 rows, which puts its corner at (160, 120).
    return p.width == 1600 && p.height == 1200 &&
           p.at(160 + 7, 120 + 21) == standardPalette[screen.pixels()[10 * 640 + 3]];
  });
  ASSERT_TRUE(full);
  ASSERT_EQ(full->width, 1600) << full->height;
  // x = 100 is left of the picture's edge at 160, and y = 60 in the next check is above its edge
  // at 120.
  EXPECT_EQ(full->at(100, 600), standardPalette[colour::black]) << "a bar at the left";
  EXPECT_EQ(full->at(800, 60), standardPalette[colour::black]) << "a bar at the top";
  EXPECT_EQ(full->at(160 + 7, 120 + 21), standardPalette[screen.pixels()[10 * 640 + 3]])
      << "the picture centred at the factor 2";
  send("key F11");
  EXPECT_TRUE(waitUntil([&] { return isFullScreen(window); })) << "full screen on F11";
  send("key alt+Return");
  EXPECT_TRUE(waitUntil([&] { return !isFullScreen(window); })) << "Alt+Enter leaves it";
  send("key alt+KP_Enter");
  EXPECT_TRUE(waitUntil([&] { return isFullScreen(window); })) << "Alt+Enter enters it";
  // Alt+Enter must be used up by the window, for both Enter keys.
  EXPECT_EQ(backend_->pollKey(screen, "a key"), std::nullopt) << "no Enter reached the program";
}

TEST_F(WindowBackendUnderXvfb, F12SavesTheScreenAtItsSizeAndTwiceAndTheTitleNamesIt) {
  const Raster screen = mapScreen();
  Watchdog watchdog(30s);
  send("key F12");
  const fs::path small = shotDirectory_ / "qelt-shot-0001.png";
  const fs::path large = shotDirectory_ / "qelt-shot-0001-2x.png";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Waits for the doubled file, then requires both. Each refresh gives the backend a chance to
  // handle the key.
  while (!fs::exists(large) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    backend_->refresh(screen);
  }
  ASSERT_TRUE(fs::exists(small) && fs::exists(large));
  // Read straight after the save, because the title goes back to plain qelt later in this test.
  EXPECT_EQ(titleOf(window_), "qelt - saved qelt-shot-0001.png");
  const DecodedPng one = decodePng(small.string());
  const DecodedPng two = decodePng(large.string());
  ASSERT_TRUE(one.ok && two.ok);
  EXPECT_EQ(one.width, 640);
  EXPECT_EQ(one.height, 480);
  ASSERT_EQ(two.width, 1280);
  ASSERT_EQ(two.height, 960);
  // Samples the picture instead of reading it whole. Both steps are odd, so even and odd pixels of
  // the doubled picture are visited.
  for (int y = 0; y < 960; y += 7) {
    for (int x = 0; x < 1280; x += 3)
      ASSERT_EQ(two.at(x, y), one.at(x / 2, y / 2)) << x << ", " << y;
  }
  const auto back = std::chrono::steady_clock::now() + 5s;
  while (titleOf(window_) != "qelt" && std::chrono::steady_clock::now() < back) {
    std::this_thread::sleep_for(100ms);
    // The title changes back while the backend is being driven, so the loop refreshes instead of
    // just sleeping.
    backend_->refresh(screen);
  }
  EXPECT_EQ(titleOf(window_), "qelt") << "the name shows for two seconds";
}

TEST_F(WindowBackendUnderXvfb, AKeyDuringAPauseEndsItAndTheLaterOnesOfTheRunAndIsNotTyped) {
  const Raster screen = mapScreen();
  Watchdog watchdog(40s);
  std::atomic<bool> hintSeen{false};
  std::thread user([&] {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!hintSeen && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      // Waits for the hint before pressing the key, so the key is sure to arrive while pauses are
      // running.
      hintSeen = titleOf(window_) == "qelt - press a key to skip the animation";
    }
    run("xdotool key x");
  });
  const auto start = std::chrono::steady_clock::now();
  // Each pause lasts 40 ms, as 500 of them make 20 s. Ending just the current one would save far
  // too little to meet the 15 s limit below, so the key has to cancel the later ones too.
  for (int vehicle = 0; vehicle < 500; ++vehicle) backend_->pause(screen, 2000);  // 20 s
  const auto skipped = std::chrono::steady_clock::now() - start;
  user.join();
  EXPECT_TRUE(hintSeen) << "the title says that a key skips the pauses";
  EXPECT_LT(skipped, 15s) << "the key ended the pauses";
  backend_->refresh(screen);
  EXPECT_EQ(backend_->pollKey(screen, "a key"), std::nullopt) << "the key was not typed";
  EXPECT_EQ(titleOf(window_), "qelt");

  // The skip is still in force here, so this key must be delivered as input instead of being used
  // up by the pause.
  send("key y");
  const auto typed = std::chrono::steady_clock::now();
  std::optional<Key> key;
  while (!key && std::chrono::steady_clock::now() - typed < 10s) {
    backend_->pause(screen, 500000);  // 10 s each, were they not skipped
    key = backend_->pollKey(screen, "a key");
  }
  EXPECT_EQ(key, Key::of('y')) << "keys after the skip are typed as before";
  // A single pause at full length would take 10 s and break this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - typed, 9s);

  // Ends the skip, which otherwise lasts for the rest of the run. At the same rate 5000 comes to
  // 100 ms, the lower bound checked below.
  backend_->programStarted();
  const auto next = std::chrono::steady_clock::now();
  backend_->pause(screen, 5000);
  EXPECT_GE(std::chrono::steady_clock::now() - next, 100ms) << "the next program pauses again";
}

// Needs no X server, so it stands outside the fixture and also runs where Xvfb is not installed.
TEST(WindowBackendWithoutDisplay, RefusesToOpen) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", ":4987", 1);  // no server there
  EXPECT_FALSE(WindowBackend::displayAvailable());
  EXPECT_THROW(WindowBackend(), NoDisplayError);
  // With no display variable set at all the answer must be the same as for a display that does not
  // respond. It also leaves no setting behind for later tests in this process.
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(WindowBackend::displayAvailable());
}

}  // namespace
}  // namespace qelt
