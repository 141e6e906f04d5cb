// Behaviour of the console's framebuffer: text cells, scrolling, clipped drawing and flood fill.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/ConsoleFont.h"
#include "shell/Raster.h"

namespace qelt {
namespace {

using Pixel = std::pair<int, int>;

// Reads back stored colour indexes, not shown colours, in screen coordinates whatever viewport is
// set. The result is an ordered set, so a test can compare it with a literal list of pixels
// without caring in which order they were drawn.
std::set<Pixel> pixelsOf(const Raster& r, std::uint8_t colour) {
  std::set<Pixel> found;
  for (int y = 0; y < r.layout().height; ++y) {
    for (int x = 0; x < r.layout().width; ++x) {
      if (r.pixel(x, y) == colour) found.insert({x, y});
    }
  }
  return found;
}

// Whether the cell shows the glyph in the colour on index 0, pixel for pixel.
testing::AssertionResult cellShows(const Raster& r, int row, int column, char32_t character,
                                   std::uint8_t colour) {
  // Rows and columns count from 1, so cell (3, 7) of the menu mode, with 8 x 14 cells, starts at x
  // 48, y 28.
  const ModeLayout& l = r.layout();
  const std::uint8_t* glyph = glyphRows(l.cellHeight, character);
  for (int dy = 0; dy < l.cellHeight; ++dy) {
    for (int dx = 0; dx < l.cellWidth; ++dx) {
      const int x = (column - 1) * l.cellWidth + dx;
      const int y = (row - 1) * l.cellHeight + dy;
      // A glyph row is one byte with its leftmost pixel in the top bit: dx 0 tests 0x80 and dx 7
      // tests 0x01. Cells wider than 8 would find no bit for the extra columns and expect index 0
      // there.
      const std::uint8_t want = (glyph[dy] & (0x80 >> dx)) ? colour : 0;
      if (r.pixel(x, y) != want) {
        return testing::AssertionFailure()
               << "cell (" << row << ", " << column << ") pixel (" << x << ", " << y << ") holds "
               << int(r.pixel(x, y)) << ", expected " << int(want);
      }
    }
  }
  return testing::AssertionSuccess();
}

// Every pixel of a cell holds the colour.
bool cellIsPlain(const Raster& r, int row, int column, std::uint8_t colour) {
  const ModeLayout& l = r.layout();
  for (int dy = 0; dy < l.cellHeight; ++dy) {
    for (int dx = 0; dx < l.cellWidth; ++dx) {
      if (r.pixel((column - 1) * l.cellWidth + dx, (row - 1) * l.cellHeight + dy) != colour) {
        return false;
      }
    }
  }
  return true;
}

// Each pixel of an outline touches at least two others and all of them hang together.
bool isClosedCurve(const std::set<Pixel>& outline) {
  // An empty set has no first pixel for the walk below to start from, and a circle that drew
  // nothing must not pass as closed.
  if (outline.empty()) return false;
  for (const auto& [x, y] : outline) {
    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // Diagonal contact counts, so four pixels touching at their corners around a centre
        // already form a closed ring, each having two neighbours.
        if ((dx != 0 || dy != 0) && outline.count({x + dx, y + dy})) ++neighbours;
      }
    }
    // The end of an open arc touches one other pixel at most, so a gap in the outline shows up
    // here.
    if (neighbours < 2) return false;
  }
  // The neighbour count alone would accept two separate rings, so a walk from one pixel must also
  // reach the rest.
  std::set<Pixel> reached{*outline.begin()};
  std::vector<Pixel> todo{*outline.begin()};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const Pixel p{x + dx, y + dy};
        // insert reports whether the pixel is new, so each pixel is queued once and the walk ends.
        if (outline.count(p) && reached.insert(p).second) todo.push_back(p);
      }
    }
  }
  // Only pixels of the outline enter reached, so equal sizes mean equal sets.
  return reached.size() == outline.size();
}

struct Extent {
  int minX, maxX, minY, maxY;
};

Extent extentOf(const std::set<Pixel>& ps) {
  // The limits start inside out so that the first pixel replaces all four. An empty set leaves max
  // below min, and its negative width matches no expected size.
  Extent e{1 << 30, -(1 << 30), 1 << 30, -(1 << 30)};
  for (const auto& [x, y] : ps) {
    e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
    e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
  }
  return e;
}

TEST(RasterLayout, ModesHaveTheirPixelAndGridSizes) {
  const ModeLayout menu = layoutOf(DisplayMode::menu);
  const ModeLayout map = layoutOf(DisplayMode::map);
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  // The sizes fit together without a remainder: 80 x 8 is 640 and 25 x 14 is 350, while the map
  // mode has 30 x 16 = 480.
  EXPECT_EQ((std::vector{menu.width, menu.height, menu.cellWidth, menu.cellHeight, menu.columns,
                         menu.rows}),
            (std::vector{640, 350, 8, 14, 80, 25}));
  EXPECT_EQ(
      (std::vector{map.width, map.height, map.cellWidth, map.cellHeight, map.columns, map.rows}),
      (std::vector{640, 480, 8, 16, 80, 30}));
}

