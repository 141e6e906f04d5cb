// The message records and end lines of the message files, written and read back.
#include <gtest/gtest.h>

#include "messages/MessageRecord.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// Writes records and end lines to a file and checks either the raw bytes or the values read back
// in the same order. Each writer is closed before the file is read, so that everything written has
// reached it.
TEST(MessageRecord, IsOneLineOfFiveZoneSeparatedValues) {
  test::TestDirectory dir;
  DataWriter file(dir.file("wfs.xy"));
  writeMessageRecord(file, {40000, 12.4f, 321.5f, 17, 48.25f});
  writeEndLine(file, 0, 5);
  file.close();
  // Each value starts a new 14-column zone with a blank in the place of its sign: " 0" and 12
  // blanks fill a zone, and the next sign place makes 13 blanks between zeros.
  const std::string zone13(13, ' ');
  EXPECT_EQ(test::readFile(dir.file("wfs.xy")),
            " 40000" + std::string(8, ' ') + " 12.4" + std::string(9, ' ') + " 321.5" +
                std::string(8, ' ') + " 17" + std::string(11, ' ') + " 48.25 \r\n" + " 0" + zone13 +
                "0" + zone13 + "0" + zone13 + "0" + zone13 + "0 \r\n")
      << "vehicle, time, x, y, speed; then the five zeros of the end";
}

TEST(MessageRecord, ReadsBackWithTheSpeedToTheNearestWholeNumber) {
  test::TestDirectory dir;
  DataWriter file(dir.file("sorts"));
  writeMessageRecord(file, {7, 0.2f, 1.5f, -3.25f, 62.5f});
  writeMessageRecord(file, {123456, 59.8f, 640, 320, 63.5f});
  writeEndLine(file, 9999, 5);
  file.close();

  DataReader reader(dir.file("sorts"));
  const MessageRecord first = readMessageRecord(reader);
  const MessageRecord second = readMessageRecord(reader);
  EXPECT_EQ(first.vehicle, 7);
  EXPECT_FLOAT_EQ(first.time, 0.2f);
  EXPECT_FLOAT_EQ(first.x, 1.5f);
  EXPECT_FLOAT_EQ(first.y, -3.25f);
  // 62.5 becomes 62 and 63.5 becomes 64; rounding halves upwards would give 63 for the first.
  EXPECT_EQ(first.speed, 62) << "halves go to the even neighbour";
  EXPECT_EQ(second.vehicle, 123456) << "vehicle numbers beyond 16 bits";
  EXPECT_EQ(second.speed, 64);
  const MessageRecord end = readMessageRecord(reader);
  EXPECT_EQ(end.vehicle, 9999);
  EXPECT_EQ(end.speed, 9999);
  EXPECT_TRUE(reader.atEnd());
}

TEST(MessageRecord, CountsUpToSevenDigitsAreWrittenExactly) {
  test::TestDirectory dir;
  DataWriter file(dir.file("number.mes"));
  file.writeNumber(maxExactCount);
  file.writeNumber(12345678);
  file.close();
  DataReader reader(dir.file("number.mes"));
  EXPECT_EQ(reader.readLong(), maxExactCount);
  // Only seven significant digits survive, so 12345678 comes back as 12345680.
  EXPECT_EQ(reader.readLong(), 12345680) << "eight digits take the exponent form";
}

}  // namespace
}  // namespace qelt
