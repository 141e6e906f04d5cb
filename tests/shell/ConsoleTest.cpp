// The console's text conventions and entries, driven by typed keys.
#include <gtest/gtest.h>

#include "shell/Console.h"
#include "shell/Palette.h"
#include "shell/StandardFrame.h"
#include "support/TypedKeys.h"

namespace qelt {
namespace {

// Drives a console with queued keys and reads the outcome back from its raster as characters,
// colours, pixels and the cursor position. The recorder stands beside it and notes a program name
// for each shot, so a test can count how often the console recorded its screen. Keys must be
// queued before the call that reads them, because running out ends the entry with an exception.
class Recorder : public ScreenRecorder {
 public:
  void record(const Raster&, std::string_view program) override { programs.emplace_back(program); }
  std::vector<std::string> programs;
};

std::string rowText(const Raster& screen, int row, int fromColumn, int toColumn) {
  std::string text;
  for (int column = fromColumn; column <= toColumn; ++column) {
    const char32_t c = screen.cell(row, column).character;
    // An unprinted cell becomes a dot, so a test can tell it from a printed blank.
    text += c == 0 ? '.' : static_cast<char>(c);
  }
  return text;
}

struct ConsoleFixture : ::testing::Test {
  test::TypedKeys backend;
  Recorder recorder;
  // The console uses the two members above, so they must be declared before it.
  Console console{backend, &recorder};
};

TEST_F(ConsoleFixture, ZoneSeparatorsStartItemsAtFourteenColumnBoundaries) {
  console.moveCursor(3, 1);
  console.printNumber(1, Separator::zone);
  console.printNumber(2, Separator::zone);
  // Zones start at columns 1, 15, 29, 43 and 57. These 15 letters fill columns 29 to 43 and so
  // reach into the next zone, which sends the following item on to 57.
  console.printText("abcdefghijklmno", Separator::zone);
  console.printText("x", Separator::tight);
  // Without a separator the line ends, which moves the cursor to row 4, column 1.
  console.printText("y");
  EXPECT_EQ(rowText(console.screen(), 3, 1, 58), " 1" + std::string(13, ' ') + "2" +
                                                     std::string(12, ' ') + "abcdefghijklmno" +
                                                     std::string(13, ' ') + "xy");
  EXPECT_EQ(console.screen().cursorRow(), 4);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(ConsoleFixture, PrintFormattedShowsTheFilledPattern) {
  console.moveCursor(2, 5);
  console.printFormatted("Y =####.# km", {12.34}, Separator::tight);
  // The six places of ####.# hold 12.34 rounded to one decimal and padded on the left.
  EXPECT_EQ(rowText(console.screen(), 2, 5, 16), "Y =  12.3 km");
}

TEST_F(ConsoleFixture, NumberEntryRefusesLettersWithoutTheProgramNoticing) {
  backend.type("abc\n12\n");
  console.moveCursor(5, 10);
  EXPECT_EQ(console.askNumber("Value"), 12);
  // The refused letters are gone and the second attempt stands in their place.
  EXPECT_EQ(rowText(console.screen(), 5, 10, 18), "Value? 12");
  EXPECT_EQ(console.screen().cursorRow(), 6) << "Enter moves the cursor to the next row";
  EXPECT_EQ(recorder.programs.size(), 2u) << "one shot per attempt at the entry";
}

TEST_F(ConsoleFixture, EntriesTakeTheirKindsRules) {
  struct Case {
    const char* typed;
    double number;
  };
  for (const Case& c :
       {Case{"\n", 0}, Case{"  7.5 \n", 7.5}, Case{"-.25\n", -0.25}, Case{"1D3\n", 1000},
        Case{"1e2\n", 100}, Case{"x\n3\n", 3}, Case{"1,2\n4\n", 4}, Case{"1e99\n5\n", 5}}) {
    backend.type(c.typed);
    EXPECT_EQ(console.askNumber(""), c.number) << c.typed;
  }
  backend.type("2.5\n3.5\n3e10\n-4\n");
  EXPECT_EQ(console.askLong(""), 2) << "halves go to the even neighbour";
  EXPECT_EQ(console.askLong(""), 4);
  EXPECT_EQ(console.askLong(""), -4) << "3e10 does not fit 32 bits and is refused";

  // Four lines serve three calls, since a,b is refused. Outer blanks and the enclosing quotes are
  // not part of the reply.
  backend.type("  two words  \na,b\n\"a,b\"\n\n");
  EXPECT_EQ(console.askText(""), "two words");
  EXPECT_EQ(console.askText(""), "a,b") << "a comma outside quotes is refused";
  EXPECT_EQ(console.askText(""), "");
  EXPECT_TRUE(backend.keys.empty());
}

TEST_F(ConsoleFixture, BackspaceCorrectsTheEchoedEntry) {
  backend.type("12");
  backend.keys.push_back(Key::named(Key::Kind::backspace));
  backend.type("3\n");
  console.moveCursor(1, 1);
  EXPECT_EQ(console.askNumber("", false), 13);
  // The dot in column 3 shows that nothing was printed after the entry. With false as second
  // argument the echo starts at the cursor, without a question mark.
  EXPECT_EQ(rowText(console.screen(), 1, 1, 3), "13.");
}

TEST_F(ConsoleFixture, HiddenEntryIsDrawnInColourZero) {
  console.setColour(colour::black);
  backend.type("q\n");
  console.moveCursor(4, 4);
  EXPECT_EQ(console.askText(""), "q");
  // The question mark and a blank take columns 4 and 5. The cell keeps its character even when the
  // colour hides it.
  EXPECT_EQ(console.screen().cell(4, 6).character, U'q');
  EXPECT_EQ(console.screen().cell(4, 6).colour, colour::black);
}

TEST_F(ConsoleFixture, KeyQueryGivesExtendedCodesForArrows) {
  backend.keys = {Key::named(Key::Kind::up), Key::of('+'), Key::named(Key::Kind::escape)};
  // An arrow key gives two characters, a zero and a letter. The length must be passed, or the
  // string would end at the zero.
  EXPECT_EQ(console.waitForKey(), std::string("\0H", 2));
  EXPECT_EQ(console.keyPressed(), "+");
  EXPECT_EQ(console.waitForKey(), "\x1b");
}

TEST_F(ConsoleFixture, RunningOutOfKeysEndsTheRunWithStatusThree) {
  console.moveCursor(21, 41);
  try {
    console.askNumber("");
    FAIL() << "no key was left";
  } catch (const InputEnded& ended) {
    EXPECT_EQ(ended.exitStatus, 3);
    // The message names the position where the entry began.
    EXPECT_NE(ended.message.find("row 21, column 41"), std::string::npos) << ended.message;
  }
}

TEST_F(ConsoleFixture, PanelLineTurnsItsColumnsIntoTheBackgroundOverTheGreyFrame) {
  drawStandardFrame(console);
  printPanelLine(console, 5, colour::white, "     PERFORMANCE");
  const Raster& screen = console.screen();
  // The lowest pixel row shows that the bar fills the full 14 pixels of the text row.
  const int y = 4 * 14 + 13;  // bottom pixel row of text row 5
  EXPECT_EQ(screen.shownColour(screen.pixel(8 * 9 - 1, y)), colour::lightGrey) << "column 9";
  EXPECT_EQ(screen.shownColour(screen.pixel(8 * 9, y)), colour::blue) << "column 10";
  EXPECT_EQ(screen.shownColour(screen.pixel(8 * 69 - 1, y)), colour::blue) << "column 69";
  EXPECT_EQ(screen.shownColour(screen.pixel(8 * 69, y)), colour::lightGrey) << "column 70";
  EXPECT_EQ(rowText(screen, 5, 10, 25), "     PERFORMANCE");
  // The line is padded with blanks up to column 69, while column 70 is left untouched.
  EXPECT_EQ(screen.cell(5, 69).character, U' ');
  EXPECT_EQ(screen.cell(5, 70).character, 0u);
}

TEST_F(ConsoleFixture, PausesGoToTheBackend) {
  console.shortPause(2000);
  EXPECT_EQ(backend.paused, 2000);
}

}  // namespace
}  // namespace qelt