TEST(RasterMode, NewRasterIsAClearedMenuScreen) {
  Raster r;
  EXPECT_EQ(r.mode(), DisplayMode::menu);
  EXPECT_EQ(r.pixels().size(), 640u * 350u);
  EXPECT_EQ(pixelsOf(r, 0).size(), 640u * 350u);
  // Character 0 marks a cell in which nothing stands, as distinct from a printed blank, which is
  // recorded as U' '.
  EXPECT_EQ(r.cell(1, 1).character, 0u);
  EXPECT_EQ(r.foreground(), 15);
  EXPECT_EQ(r.background(), 0);
}

TEST(RasterMode, SetModeClearsEverythingAndResetsTheState) {
  Raster r;
  r.setForeground(14);
  r.setBackground(1);
  r.printText("x");
  // Viewport, window and last point get values here that would visibly move the line drawn at the
  // end: with this viewport still in force it would start at x 100, not 0.
  r.setViewport({100, 100, 200, 200}, 7);
  r.setWorldWindow({0, 0, 10, 10});
  r.point({5, 5});
  r.setMode(DisplayMode::map);

  EXPECT_EQ(r.layout().height, 480);
  EXPECT_EQ(pixelsOf(r, 0).size(), 640u * 480u) << "every pixel is index 0";
  EXPECT_EQ(r.cell(1, 1).character, 0u);
  EXPECT_EQ(r.foreground(), 15);
  EXPECT_EQ(r.background(), 0);
  EXPECT_EQ(r.cursorRow(), 1);
  EXPECT_EQ(r.cursorColumn(), 1);
  // No colour is passed, so the line also shows that drawing falls back on the reset foreground,
  // 15.
  r.lineTo({3, 0});  // from the last point (0, 0), in screen pixels
  EXPECT_EQ(pixelsOf(r, 15), (std::set<Pixel>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

// --- Text

TEST(RasterText, PrintPaintsWholeCellsAndRecordsCharacterAndColour) {
  Raster r;
  // A ground of colour 4 makes painting visible: a blank that left its cell alone would show 4
  // instead of 0, and a print that ran too far would damage the 4 in column 10.
  r.filledBox({0, 0}, {639, 349}, 4);  // graphics under the text
  r.moveCursor(3, 7);
  r.setForeground(14);
  r.printText("A");
  r.setForeground(11);
  r.printText("b ");

  EXPECT_TRUE(cellShows(r, 3, 7, U'A', 14));
  EXPECT_TRUE(cellShows(r, 3, 8, U'b', 11));
  EXPECT_TRUE(cellIsPlain(r, 3, 9, 0)) << "a blank paints its whole cell with index 0";
  EXPECT_TRUE(cellIsPlain(r, 3, 10, 4)) << "the next cell is untouched";
  EXPECT_EQ(r.cell(3, 7).character, U'A');
  EXPECT_EQ(r.cell(3, 7).colour, 14);
  // Each cell keeps the colour in force when it was printed, so the change from 14 to 11 leaves
  // the A as it was.
  EXPECT_EQ(r.cell(3, 8).colour, 11);
  EXPECT_EQ(r.cell(3, 9).character, U' ');
  EXPECT_EQ(r.cell(3, 10).character, 0u);
  EXPECT_EQ(r.cursorColumn(), 10);
}

TEST(RasterText, DecodesUtf8AndTakesOtherBytesAsLatin1) {
  struct Case {
    std::string bytes;
    std::u32string shown;
  };
  // A valid sequence gives one character: C3 A9 joins the bits 00011 and 101001 to E9. A sequence
  // that breaks the rules is not dropped or replaced but shown byte by byte. C0 AF would give 2F,
  // which has a one-byte form, and ED A0 80 would give D800, which is a surrogate, so both stay
  // separate bytes.
  const std::vector<Case> cases{
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"caf\xE9", U"caf\u00E9"},                // Latin-1 byte alone
      {"\xC3(", U"\u00C3("},                    // lead byte without its continuation
      {"\xC0\xAF", U"\u00C0\u00AF"},            // overlong form
      {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"},  // surrogate
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},    // four bytes
      {"\xE2\x82", U"\u00E2\u0082"},            // cut short at the end
  };
  for (const Case& c : cases) {
    Raster r;
    r.printText(c.bytes);
    std::u32string got;
    // The text is read back up to the first unprinted cell, which works because each case is far
    // shorter than a row.
    for (int column = 1; r.cell(1, column).character != 0; ++column) {
      got += r.cell(1, column).character;
    }
    EXPECT_EQ(got, c.shown) << "bytes of length " << c.bytes.size();
    // One column per character, not per byte: the five bytes of the first case move the cursor
    // from column 1 to 4.
    EXPECT_EQ(r.cursorColumn(), static_cast<int>(c.shown.size()) + 1);
  }
}

TEST(RasterText, WrapsAfterTheLastColumn) {
  Raster r;
  // Columns 79 and 80 take x and y, and z goes to the start of row 5, leaving the cursor behind it
  // in column 2.
  r.moveCursor(4, 79);
  r.printText("xyz");
  EXPECT_EQ(r.cell(4, 79).character, U'x');
  EXPECT_EQ(r.cell(4, 80).character, U'y');
  EXPECT_EQ(r.cell(5, 1).character, U'z');
  EXPECT_EQ(r.cursorRow(), 5);
  EXPECT_EQ(r.cursorColumn(), 2);
}

TEST(RasterText, ScrollsOnlyWhenACharacterIsPrintedBelowTheLastRow) {
  Raster r;
  r.setMode(DisplayMode::map);
  r.printText("top");
  r.moveCursor(2, 1);
  r.printText("second");
  // The last cell can be filled without losing the top row: a and b take columns 79 and 80 of row
  // 30, and the cursor wraps to row 31, which does not exist on the screen. The scroll is put off
  // until a character needs that row.
  r.moveCursor(30, 79);
  r.printText("ab");  // fills the last cell: the cursor waits below the screen
  EXPECT_EQ(r.cursorRow(), 31);
  EXPECT_EQ(r.cursorColumn(), 1);
  EXPECT_EQ(r.cell(1, 1).character, U't') << "no scroll before the next character";
  EXPECT_TRUE(cellShows(r, 30, 80, U'b', 15));

  // The pending scroll comes first, moving pixels and recorded cells up together, then c is
  // printed in the freed row. Rows 2 and 30 become rows 1 and 29, so both the picture and the cell
  // record are checked at their new places.
  r.printText("c");
  EXPECT_EQ(r.cell(1, 1).character, U's') << "row 2 moved up";
  EXPECT_TRUE(cellShows(r, 1, 1, U's', 15));
  EXPECT_TRUE(cellShows(r, 29, 80, U'b', 15));
  EXPECT_EQ(r.cell(29, 80).character, U'b');
  EXPECT_EQ(r.cell(30, 1).character, U'c');
  EXPECT_EQ(r.cell(30, 80).character, 0u) << "the freed row is empty";
  EXPECT_TRUE(cellIsPlain(r, 30, 80, 0));
  EXPECT_EQ(r.cursorRow(), 30);
  EXPECT_EQ(r.cursorColumn(), 2);
}

TEST(RasterText, LineEndOnTheLastRowWaitsForTheNextCharacter) {
  Raster r;
  r.printText("first");
  r.moveCursor(25, 1);
  r.printText("last");
  // A line end behaves like a full row: it puts the cursor on row 26 of 25 and leaves the text
  // where it is.
  r.newLine();
  EXPECT_EQ(r.cursorRow(), 26);
  EXPECT_EQ(r.cell(1, 1).character, U'f');
  r.printText("new");
  // The print scrolled by one row before its first character, so "last" went from row 25 to 24.
  // Row 2 was never printed on, which is why row 1 is now empty.
  EXPECT_EQ(r.cell(24, 1).character, U'l');
  EXPECT_EQ(r.cell(25, 1).character, U'n');
  EXPECT_EQ(r.cell(1, 1).character, 0u) << "the first row scrolled away";
}

// Unlike printing and newLine, which can leave the cursor one row below the screen, a move is
// limited to the grid, each coordinate by itself: (26, 81) becomes (25, 80).
TEST(RasterText, MoveCursorStaysOnTheGrid) {
  struct Case {
    int row, column, wantRow, wantColumn;
  };
  for (const Case& c :
       std::vector<Case>{{5, 10, 5, 10}, {0, 0, 1, 1}, {26, 81, 25, 80}, {-100, 1000, 1, 80}}) {
    Raster r;
    r.moveCursor(c.row, c.column);
    EXPECT_EQ(r.cursorRow(), c.wantRow) << c.row;
    EXPECT_EQ(r.cursorColumn(), c.wantColumn) << c.column;
  }
}

TEST(RasterText, BackgroundColourRecoloursWhatWasPrinted) {
  Raster r;
  r.printText("Hi");
  // The background is a display setting for index 0, not a colour painted into pixels. Text
  // printed earlier changes its ground without a pixel being rewritten, so cellShows still expects
  // index 0 here.
  r.setBackground(1);
  EXPECT_TRUE(cellShows(r, 1, 1, U'H', 15)) << "the cell background stays index 0";
  EXPECT_EQ(r.shownColour(r.pixel(0, 0)), 1) << "index 0 shows as blue";
  EXPECT_EQ(r.shownColour(15), 15);
}

TEST(RasterText, PanelLineOverTheStandardFrameShowsABarOnGrey) {
  Raster r;
  r.setMode(DisplayMode::menu);
  r.setForeground(15);
  r.setBackground(1);
  r.setViewport({20, 15, 620, 325}, 7);
  const std::string text = "Netwerk keuze";
  r.moveCursor(5, 10);
  // The 13 letters are padded with 47 blanks to 60 cells, columns 10 to 69. The blanks matter:
  // they replace the viewport's grey 7 by index 0, which shows as the background blue, and so make
  // the bar.
  r.printText(text + std::string(60 - text.size(), ' '));

  for (int column = 10; column <= 69; ++column) {
    const char32_t c = column - 10 < static_cast<int>(text.size()) ? text[column - 10] : U' ';
    EXPECT_TRUE(cellShows(r, 5, column, c, 15));
  }
  EXPECT_TRUE(cellIsPlain(r, 5, 9, 7)) << "column 9 stays grey";
  EXPECT_TRUE(cellIsPlain(r, 5, 70, 7)) << "column 70 stays grey";
  EXPECT_TRUE(cellIsPlain(r, 4, 10, 7)) << "the row above stays grey";
  // Column 10 starts at x (10 - 1) * 8 = 72 and row 5 at y (5 - 1) * 14 = 56, so this is the bar's
  // top left pixel.
  EXPECT_EQ(r.shownColour(r.pixel(72, 56)), 1) << "the bar shows blue";
  EXPECT_EQ(r.cursorRow(), 5);
  EXPECT_EQ(r.cursorColumn(), 70);
}

// --- Viewport, window and clearing

TEST(RasterViewport, ClipsGraphicsAndShiftsTheirOrigin) {
  Raster r;
  r.setMode(DisplayMode::map);
  r.setViewport({199, 149, 100, 100}, std::nullopt, 4);  // corners in either order
  // Both ends lie outside the viewport. Shifted by its corner the line runs from (50, 50) to (600,
  // 600) on the screen, and the viewport keeps the part from (100, 100) to (149, 149), where its
  // 50 rows end before its 100 columns do.
  r.line({-50, -50}, {500, 500}, 2);
  const std::set<Pixel> drawn = pixelsOf(r, 2);
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) {
    ASSERT_TRUE(x >= 100 && x <= 199 && y >= 100 && y <= 149) << x << ", " << y;
  }
  EXPECT_EQ(drawn.size(), 50u) << "the diagonal crosses 50 rows of the viewport";
  EXPECT_TRUE(drawn.count({100, 100})) << "point (0, 0) is the viewport's corner";
  EXPECT_TRUE(drawn.count({149, 149}));

  EXPECT_EQ(r.pixel(99, 99), 4) << "the border lies just outside";
  EXPECT_EQ(r.pixel(200, 150), 4);
  EXPECT_EQ(r.pixel(150, 99), 4);
  EXPECT_EQ(r.pixel(100, 100), 2) << "the border leaves the inside alone";
  // The frame runs one pixel outside the viewport: rows 99 and 150 hold 102 pixels each, from x 99
  // to 200, and the two sides add 50 each between them, 304 in all.
  EXPECT_EQ(pixelsOf(r, 4).size(), 2u * 102 + 2u * 50);

  r.moveCursor(1, 1);
  r.printText("T");
  EXPECT_TRUE(cellShows(r, 1, 1, U'T', 15)) << "text is placed on the whole screen";
  r.clearViewport();
  r.point({0, 0}, 3);
  EXPECT_EQ(r.pixel(0, 0), 3);
}

TEST(RasterViewport, FillColourPaintsItAndEmptiesTheCellsInside) {
  Raster r;
  for (int row = 1; row <= 5; ++row) {
    r.moveCursor(row, 1);
    r.printText(std::string(40, 'x'));
  }
  // Menu cells are 8 x 14: x 80..239 is columns 11..30 and y 28..69 is rows 3..5; x 84 cuts
  // through column 11.
  r.setViewport({84, 28, 239, 69}, 7);
  EXPECT_EQ(r.pixel(84, 28), 7);
  EXPECT_EQ(r.pixel(239, 69), 7);
  EXPECT_EQ(r.cell(3, 12).character, 0u);
  EXPECT_EQ(r.cell(5, 30).character, 0u);
  EXPECT_EQ(r.cell(3, 11).character, U'x') << "a cell only partly inside keeps its character";
  EXPECT_EQ(r.cell(2, 12).character, U'x');
  EXPECT_EQ(r.cell(3, 31).character, U'x');
}

TEST(RasterViewport, ClearScreenClearsOnlyTheViewport) {
  Raster r;
  r.filledBox({0, 0}, {639, 349}, 5);
  for (int row = 1; row <= 6; ++row) {
    r.moveCursor(row, 1);
    r.printText(std::string(40, 'x'));
  }
  // These edges fall exactly on cells, columns 11 to 30 and rows 3 to 5, so neighbours such as (3,
  // 10) and (6, 11) must keep their characters.
  r.setViewport({80, 28, 239, 69});
  r.clearScreen();
  // The cursor goes to the first cell of the whole screen, not to the corner of the viewport,
  // since text is not placed relative to it.
  EXPECT_EQ(r.cursorRow(), 1);
  EXPECT_EQ(r.cursorColumn(), 1);
  for (int y = 28; y <= 69; ++y) {
    for (int x = 80; x <= 239; ++x) ASSERT_EQ(r.pixel(x, y), 0) << x << ", " << y;
  }
  EXPECT_EQ(r.cell(3, 11).character, 0u);
  EXPECT_EQ(r.cell(5, 30).character, 0u);
  EXPECT_EQ(r.cell(3, 10).character, U'x');
  EXPECT_EQ(r.cell(6, 11).character, U'x');
  EXPECT_EQ(r.pixel(400, 200), 5) << "outside the viewport stays";

  r.clearViewport();
  r.clearScreen();
  EXPECT_EQ(pixelsOf(r, 0).size(), 640u * 350u);
  EXPECT_EQ(r.cell(1, 1).character, 0u);
}

TEST(RasterWindow, MapsWorldOntoTheViewportWithYGrowingDownwards) {
  struct Case {
    const char* what;
    std::optional<PixelRect> viewport;
    WorldRect window;
    WorldPoint at;
    int x, y;
  };
  // The window's corners land on the centres of the viewport's corner pixels, so the scale is
  // (pixels - 1) / (world span). In the map window x scales by 639 / 639 and y by 479 / 319, about
  // 1.5016: world y 161 gives 160 * 1.5016 = 240.25, pixel 240, and world y 0 gives -1.5016, pixel
  // -2. Results are screen pixels with the viewport's corner added, and a point outside the window
  // is neither clamped nor refused.
  const std::vector<Case> cases{
      {"map window, top left", std::nullopt, {1, 1, 640, 320}, {1, 1}, 0, 0},
      {"map window, bottom right", std::nullopt, {1, 1, 640, 320}, {640, 320}, 639, 479},
      {"map window, x is pixel x - 1", std::nullopt, {1, 1, 640, 320}, {101, 1}, 100, 0},
      {"map window, middle row", std::nullopt, {1, 1, 640, 320}, {1, 161}, 0, 240},
      {"window over a viewport", PixelRect{20, 15, 620, 325}, {0, 0, 600, 310}, {0, 0}, 20, 15},
      {"window over a viewport, far corner",
       PixelRect{20, 15, 620, 325},
       {0, 0, 600, 310},
       {600, 310},
       620,
       325},
      {"y upwards when y2 < y1", std::nullopt, {0, 100, 100, 0}, {0, 0}, 0, 479},
      {"outside the window maps outside", std::nullopt, {1, 1, 640, 320}, {0, 0}, -1, -2},
  };
  for (const Case& c : cases) {
    Raster r;
    r.setMode(DisplayMode::map);
    if (c.viewport) r.setViewport(*c.viewport);
    r.setWorldWindow(c.window);
    int x = 0, y = 0;
    r.toPixel(c.at, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.what;
  }
}

TEST(RasterWindow, DrawingUsesTheWindow) {
  Raster r;
  r.setMode(DisplayMode::map);
  r.setWorldWindow({1, 1, 640, 320});
  r.point({1, 1}, 2);
  r.point({640, 320}, 3);
  EXPECT_EQ(r.pixel(0, 0), 2);
  EXPECT_EQ(r.pixel(639, 479), 3);
  r.clearWorldWindow();
  // With the window gone, world units are pixels again; under the old window this point would have
  // gone to (9, 14).
  r.point({10, 10}, 4);
  EXPECT_EQ(r.pixel(10, 10), 4);
}

TEST(RasterWindow, DegenerateWindowDrawsWithoutFailing) {
  Raster r;
  r.setMode(DisplayMode::map);
  // A window without width or height has no usable scale, since its span of 0 would be a divisor.
  // Drawing must still return, and toPixel puts a point at the viewport's corner.
  r.setWorldWindow({5, 5, 5, 5});
  r.point({7, 9}, 2);
  r.line({0, 0}, {100, 100}, 2);
  r.circle({5, 5}, 10, 2);
  r.fill({5, 5}, 3);
  // Starting from -1 shows that toPixel really writes both results.
  int x = -1, y = -1;
  r.toPixel({7, 9}, x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
  r.line({std::numeric_limits<double>::infinity(), 0}, {7, 9}, 6);
  EXPECT_TRUE(pixelsOf(r, 6).empty()) << "an end without a pixel draws nothing";
}

// --- Lines and boxes

TEST(RasterLine, DrawsTheBresenhamPixelsEitherWay) {
  struct Case {
    const char* what;
    WorldPoint from, to;
    std::set<Pixel> pixels;
  };
  // In the shallow case y is x / 3 rounded, so it steps to 1 at x 2 (0.67) and to 2 at x 5 (1.67).
  // The steep case has a tie: at y 13 the ideal x is 9.5, and pixel 10 must win. Coordinates are
  // rounded before drawing, with 2.5 going up to 3.
  const std::vector<Case> cases{
      {"single point", {3, 4}, {3, 4}, {{3, 4}}},
      {"horizontal", {2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
      {"vertical", {7, 1}, {7, 4}, {{7, 1}, {7, 2}, {7, 3}, {7, 4}}},
      {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"steep falling",
       {10, 10},
       {9, 16},
       {{10, 10}, {10, 11}, {10, 12}, {10, 13}, {9, 14}, {9, 15}, {9, 16}}},
      {"rounded end points", {0.4, 0.6}, {2.5, 1.2}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    // Drawing from the other end must give the same set. A method that settled ties by its
    // direction of travel would choose x 9 at y 13 in one of the two runs.
    for (const bool reversed : {false, true}) {
      Raster r;
      r.line(reversed ? c.to : c.from, reversed ? c.from : c.to, 9);
      EXPECT_EQ(pixelsOf(r, 9), c.pixels) << c.what << (reversed ? " (reversed)" : "");
    }
  }
}

TEST(RasterLine, LongLinesTakeTheNearestPixelInEachColumn) {
  Raster r;
  r.setMode(DisplayMode::map);
  r.line({5, 7}, {600, 213}, 9);
  const std::set<Pixel> drawn = pixelsOf(r, 9);
  EXPECT_EQ(drawn.size(), 596u) << "one pixel per column";
  for (const auto& [x, y] : drawn) {
    const double ideal = 7 + (x - 5) * 206.0 / 595.0;
    // Since 595 is odd, y never falls halfway between two pixels, so the limit of 0.5 admits a
    // single pixel per column.
    ASSERT_LE(std::fabs(y - ideal), 0.5) << x;
  }
}

TEST(RasterLine, LastPointCarriesOnAndBoxesDrawOutlines) {
  // The last point is shared by the drawing calls: each starts from or replaces it, so the order
  // of the calls below matters.
  Raster r;
  r.point({10, 10}, 1);
  r.lineTo({13, 10}, 2);
  r.lineTo({13, 12}, 2);
  EXPECT_EQ(pixelsOf(r, 2),
            (std::set<Pixel>{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {13, 11}, {13, 12}}));
  // The outline is 4 wide and 3 high, 10 pixels. The last point becomes the second corner as it
  // was passed, (23, 20), not the lower right corner of the sorted box.
  r.line({20, 22}, {23, 20}, 3, true);  // any two opposite corners
  EXPECT_EQ(pixelsOf(r, 3), (std::set<Pixel>{{20, 20},
                                             {21, 20},
                                             {22, 20},
                                             {23, 20},
                                             {20, 21},
                                             {23, 21},
                                             {20, 22},
                                             {21, 22},
                                             {22, 22},
                                             {23, 22}}));
  r.lineTo({25, 20}, 4);  // from the box's second corner
  EXPECT_EQ(pixelsOf(r, 4), (std::set<Pixel>{{23, 20}, {24, 20}, {25, 20}}));
  r.filledBox({30, 30}, {32, 31}, 5);
  EXPECT_EQ(pixelsOf(r, 5).size(), 6u);
  // The line repaints the filled box's second corner (32, 31), so the six pixels of colour 5 have
  // to be counted before it.
  r.lineTo({32, 33}, 6);
  EXPECT_EQ(pixelsOf(r, 6), (std::set<Pixel>{{32, 31}, {32, 32}, {32, 33}}));
}

TEST(RasterLine, OffScreenAndInvalidCoordinatesDrawOnlyOnTheScreen) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The values are not finite, or lie far beyond the screen, some too large for a 32-bit int. They
  // go through each kind of drawing, as end, centre, radius, seed and window corner; the calls
  // have to return and leave the buffer at its size.
  const std::vector<WorldPoint> wild{{nan, 10},       {10, nan},   {inf, 10},  {-inf, -inf},
                                     {1e300, -1e300}, {-2e9, 3e9}, {1e15, 240}};
  for (const WorldPoint& p : wild) {
    Raster r;
    r.setMode(DisplayMode::map);
    r.point(p, 2);
    r.line(p, {100, 100}, 2);
    r.line({100, 100}, p, 2, true);
    r.lineTo({320, 240}, 2);
    r.filledBox(p, {50, 50}, 2);
    r.circle(p, 30, 2);
    r.circle({320, 240}, p.x, 2);
    r.fill(p, 3);
    r.setWorldWindow({p.x, 0, 640, p.y});
    r.line({0, 0}, {640, 480}, 2);
    r.circle({0, 0}, 10, 2);
    r.fill({1, 1}, 3);
    EXPECT_EQ(r.pixels().size(), 640u * 480u);
  }

  Raster r;
  r.setMode(DisplayMode::map);
  // The line spans 2e9 pixels, of which the 640 on row 240 must remain after clipping.
  r.line({-1e9, 240}, {1e9, 240}, 2);
  EXPECT_EQ(pixelsOf(r, 2).size(), 640u) << "a long line still crosses the whole screen";
  // Infinite corners are limited to the screen here, unlike an infinite end of a line, which makes
  // the line draw nothing.
  r.filledBox({-inf, -inf}, {inf, inf}, 4);
  EXPECT_EQ(pixelsOf(r, 4).size(), 640u * 480u);
}

// --- Circles

TEST(RasterCircle, IsAClosedSymmetricOutlineOfTheRadius) {
  Raster r;
  r.setMode(DisplayMode::map);
  r.circle({320, 240}, 50, 14);
  const std::set<Pixel> outline = pixelsOf(r, 14);
  const Extent e = extentOf(outline);
  EXPECT_EQ((std::vector{e.minX, e.maxX, e.minY, e.maxY}), (std::vector{270, 370, 190, 290}));
  EXPECT_TRUE(isClosedCurve(outline));
  for (const auto& [x, y] : outline) {
    // Mirroring x about the centre 320 gives 320 - (x - 320) = 640 - x, and likewise 480 - y about
    // 240.
    ASSERT_TRUE(outline.count({640 - x, y}) && outline.count({x, 480 - y})) << x << ", " << y;
    ASSERT_NEAR(std::hypot(x - 320, y - 240), 50.0, 1.0) << x << ", " << y;
  }
}

TEST(RasterCircle, SmallAndFlatCirclesStayClosed) {
  for (const DisplayMode mode : {DisplayMode::map, DisplayMode::menu}) {
    for (int radius = 1; radius <= 40; ++radius) {
      Raster r;
      r.setMode(mode);
      // The centre keeps even radius 40 wholly on the screen, so a gap cannot come from clipping.
      // In menu mode the circle is lower than it is wide, which tests the flat parts of the curve
      // as well.
      r.circle({100, 100}, radius, 14);
      EXPECT_TRUE(isClosedCurve(pixelsOf(r, 14))) << "radius " << radius;
    }
  }
}

TEST(RasterCircle, RadiusIsInWorldXUnitsAndRoundOnTheDisplay) {
  struct Case {
    const char* what;
    DisplayMode mode;
    std::optional<WorldRect> window;
    WorldPoint centre;
    double radius;
    int halfWidth, halfHeight;
  };
  // The radius is scaled by x alone: 20 units at 639 / 319.5 = 2 pixels each give 40. The height
  // then follows from the pixel shape, not from the window's y scale, which would make the second
  // case about 60 high instead of 40. In menu mode 100 * 0.729 = 72.9 rounds to 73.
  const std::vector<Case> cases{
      {"map mode pixels", DisplayMode::map, std::nullopt, {320, 240}, 40, 40, 40},
      // y stretches by 479/319 in this window, yet the circle stays round on the screen
      {"map window", DisplayMode::map, WorldRect{1, 1, 640, 320}, {321, 161}, 40, 40, 40},
      {"window with two pixels per unit",
       DisplayMode::map,
       WorldRect{0, 0, 319.5, 239.5},
       {100, 100},
       20,
       40,
       40},
      // menu pixels are 1 / 0.729 as tall as wide on the 4:3 display
      {"menu mode squashed in pixels", DisplayMode::menu, std::nullopt, {320, 175}, 100, 100, 73},
  };
  for (const Case& c : cases) {
    Raster r;
    r.setMode(c.mode);
    if (c.window) r.setWorldWindow(*c.window);
    r.circle(c.centre, c.radius, 14);
    const Extent e = extentOf(pixelsOf(r, 14));
    EXPECT_EQ(e.maxX - e.minX, 2 * c.halfWidth) << c.what;
    EXPECT_EQ(e.maxY - e.minY, 2 * c.halfHeight) << c.what;
  }
}

TEST(RasterCircle, IsClippedToTheViewportAndSetsTheLastPoint) {
  Raster r;
  r.setMode(DisplayMode::map);
  r.setViewport({100, 100, 199, 199});
  // The centre is the viewport's corner, screen (100, 100), so just the lower right quarter is
  // visible. It reaches to 160 and stays clear of the far edges, which is why two comparisons are
  // enough.
  r.circle({0, 0}, 60, 14);
  const std::set<Pixel> drawn = pixelsOf(r, 14);
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) ASSERT_TRUE(x >= 100 && y >= 100) << x << ", " << y;
  // The circle leaves its centre as the last point, so this line starts at screen (100, 100).
  r.lineTo({0, 2}, 5);
  EXPECT_EQ(pixelsOf(r, 5), (std::set<Pixel>{{100, 100}, {100, 101}, {100, 102}}));
}

// --- Flood fill

// The box of colour 4 spans (10, 10)-(50, 40); inside it a line already holds the fill colour.
Raster boxWithFillColouredLine() {
  Raster r;
  r.line({10, 10}, {50, 40}, 4, true);
  // This line runs from edge to edge of the interior and cuts it in two. A fill that took its own
  // colour for already done, or for a border, would never reach the right half.
  r.line({30, 11}, {30, 39}, 2);
  // A pixel of a third colour inside the box must be painted over, because the border colour alone
  // stops a fill.
  r.point({20, 30}, 9);
  return r;
}

TEST(RasterFill, FillsInsideTheBorderAndLeaksNowhere) {
  Raster r = boxWithFillColouredLine();
  r.fill({20, 20}, 2, 4);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x > 10 && x < 50 && y > 10 && y < 40;
      // The frame itself, x 10 and 50 or y 10 and 40, must keep its colour 4, and what lies beyond
      // it must stay 0.
      const bool onBorder = !inside && x >= 10 && x <= 50 && y >= 10 && y <= 40;
      const int want = inside ? 2 : onBorder ? 4 : 0;
      ASSERT_EQ(r.pixel(x, y), want) << x << ", " << y;
    }
  }
}

TEST(RasterFill, BorderDefaultsToTheFillColour) {
  Raster r;
  r.line({10, 10}, {50, 40}, 2, true);
  // Without a border argument the fill stops at its own colour, here the box outline. Outline and
  // interior together make 41 x 31 pixels.
  r.fill({20, 20}, 2);
  EXPECT_EQ(pixelsOf(r, 2).size(), 41u * 31u);
}

TEST(RasterFill, DiagonalBorderHoldsTheFourConnectedFill) {
  Raster r;
  // Four lines close a diamond whose pixels meet only at their corners. A fill that also stepped
  // diagonally would slip out between them; one that steps up, down, left and right cannot.
  r.line({100, 50}, {150, 100}, 4);
  r.lineTo({100, 150}, 4);
  r.lineTo({50, 100}, 4);
  r.lineTo({100, 50}, 4);
  r.fill({100, 100}, 2, 4);
  EXPECT_EQ(r.pixel(100, 100), 2);
  // This pixel lies just under the top corner with border on its left and right, so the fill gets
  // there only by going up column 100.
  EXPECT_EQ(r.pixel(100, 51), 2);
  for (const auto& [x, y] : pixelsOf(r, 2)) {
    ASSERT_LE(std::abs(x - 100) + std::abs(y - 100), 50) << x << ", " << y;
  }
}

TEST(RasterFill, SeedOnTheBorderOrOutsideTheViewportDoesNothing) {
  Raster r = boxWithFillColouredLine();
  const std::vector<std::uint8_t> before = r.pixels();
  r.fill({10, 20}, 2, 4);
  EXPECT_EQ(r.pixels(), before) << "seed on the border";
  // No fill or border colour is given, so setting the viewport changes no pixel and the copy taken
  // above still holds.
  r.setViewport({100, 100, 199, 199});
  // The seeds are relative to the viewport and miss it by one pixel, at screen x 99 and at y 200.
  // Both are on the screen, so a check against the screen's edges alone would let them fill.
  r.fill({-1, 0}, 3);
  r.fill({0, 100}, 3);
  EXPECT_EQ(r.pixels(), before) << "seed outside the viewport";
}

TEST(RasterFill, StopsAtTheViewportEdge) {
  Raster r;
  r.setMode(DisplayMode::map);
  r.setViewport({100, 100, 199, 149});
  // No pixel of colour 3 exists to act as a border, so the viewport's edge is all that ends the
  // fill. The count of 5000 and the extent together show that the whole rectangle was painted.
  r.fill({5, 5}, 3);
  const Extent e = extentOf(pixelsOf(r, 3));
  EXPECT_EQ(pixelsOf(r, 3).size(), 100u * 50u);
  EXPECT_EQ((std::vector{e.minX, e.maxX, e.minY, e.maxY}), (std::vector{100, 199, 100, 149}));
}

}  // namespace
}  // namespace qelt
