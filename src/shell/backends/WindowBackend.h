// The window console backend: an SDL2 window showing the screen, and the keyboard.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/ConsoleBackend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_Rect;
struct SDL_KeyboardEvent;

namespace qelt {

// Thrown when the window cannot be opened, above all when there is no display.
class NoDisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A window titled "qelt" that shows the screen at 4:3, without blur: map mode's 640 x 480 at the
// largest whole factor that fits, pixel for pixel by nearest neighbour, with black bars around
// it; menu mode's 640 x 350 at the same size, nearest neighbour at whole factors to the next
// whole multiple above the picture's height and from there linearly down to it, so that only
// the one window row where two screen rows meet is blended. It opens at the largest whole
// multiple of 640 x 480 that fits the display; F11 and Alt+Enter switch to full screen and
// back. It presents the screen when the program waits for a key, and otherwise at most 60 times
// a second from refresh and pause, which also keep the window responsive. Keys typed ahead are
// kept in order. A key pressed during a pause (other than the window's own keys) ends it and
// every later pause of the program's run, and is not passed on; while pauses run, the title
// says so. F12 saves the screen as "qelt-shot-NNNN.png" (the first free number) and twice as
// large as "qelt-shot-NNNN-2x.png" in the shot directory, and the title names the file for two
// seconds. Closing the window ends the run: InputEnded with status 0.
class WindowBackend : public ConsoleBackend {
 public:
  // A pause unit: 2000 units are 40 ms.
  static constexpr std::chrono::microseconds pauseUnit{20};

  // Opens the window; throws NoDisplayError when SDL cannot open one. F12 shots go into
  // `shotDirectory` (made absolute now, so that a later change of directory does not move them).
  explicit WindowBackend(std::filesystem::path shotDirectory = ".");
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  // True when a display is named in the environment (DISPLAY or WAYLAND_DISPLAY, or an explicit
  // SDL_VIDEODRIVER) and SDL's video starts on it.
  static bool displayAvailable();

  Key waitForKey(const Raster& screen, std::string_view waitingFor) override;
  std::optional<Key> pollKey(const Raster& screen, std::string_view waitingFor) override;
  void refresh(const Raster& screen) override;
  void pause(const Raster& screen, long units) override;
  void programStarted() override;
  // Shows the report in a red bar across the screen until a key is pressed or the window is
  // closed; keys typed before do not count.
  void showFatalReport(const Raster& screen, std::string_view report) override;
  bool isInteractive() const override { return true; }

 private:
  using Clock = std::chrono::steady_clock;

  // Where the picture goes in the window, and the whole factor it is drawn at (0: none fits).
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    int factor = 0;
  };
  Placement placement() const;
  void present(const Raster& screen);
  // Draws menu mode into stretched_ at whole factors; false when the renderer cannot.
  bool stretchMenuPicture(const Placement& place, const SDL_Rect& area);
  void toggleFullScreen(const Raster& screen);
  void updateTitle();
  void endAnimation();
  void presentIfDue(const Raster& screen);
  void pumpEvents(const Raster& screen);
  void pumpEventsIfDue(const Raster& screen);
  void handle(const SDL_Event& event, const Raster& screen);
  void handleKey(const SDL_KeyboardEvent& key, const Raster& screen);
  [[noreturn]] void close();
  void saveShot(const Raster& screen);
  void drawReport(const Raster& screen);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* stretched_ = nullptr;  // menu mode at whole factors, before the last linear step
  int stretchedWidth_ = 0;
  int stretchedHeight_ = 0;
  std::filesystem::path shotDirectory_;
  std::deque<Key> keys_;
  std::vector<std::uint32_t> frame_;  // ARGB of the picture being presented
  std::string report_;                // a fatal report shown over the screen, when not empty
  Clock::time_point lastPresent_{};
  Clock::time_point lastPump_{};
  bool closed_ = false;
  bool fullScreen_ = false;
  bool inPause_ = false;
  bool pausesSkipped_ = false;  // a key ended a pause: no more pauses in this program's run
  bool dropText_ = false;       // the text of a key that ended a pause may still come
  bool animating_ = false;      // pauses run, and the title says they can be skipped
  Clock::time_point lastPauseEnd_{};
  std::string shownTitle_;
  std::string shotName_;  // the last shot's file name, in the title until shotTitleUntil_
  Clock::time_point shotTitleUntil_{};
};

}  // namespace qelt
