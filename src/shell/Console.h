// The console every program talks to its user through: modes, colours, text, entries, maps.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "shell/ConsoleBackend.h"
#include "shell/Raster.h"
#include "shell/Separator.h"

namespace qelt {

// Receives the screen each time a program waits for input, and once when the run ends.
class ScreenRecorder {
 public:
  virtual ~ScreenRecorder() = default;
  virtual void record(const Raster& screen, std::string_view programName) = 0;
};

class Console {
 public:
  explicit Console(ConsoleBackend& backend, ScreenRecorder* recorder = nullptr);

  // The launcher names the running program (for shots and messages).
  void setProgramName(std::string name) {
    programName_ = std::move(name);
    backend_.programStarted();
  }
  const std::string& programName() const { return programName_; }

  Raster& screen() { return screen_; }
  const Raster& screen() const { return screen_; }
  ConsoleBackend& backend() { return backend_; }

  void setMode(DisplayMode mode);
  void setColour(std::uint8_t foreground);
  void setColour(std::uint8_t foreground, std::uint8_t background);
  void clearScreen();
  void moveCursor(int row, int column);

  void printText(std::string_view text, Separator after = Separator::lineEnd);
  // Moves the cursor to (row, column), then prints the text.
  void printAt(int row, int column, std::string_view text, Separator after = Separator::lineEnd);
  void printNumber(double value, Separator after = Separator::lineEnd);
  void printFormatted(std::string_view pattern, std::initializer_list<double> values,
                      Separator after = Separator::lineEnd);

  // Prompted entries. The prompt is printed at the cursor in the foreground colour, followed by
  // "? " with the question-mark form; the typed line is echoed there and Enter moves the cursor
  // to the next row. A number entry that is not a number, a long entry outside 32 bits, and a
  // text entry with a comma outside double quotes are refused with a short message and asked
  // again. An empty entry gives 0 or the empty text.
  double askNumber(std::string_view prompt, bool questionMark = true);
  std::int32_t askLong(std::string_view prompt, bool questionMark = true);
  std::string askText(std::string_view prompt, bool questionMark = true);
  // A text entry whose content is ignored.
  void waitForEnter(std::string_view prompt, bool questionMark = false);

  // The key query: "" when no key is ready, else the key's text (see keyQueryText).
  std::string keyPressed();
  // The key query repeated until a key arrives.
  std::string waitForKey();

  void setViewport(PixelRect corners, std::optional<std::uint8_t> fillColour = std::nullopt,
                   std::optional<std::uint8_t> borderColour = std::nullopt);
  void clearViewport();
  void setWorldWindow(WorldRect window);
  void point(WorldPoint at, std::optional<std::uint8_t> colour = std::nullopt);
  void line(WorldPoint from, WorldPoint to, std::optional<std::uint8_t> colour = std::nullopt,
            bool outlineBox = false);
  void lineTo(WorldPoint to, std::optional<std::uint8_t> colour = std::nullopt,
              bool outlineBox = false);
  void circle(WorldPoint centre, double radius, std::optional<std::uint8_t> colour = std::nullopt);
  void fill(WorldPoint seed, std::uint8_t fillColour,
            std::optional<std::uint8_t> borderColour = std::nullopt);

  // A pause so that the user can read a screen; its unit belongs to the backend.
  void shortPause(long units);

  // Records the final screen of the run.
  void recordFinalScreen();

 private:
  enum class EntryKind { number, longNumber, text, ignored };
  std::string readEntry(std::string_view prompt, bool questionMark, EntryKind kind);
  void separate(Separator after);
  void recordWait();
  // Hands the screen to the backend; a stop signal ends the program here (StopRequest).
  void refresh();

  ConsoleBackend& backend_;
  ScreenRecorder* recorder_;
  Raster screen_;
  std::string programName_;
  int itemStartColumn_ = 1;  // where the item printed last began
};

}  // namespace qelt
