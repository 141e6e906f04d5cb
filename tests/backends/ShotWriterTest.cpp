// Shots: numbering, the text and colour grid, and PNGs that decode to the screen as shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PngDecode.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/backends/PngImage.h"
#include "shell/backends/ShotWriter.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

namespace fs = std::filesystem;

// A path per test that does not exist yet, in a fresh directory.
class ShotDirectory : public testing::Test {
 protected:
  // Must stay above root_, whose initialiser uses it: members are initialised in the order they
  // are declared.
  test::TestDirectory directory_;
  // Just a path; tests that need the directory create it themselves.
  const fs::path root_ = directory_.path() / "root";
};

using test::readFile;

// Splits at line ends and drops them, so "a\nb\n" gives "a" and "b". Text after the last line end
// is not returned but fails the check below.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // After the loop start is just past the last line end. This is an EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  EXPECT_EQ(start, text.size()) << "the text does not end with a line end";
  return lines;
}

// The standard frame: white on blue, the grey rectangle, a heading and a panel line on it.
Raster menuScreen() {
  Raster screen;
  screen.setMode(DisplayMode::menu);
  screen.setForeground(colour::white);
  screen.setBackground(colour::blue);
  screen.setViewport({20, 15, 620, 325}, colour::lightGrey);
  screen.clearViewport();
  screen.setForeground(colour::yellow);
  screen.moveCursor(3, 10);
  screen.printText("Menu: caf\xC3\xA9");
  screen.setForeground(colour::white);
  // Prints three blanks on row 5, so that the colour grid can be checked for telling printed
  // blanks from untouched cells.
  screen.moveCursor(5, 10);
  screen.printText("   ");
  return screen;
}

// The width counts bytes, not cells. A row of 80 cells that holds one two-byte "é" therefore has
// to be padded to 81.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(ShotText, HoldsHeaderTextRowsAndColourRows) {
  const std::vector<std::string> lines = linesOf(shotText(menuScreen(), "netsel"));
  // Header, 25 text rows, an empty line and 25 colour rows make 52 lines. Screen row r is thus
  // lines[r] in the text part and lines[26 + r] in the colour part. The ASSERT stops the test
  // before the indexing below could run past the end.
  ASSERT_EQ(lines.size(), 1u + 25u + 1u + 25u);
  EXPECT_EQ(lines[0], "netsel menu");
  // Row 3 holds the heading from column 10; "é" is one cell written as two bytes.
  EXPECT_EQ(lines[3], padded(std::string(9, ' ') + "Menu: caf\xC3\xA9", 81));
  EXPECT_EQ(lines[1], std::string(80, ' '));
  EXPECT_EQ(lines[26], "") << "an empty line separates text and colours";
  // "Menu: café" covers 10 cells from column 10, so 9 dots, 10 colour digits and 61 dots fill the
  // 80 columns. Colours are written as hex digits, with yellow as e.
  EXPECT_EQ(lines[26 + 3], std::string(9, '.') + std::string(10, 'e') + std::string(61, '.'));
  EXPECT_EQ(lines[26 + 5], std::string(9, '.') + "fff" + std::string(68, '.'))
      << "printed blanks show their colour";
  EXPECT_EQ(lines[26 + 1], std::string(80, '.'));
}

TEST(ShotText, NamesMapModeAndHasItsThirtyRows) {
  Raster screen;
  screen.setMode(DisplayMode::map);
  screen.setForeground(0);  // hidden entry: printed, but in colour 0
  screen.moveCursor(30, 80);
  screen.printText("x");
  const std::vector<std::string> lines = linesOf(shotText(screen, "msgsim"));
  // 62 lines here, so colour row r is lines[31 + r] and the last one is lines[61].
  ASSERT_EQ(lines.size(), 1u + 30u + 1u + 30u);
  EXPECT_EQ(lines[0], "msgsim map");
  EXPECT_EQ(lines[30], std::string(79, ' ') + "x");
  // A cell printed in colour 0 shows "0", which keeps it apart from the "." of a cell where
  // nothing was printed.
  EXPECT_EQ(lines[61], std::string(79, '.') + "0");
}

