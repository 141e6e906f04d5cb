// The transmission parameters: defaults of the dialog, the records of "transmit" kept across a
// write, and the dialog's screen.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "messages/TransmissionParams.h"
#include "shell/Palette.h"
#include "support/TestDirectory.h"
#include "support/TypedKeys.h"

namespace qelt {
namespace {

// A line of numbers as the data files hold them: each item in its 14-column zone, CR LF.
std::string zonedLine(std::initializer_list<std::string> items) {
  std::string line;
  std::size_t index = 0;
  for (const std::string& item : items) {
    line += item;
    // The last item gets no padding, so CR LF follows its own blank directly. An item may be at
    // most 14 characters long: the subtraction is unsigned and would wrap to a huge count.
    if (++index < items.size()) line += std::string(14 - item.size(), ' ');
  }
  return line + "\r\n";
}

// Rows and columns count from 1. A cell holding character 0 reads as a space, so an empty cell and
// a printed blank compare equal; the cast to char suits the plain ASCII of the prompts.
std::string rowText(const Raster& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    const char32_t character = screen.cell(row, c).character;
    text += character == 0 ? ' ' : static_cast<char>(character);
  }
  return text;
}

TEST(TransmissionParams, EntriesOfZeroGiveTheDefaultsAndThePenetrationBecomesAFraction) {
  // Zero stands for "use the default". Penetration is entered in percent and kept as a fraction,
  // so its default of 0.1 % becomes 0.001.
  const TransmissionParams defaults = transmissionParamsFromEntries(0, 0, 0);
  EXPECT_FLOAT_EQ(defaults.penetration, 0.001f) << "0.1 %";
  EXPECT_EQ(defaults.interval, 60.0f);
  EXPECT_EQ(defaults.slotsPerSecond, 18.0f);

  const TransmissionParams entered = transmissionParamsFromEntries(5, -30, 9);
  EXPECT_FLOAT_EQ(entered.penetration, 0.05f) << "5 % is used as 0.05";
  EXPECT_EQ(entered.interval, -30.0f) << "no range check: a negative entry stands";
  EXPECT_EQ(entered.slotsPerSecond, 9.0f);
}

TEST(TransmitFile, WritingRecordOneKeepsTheOtherThreeAndStoresThePercentage) {
  test::TestDirectory dir;
  // Four records of three numbers. Records 2 to 4 hold forms such as " .25 ", "-6 " and " 1E+10 "
  // that must come back byte for byte after record 1 is replaced.
  test::writeFile(dir.dir() + "transmit",
                  zonedLine({" 1 ", " 2 ", " 3 "}) + zonedLine({" 4.5 ", "-6 ", " 7 "}) +
                      zonedLine({" 5 ", " 120 ", " 64 "}) + zonedLine({" .25 ", " 0 ", " 1E+10 "}));
  // The two zeros take the defaults, which is why 60 and 18 appear in the expected record.
  const TransmissionParams entered = transmissionParamsFromEntries(5, 0, 0);
  // Turns the fraction back into a percentage, 0.05 to 5; the file holds percentages and the
  // program calculates with fractions.
  const TransmitRecord record = transmitRecordOf(entered);
  writeTransmitRecord(dir.dir(), 1, record[0], record[1], record[2]);

  EXPECT_EQ(test::readFile(dir.dir() + "transmit"),
            zonedLine({" 5 ", " 60 ", " 18 "}) + zonedLine({" 4.5 ", "-6 ", " 7 "}) +
                zonedLine({" 5 ", " 120 ", " 64 "}) + zonedLine({" .25 ", " 0 ", " 1E+10 "}));
  const TransmitRecords records = readTransmitRecords(dir.dir());
  // Record numbers count from 1 when writing but the array read back counts from 0, so records[0]
  // is record 1. Converting it divides the stored 5 by 100 again.
  const TransmissionParams current = transmissionParamsOf(records[0]);
  EXPECT_FLOAT_EQ(current.penetration, 0.05f) << "record 1 read back is used as a fraction";
  EXPECT_EQ(current.interval, 60.0f);
  EXPECT_EQ(current.slotsPerSecond, 18.0f);
}

TEST(TransmitFile, TheDefaultsAreSavedAsPointOnePercentSixtySecondsAndEighteenSlots) {
  test::TestDirectory dir;
  std::string zeros;
  for (int record = 1; record <= 4; ++record) zeros += zonedLine({" 0 ", " 0 ", " 0 "});
  test::writeFile(dir.dir() + "transmit", zeros);
  // The fraction 0.001 must return as exactly " .1 " in the text, without stray digits from the
  // single-precision conversion.
  const TransmitRecord record = transmitRecordOf(transmissionParamsFromEntries(0, 0, 0));
  writeTransmitRecord(dir.dir(), 1, record[0], record[1], record[2]);
  std::string expected = zonedLine({" .1 ", " 60 ", " 18 "});
  for (int other = 2; other <= 4; ++other) expected += zonedLine({" 0 ", " 0 ", " 0 "});
  EXPECT_EQ(test::readFile(dir.dir() + "transmit"), expected);
}

TEST(TransmitFile, RecordThreeIsReplacedAlone) {
  test::TestDirectory dir;
  std::string zeros;
  for (int record = 1; record <= 4; ++record) zeros += zonedLine({" 0 ", " 0 ", " 0 "});
  test::writeFile(dir.dir() + "transmit", zeros);
  // Record 3 takes its values as they are given, so 5 here is not converted; it is found again at
  // index 2.
  writeTransmitRecord(dir.dir(), 3, 5, 60, 0.5f);
  const TransmitRecords records = readTransmitRecords(dir.dir());
  // Exact comparison works because 5, 60 and 0.5 have exact binary values.
  EXPECT_EQ(records[2], (TransmitRecord{5, 60, 0.5f}));
  EXPECT_EQ(records[0], (TransmitRecord{0, 0, 0}));
  EXPECT_EQ(records[3], (TransmitRecord{0, 0, 0}));
}

TEST(TransmitFile, AMissingOrShortFileIsAFatalErrorNamingIt) {
  test::TestDirectory dir;
  const std::string path = dir.dir() + "transmit";
  // The file does not exist yet, and writing one record does not create it: the other three would
  // be unknown.
  EXPECT_EQ(test::fatalErrorOf([&] { writeTransmitRecord(dir.dir(), 1, 1, 2, 3); }).path(), path);
  // Two of the four records, so the file is short even though record 1 itself is present.
  test::writeFile(path, zonedLine({" 0 ", " 0 ", " 0 "}) + zonedLine({" 0 ", " 0 ", " 0 "}));
  EXPECT_EQ(test::fatalErrorOf([&] { writeTransmitRecord(dir.dir(), 1, 1, 2, 3); }).path(), path);
  EXPECT_EQ(test::readFile(path),
            zonedLine({" 0 ", " 0 ", " 0 "}) + zonedLine({" 0 ", " 0 ", " 0 "}))
      << "a failed write leaves the file as it was";
}

// keys is declared before console because members are constructed in that order and the console is
// built on it.
struct DialogFixture : ::testing::Test {
  test::TypedKeys keys;
  Console console{keys};
  // Fills rows 1 and 2 with letters, so that a test can tell columns the dialog has blanked from
  // columns it has left alone.
  void SetUp() override {
    console.setMode(DisplayMode::map);
    console.moveCursor(1, 1);
    console.printText(std::string(80, 'T'), Separator::tight);  // title lines to write over
    console.moveCursor(2, 1);
    console.printText(std::string(80, 't'), Separator::tight);
  }
};

TEST_F(DialogFixture, EmptyEntriesGiveTheDefaultsAndTheLastPromptStaysOnTheTitleLines) {
  // One empty line for each of the three questions; an empty entry counts as zero and so selects
  // the default.
  keys.type("\n\n\n");
  const TransmissionParams params = askTransmissionParams(console);
  EXPECT_FLOAT_EQ(params.penetration, 0.001f);
  EXPECT_EQ(params.interval, 60.0f);
  EXPECT_EQ(params.slotsPerSecond, 18.0f);

  const Raster& screen = console.screen();
  // 13 blanks, 48 columns of prompt and 19 blanks make up the 80 columns; no T of the title and no
  // rest of an earlier prompt may show.
  EXPECT_EQ(rowText(screen, 1, 1, 80), std::string(13, ' ') +
                                           "Preserved probe vehicle time slots per second ? " +
                                           std::string(19, ' '))
      << "the longest prompt covers the shorter ones";
  // 13 + 48 + 15 = 76 columns, after which the last four still hold the title's t.
  EXPECT_EQ(rowText(screen, 2, 1, 80), std::string(13, ' ') +
                                           "           (default = 18 slots/second)          " +
                                           std::string(15, ' ') + "tttt");
  // Column 14 is the first letter of the prompt; column 25 on row 2 is the opening parenthesis,
  // after 13 + 11 blanks.
  EXPECT_EQ(screen.cell(1, 14).colour, colour::yellow);
  EXPECT_EQ(screen.cell(2, 25).colour, colour::white);
}

TEST_F(DialogFixture, EnteredValuesAreTakenInTheOrderPenetrationIntervalSlots) {
  // Three different numbers, so that two answers stored in each other's place would be noticed.
  keys.type("5\n30\n9\n");
  const TransmissionParams params = askTransmissionParams(console);
  EXPECT_FLOAT_EQ(params.penetration, 0.05f);
  EXPECT_EQ(params.interval, 30.0f);
  EXPECT_EQ(params.slotsPerSecond, 9.0f);
}

TEST_F(DialogFixture, TheTitleLinesAreClearedAndThePenetrationPromptNamesItsDefault) {
  // Without keys the dialog stops at its first question, which leaves the penetration prompt on
  // the screen to be examined.
  EXPECT_THROW(askTransmissionParams(console), InputEnded) << "no key typed";
  const Raster& screen = console.screen();
  EXPECT_EQ(rowText(screen, 1, 1, 80),
            std::string(13, ' ') + " Probe vehicle penetration rate ? " + std::string(33, ' '));
  EXPECT_EQ(rowText(screen, 2, 1, 80), std::string(13, ' ') + "           (default = .1%)        " +
                                           std::string(29, ' ') + "tttt")
      << "76 blanks on row 2 leave its last four columns";
}

}  // namespace
}  // namespace qelt
