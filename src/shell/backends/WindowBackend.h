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

namespace qelt {

// Thrown when the window cannot be opened, above all when there is no display.
class NoDisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A window titled "qelt" that shows the screen at the 4:3 size of 640 x 480 (menu mode's 350
// rows are stretched to it) and scales it smoothly when resized. It presents the screen when
// the program waits for a key, and otherwise at most 60 times a second from refresh and pause,
// which also keep the window responsive. Keys typed ahead are kept in order. F12 saves the
// screen as "qelt-shot-NNNN.png" (the first free number) in the shot directory. Closing the
// window ends the run: InputEnded with status 0.
class WindowBackend : public ConsoleBackend {
 public:
  // A pause unit: 2000 units are 40 ms.
  static constexpr std::chrono::microseconds pauseUnit{20};

  // Opens the window; throws NoDisplayError when SDL cannot open one.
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
  // Shows the report in a red bar across the screen until a key is pressed or the window is
  // closed; keys typed before do not count.
  void showFatalReport(const Raster& screen, std::string_view report) override;
  bool isInteractive() const override { return true; }

 private:
  using Clock = std::chrono::steady_clock;

  void present(const Raster& screen);
  void presentIfDue(const Raster& screen);
  void pumpEvents(const Raster& screen);
  void pumpEventsIfDue(const Raster& screen);
  void handle(const SDL_Event& event, const Raster& screen);
  [[noreturn]] void close();
  void saveShot(const Raster& screen);
  void drawReport(const Raster& screen);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::filesystem::path shotDirectory_;
  std::deque<Key> keys_;
  std::vector<std::uint32_t> frame_;  // ARGB of the picture being presented
  std::string report_;                // a fatal report shown over the screen, when not empty
  Clock::time_point lastPresent_{};
  Clock::time_point lastPump_{};
  bool closed_ = false;
};

}  // namespace qelt