TEST(ShotText, ShowsControlCharactersAsQuestionMarks) {
  Raster screen;
  screen.printText("a\tb");
  const std::vector<std::string> lines = linesOf(shotText(screen, "p"));
  // The tab takes one cell and is written as one "?", so the row keeps its 80 columns and the file
  // its line structure.
  EXPECT_EQ(lines[1].substr(0, 3), "a?b");
  EXPECT_EQ(lines[1].size(), 80u);
}

TEST_F(ShotDirectory, RecordsAreNumberedFromOneInANewDirectory) {
  // Neither root nor nested exists yet, so the writer has to create the whole chain of
  // directories.
  const fs::path directory = root_ / "nested" / "shots";
  ShotWriter writer(directory);
  const Raster screen = menuScreen();
  for (int i = 0; i < 3; ++i) writer.record(screen, "netsel");
  EXPECT_EQ(writer.shotCount(), 3);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives entries in no fixed order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0001.png", "0001.txt", "0002.png", "0002.txt",
                                             "0003.png", "0003.txt"}))
      << "no temporary files are left behind";
  EXPECT_EQ(readFile(directory / "0002.txt"), shotText(screen, "netsel"));
}

TEST_F(ShotDirectory, RefusesAPathThatIsAFile) {
  fs::create_directories(root_);
  std::ofstream(root_ / "plain") << "x";
  EXPECT_THROW(ShotWriter(root_ / "plain"), FatalError);
}

// Draws, writes and decodes again, then compares single points with the palette. Menu mode must
// give 350 rows and map mode 480.
TEST_F(ShotDirectory, PngDecodesToTheScreenAsShown) {
  fs::create_directories(root_);
  Raster screen = menuScreen();
  writePng(screen, (root_ / "menu.png").string());
  DecodedPng menu = decodePng((root_ / "menu.png").string());
  ASSERT_TRUE(menu.ok) << menu.error;
  EXPECT_EQ(menu.width, 640);
  EXPECT_EQ(menu.height, 350);
  EXPECT_TRUE(menu.hasPalette);
  EXPECT_EQ(menu.paletteEntries, 16);
  EXPECT_EQ(menu.at(320, 175), standardPalette[colour::lightGrey]) << "the frame's fill";
  EXPECT_EQ(menu.at(5, 5), standardPalette[colour::blue]) << "index 0 shows the background";
  EXPECT_EQ(menu.at(639, 349), standardPalette[colour::blue]);
  int yellow = 0;
  // Text row 3 covers pixel rows 28 to 41, as 2 * 14 = 28. Column 10 starts at 9 * 8 = 72, and ten
  // cells of 8 pixels end before 152. Each comparison adds 0 or 1 to the count.
  for (int y = 28; y < 42; ++y) {
    for (int x = 72; x < 152; ++x) yellow += menu.at(x, y) == standardPalette[colour::yellow];
  }
  EXPECT_GT(yellow, 50) << "the heading's glyphs in row 3 from column 10";

  // A new background recolours what was drawn in index 0, in the next PNG too.
  screen.setBackground(colour::green);
  writePng(screen, (root_ / "menu.png").string());
  menu = decodePng((root_ / "menu.png").string());
  ASSERT_TRUE(menu.ok) << menu.error;
  EXPECT_EQ(menu.at(5, 5), standardPalette[colour::green]);

  Raster map;
  map.setMode(DisplayMode::map);
  // The diagonal must colour both of its end points, the outermost pixels of the picture, while
  // the corner at (639, 0) stays background.
  map.line({0, 0}, {639, 479}, colour::lightRed);
  writePng(map, (root_ / "map.png").string());
  const DecodedPng decodedMap = decodePng((root_ / "map.png").string());
  ASSERT_TRUE(decodedMap.ok) << decodedMap.error;
  EXPECT_EQ(decodedMap.width, 640);
  EXPECT_EQ(decodedMap.height, 480);
  EXPECT_EQ(decodedMap.at(0, 0), standardPalette[colour::lightRed]);
  EXPECT_EQ(decodedMap.at(639, 479), standardPalette[colour::lightRed]);
  EXPECT_EQ(decodedMap.at(639, 0), standardPalette[colour::black]);
}

TEST_F(ShotDirectory, FailedPngWriteIsAFatalErrorNamingThePath) {
  // The fixture does not create root, so the parent directory is absent and the file cannot be
  // opened.
  const std::string path = (root_ / "missing" / "x.png").string();
  try {
    writePng(Raster(), path);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), path);
  }
}

}  // namespace
}  // namespace qelt
