// The screen as the programs draw it: a framebuffer of palette indices with a text grid over it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qelt {

enum class DisplayMode { menu, map };

// Pixel and text-grid sizes of a display mode.
struct ModeLayout {
  int width;
  int height;
  int cellWidth;
  int cellHeight;
  int columns;
  int rows;
};

ModeLayout layoutOf(DisplayMode mode);

// Pixel rectangle with inclusive corners.
struct PixelRect {
  int x1, y1, x2, y2;
};

// World-coordinate rectangle: (x1, y1) maps to the top left, (x2, y2) to the bottom right, so
// world y grows downwards when y2 > y1.
struct WorldRect {
  double x1, y1, x2, y2;
};

// What the shadow text grid holds for one cell: the character last printed there (0 when
// nothing is printed) and its foreground colour.
struct TextCell {
  char32_t character = 0;
  std::uint8_t colour = 0;
};

struct WorldPoint {
  double x, y;
};

// The framebuffer, the text cursor and the graphics state of one console.
//
// Rows and columns are counted from 1 at the top left. Text printing paints whole cells,
// background included, with palette index 0; index 0 is shown as the current background colour,
// so setting the background recolours at once everything drawn in colour 0.
//
// Graphics coordinates are world coordinates when a world window is set and otherwise pixels
// relative to the top left of the viewport (of the screen when no viewport is set). Every
// graphics operation is clipped to the viewport.
// Scratch space of the flood fill, kept between fills so that a map of thousands of fills does
// not clear a screen-sized mark array each time. Copies start empty.
struct FillScratch {
  FillScratch() = default;
  FillScratch(const FillScratch&) {}
  FillScratch& operator=(const FillScratch&) { return *this; }
  std::vector<std::uint32_t> marks;  // == generation: visited in the current fill
  std::uint32_t generation = 0;
  std::vector<std::pair<int, int>> seeds;
};

class Raster {
 public:
  Raster();

  // Clears the screen and resets the state: white on black, cursor at (1, 1), no viewport, no
  // world window, last point at the viewport's origin.
  void setMode(DisplayMode mode);
  DisplayMode mode() const { return mode_; }
  const ModeLayout& layout() const { return layout_; }

  void setForeground(std::uint8_t colour);
  void setBackground(std::uint8_t colour);
  std::uint8_t foreground() const { return foreground_; }
  std::uint8_t background() const { return background_; }
  // The palette colour shown for a stored index (index 0 shows the background colour).
  std::uint8_t shownColour(std::uint8_t index) const { return index == 0 ? background_ : index; }

  // Stored palette index of a pixel; 0 outside the screen.
  std::uint8_t pixel(int x, int y) const;
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  const TextCell& cell(int row, int column) const;

  // The cursor may stand one row below the last one after a line end there; the screen scrolls
  // up by one text row when the next character is printed.
  void moveCursor(int row, int column);
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }

  // Prints UTF-8 text at the cursor in the foreground colour; the cursor advances and wraps to
  // column 1 of the next row after the last column. Bytes that are not UTF-8 stand for the
  // Latin-1 characters of the same number.
  void printText(std::string_view text);
  // Moves the cursor to column 1 of the next row.
  void newLine();

  void setViewport(PixelRect corners, std::optional<std::uint8_t> fillColour = std::nullopt,
                   std::optional<std::uint8_t> borderColour = std::nullopt);
  void clearViewport();  // back to the whole screen
  void setWorldWindow(WorldRect window);
  void clearWorldWindow();  // back to pixel coordinates

  // The viewport (or the whole screen) becomes index 0, its text cells are emptied and the
  // cursor goes to (1, 1).
  void clearScreen();

  // Colour arguments default to the foreground colour.
  void point(WorldPoint at, std::optional<std::uint8_t> colour = std::nullopt);
  void line(WorldPoint from, WorldPoint to, std::optional<std::uint8_t> colour = std::nullopt,
            bool outlineBox = false);
  void lineTo(WorldPoint to, std::optional<std::uint8_t> colour = std::nullopt,
              bool outlineBox = false);  // from the last point
  void filledBox(WorldPoint corner1, WorldPoint corner2, std::optional<std::uint8_t> colour);
  // Radius in world x units; the circle is round on the displayed 4:3 screen.
  void circle(WorldPoint centre, double radius, std::optional<std::uint8_t> colour = std::nullopt);
  // Fills the 4-connected area around the seed that holds no pixel of the border colour.
  void fill(WorldPoint seed, std::uint8_t fillColour,
            std::optional<std::uint8_t> borderColour = std::nullopt);

  // World point to pixel, as drawing maps it (no clipping).
  void toPixel(WorldPoint at, int& x, int& y) const;

 private:
  bool mapToPixel(WorldPoint at, int& x, int& y) const;  // false for not-a-number
  void putPixel(int x, int y, std::uint8_t colour);
  void fillRect(const PixelRect& area, std::uint8_t colour);
  void drawSegment(int x0, int y0, int x1, int y1, std::uint8_t colour);
  void drawEllipse(int cx, int cy, int a, int b, std::uint8_t colour);
  void paintCell(int row, int column, char32_t character);
  void scrollUp();
  void eraseCells(const PixelRect& area);
  bool insideClip(int x, int y) const;

  DisplayMode mode_ = DisplayMode::menu;
  ModeLayout layout_{};
  std::vector<std::uint8_t> pixels_;
  std::vector<TextCell> cells_;
  std::uint8_t foreground_ = 15;
  std::uint8_t background_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  PixelRect clip_{};
  bool hasViewport_ = false;
  std::optional<WorldRect> window_;
  WorldPoint lastPoint_{0, 0};
  FillScratch fillScratch_;
};

}  // namespace qelt
