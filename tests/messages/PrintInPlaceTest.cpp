// Progress lines printed in place give the screen of printing them whole.
#include <gtest/gtest.h>

#include <string>

#include "messages/PrintInPlace.h"
#include "shell/NumberForm.h"
#include "shell/StandardFrame.h"
#include "support/TypedKeys.h"

namespace qelt {
namespace {

// Draws the same text on two consoles, on one by printing the whole line and on the other by the
// in-place functions, and compares pixels, cells, colours and cursor. Both consoles must start
// alike and receive matching calls, since what is already on the screen can affect the result of
// printing in place. The text that the progress lines are built from is compared in the same way
// with formatPattern.
void expectSameScreen(const Raster& a, const Raster& b, const std::string& after) {
  EXPECT_TRUE(a.pixels() == b.pixels()) << "pixels after " << after;
  for (int row = 1; row <= a.layout().rows; ++row)
    for (int column = 1; column <= a.layout().columns; ++column) {
      // A failed ASSERT leaves only this helper, so a mismatch is reported for one cell and the
      // calling test goes on.
      ASSERT_EQ(a.cell(row, column).character, b.cell(row, column).character)
          << after << ": row " << row << ", column " << column;
      ASSERT_EQ(a.cell(row, column).colour, b.cell(row, column).colour) << after;
    }
  EXPECT_EQ(a.cursorRow(), b.cursorRow()) << after;
  EXPECT_EQ(a.cursorColumn(), b.cursorColumn()) << after;
}

TEST(PrintInPlace, LeavesTheScreenOfPrintingTheWholeLine) {
  test::TypedKeys backendA, backendB;
  Console whole(backendA), inPlace(backendB);
  // Both consoles get the same frame and colour, so any later difference comes from the printing.
  for (Console* console : {&whole, &inPlace}) {
    drawStandardFrame(*console);
    console->setColour(14);
  }
  const std::string lines[] = {
      "     reading message    1 of 1000 messages                    ",
      "     reading message    2 of 1000 messages                    ",
      "     reading message  999 of 1000 messages                    ",
      "     sorting messages                                         ",
      "     writing message 12345 of 99999 messages to file          ",  // a wider field
      "short",
  };
  // The lines overwrite one another in order. The last, "short", leaves the tail of the line
  // before it standing, and printing in place must leave it too.
  for (const std::string& line : lines) {
    whole.moveCursor(11, 10);
    whole.printText(line);
    printInPlace(inPlace, 11, 10, line);
    expectSameScreen(whole.screen(), inPlace.screen(), line);
  }
  // Another colour repaints every cell.
  whole.setColour(15);
  inPlace.setColour(15);
  whole.moveCursor(11, 10);
  whole.printText(lines[0]);
  printInPlace(inPlace, 11, 10, lines[0]);
  expectSameScreen(whole.screen(), inPlace.screen(), "a change of colour");
}

TEST(PrintInPlace, PrintsALineThatReachesTheLastColumnInFull) {
  test::TypedKeys backendA, backendB;
  Console whole(backendA), inPlace(backendB);
  // 75 characters from column 6 end exactly at column 80, where the position of the cursor
  // afterwards matters as well as the text.
  const std::string line(75, 'x');
  whole.moveCursor(3, 6);
  whole.printText(line);
  printInPlace(inPlace, 3, 6, line);
  expectSameScreen(whole.screen(), inPlace.screen(), "a line to column 80");
}

TEST(ProgressCounter, LeavesTheScreenOfPrintingTheWholeLineForEveryCount) {
  test::TypedKeys backendA, backendB;
  Console whole(backendA), counted(backendB);
  for (Console* console : {&whole, &counted}) {
    drawStandardFrame(*console);
    console->setColour(14);
  }
  const std::string pattern = "     reading message #### of #### messages                    ";
  // The 12000 given here fills the second field once; show then supplies only the running count.
  ProgressCounter counter(counted, 11, 10, pattern, {12000});
  for (int r = 1; r <= 12000; ++r) {
    whole.moveCursor(11, 10);
    whole.printText(formatPattern(pattern, std::vector<double>{static_cast<double>(r), 12000}));
    counter.show(r);
    // Every count is shown, but the screens are compared only at intervals, around 10000, where
    // the count outgrows its four places, and at the end.
    if (r % 997 == 1 || (r >= 9998 && r <= 10001) || r == 12000)
      expectSameScreen(whole.screen(), counted.screen(), "count " + std::to_string(r));
  }
}

TEST(ProgressText, IsWhatThePatternGivesForWholeNumberFields) {
  const struct {
    const char* text;
    std::size_t fields;
  } patterns[] = {
      {"     reading message #### of #### messages                    ", 2},
      {" From ## To ## OD Vehicles #######     Probe Vehicles ##### ", 4},
      {"#", 1},
      {"ends at the field ##", 1},
  };
  // Halves such as 2.5 and 3.5 test the rounding, 9999 and 10000 the edge of a four-place field,
  // and the large values an overflow in every pattern.
  const double values[] = {0,      1,   7,    9.5,  10,    99,     99.5,       123,      2.5, 3.5,
                           2.4999, 0.5, 0.49, 9999, 10000, 123456, 1260907.44, 99999999, 1e14};
  for (const auto& pattern : patterns)
    for (const double a : values)
      for (const double b : {0.0, 5.5, 12345.0}) {
        std::vector<double> given{a, b, b, a};
        // Cuts the values to the number of fields, so a pattern with two fields is given a and b.
        given.resize(pattern.fields);
        const std::string fast = pattern.fields == 1   ? progressText(pattern.text, {a})
                                 : pattern.fields == 2 ? progressText(pattern.text, {a, b})
                                                       : progressText(pattern.text, {a, b, b, a});
        EXPECT_EQ(fast, formatPattern(pattern.text, given))
            << pattern.text << " with " << a << " and " << b;
      }
  const std::vector<double> surplus{1, 2, 3};
  EXPECT_EQ(progressText("## and ##", {1, 2, 3}), formatPattern("## and ##", surplus));
  EXPECT_EQ(progressText("[##] of ##", {7}), formatPattern("[##] of ##", std::vector<double>{7}))
      << "the text stops before a field without a value";
  // Negative values and a field with decimals lie outside the whole-number cases above, but must
  // still give the same text.
  const std::vector<double> others{-3, 2.25};
  EXPECT_EQ(progressText("##.# and ###", {-3, 2.25}), formatPattern("##.# and ###", others));
  EXPECT_EQ(progressText("### and ###", {-3, 2.25}), formatPattern("### and ###", others));
}

}  // namespace
}  // namespace qelt
