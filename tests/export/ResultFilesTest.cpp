// Reading a working directory for the export: results of another network version or sectioning
// are left out with a line, and the speed classes are named.
#include <gtest/gtest.h>

#include "commands/export/CsvTables.h"
#include "commands/export/ResultFiles.h"
#include "shell/FatalError.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// Two nodes, one link each way, cut into two sections each (a node in the middle of each).
void writeNetwork(const test::TestDirectory& dir) {
  dir.write("knopen", " 2 \r\n 100           100 \r\n 200           100 \r\n");
  dir.write("schakels", " 2 \r\n 1  2  0  600  1  1  0  0 \r\n 2  1  0  600  1  1  0  0 \r\n");
  dir.write("stuur.var", " 0  0  0  100  0 \r\n");
  // Nodes 3 and 4 share the point (150, 100), one for each direction: link 1-2 becomes 1-3 and
  // 3-2, link 2-1 becomes 2-4 and 4-1, each section with .5 where the whole link has 1.
  dir.write("knopen.sec", " 4 \r\n 100  100 \r\n 200  100 \r\n 150  100 \r\n 150  100 \r\n");
  dir.write("schakels.sec",
            " 4 \r\n 1 3 0 600 1 .5 0 0 \r\n 3 2 0 600 1 .5 0 0 \r\n 2 4 0 600 1 .5 0 0 \r\n"
            " 4 1 0 600 1 .5 0 0 \r\n");
  dir.write("transmit", " 5  60  18 \r\n 0 0 0 \r\n 0 0 0 \r\n 0 0 0 \r\n");
}

TEST(ResultFiles, ResultsOfAnotherNetworkOrSectioningAreLeftOutWithTheirLine) {
  test::TestDirectory dir;
  writeNetwork(dir);
  // Both results are well-formed and disagree only in their count: three records against two links
  // here, two against four sections in the next file.
  dir.write("tijdflow", " 3 \r\n 1 2 1 900 \r\n 2 1 1 900 \r\n 1 2 1 900 \r\n");
  dir.write("tijdflow.sec", " 2 \r\n 1 3 .5 900 \r\n 3 2 .5 900 \r\n");
  const ResultFiles files = readResultFiles(dir.dir());
  EXPECT_FALSE(files.linkTraffic);
  EXPECT_FALSE(files.sectionTraffic);
  // A rejected file does not take the others with it: "transmit" is still read.
  EXPECT_TRUE(files.transmission);
  ASSERT_EQ(files.notes.size(), 2u);
  // The notes come in reading order, the section result before the link result, so the indices
  // below depend on it.
  EXPECT_EQ(files.notes[0],
            "tijdflow.sec: 2 records, but \"schakels.sec\" has 4 links: written for an earlier "
            "sectioning; left out");
  EXPECT_EQ(files.notes[1],
            "tijdflow: 3 records, but \"schakels\" has 2 links: written for another version of "
            "the network; left out");
}

TEST(ResultFiles, AnUnreadableResultIsLeftOutAndZeroParametersGiveNoDensity) {
  test::TestDirectory dir;
  writeNetwork(dir);
  dir.write("tijdflow.sec",
            " 4 \r\n 1 3 .5 900 \r\n 3 2 .5 900 \r\n 2 4 .5 900 \r\n 4 1 .5 x \r\n");
  // Replaces the file from writeNetwork. Its zero parameters leave the transmission out without a
  // line, which is why one note is expected, the one for "tijdflow.sec".
  dir.write("transmit", " 0 0 0 \r\n 0 0 0 \r\n 0 0 0 \r\n 0 0 0 \r\n");
  const ResultFiles files = readResultFiles(dir.dir());
  EXPECT_FALSE(files.sectionTraffic);
  EXPECT_FALSE(files.transmission);
  ASSERT_EQ(files.notes.size(), 1u);
  EXPECT_TRUE(files.notes[0].starts_with("tijdflow.sec: cannot be read (line 5")) << files.notes[0];
}

// Link numbers from 1000 on outgrow their pattern and carry the "%" mark; every digit is there.
TEST(ResultFiles, AThroughputTableReadsFieldsWiderThanTheirPattern) {
  test::TestDirectory dir;
  // The five columns between the link number and the received value; with the four after them a
  // row has ten fields.
  const std::string fields = "       1.06   0.0000   0.000000000   0.000000000   0.000000000   ";
  dir.write("thrtable.out", " .05 \r\n 999" + fields + ".125    34.49     0.00     0.00\r\n%1000" +
                                fields + "%12.5    34.57     1.00     0.00\r\n");
  const ThroughputTable table = loadThroughputTable(dir.file("thrtable.out"));
  // Two rows give a size of three because index 0 is unused. Rows are placed by their order and
  // not by their link number: 999 is at 1 and 1000 at 2.
  ASSERT_EQ(table.links.size(), 3u);
  EXPECT_FLOAT_EQ(table.penetration, 0.05f);
  EXPECT_FLOAT_EQ(table.links[1].received, 0.125f);
  EXPECT_FLOAT_EQ(table.links[2].received, 12.5f);
  EXPECT_FLOAT_EQ(table.links[2].distanceKm2, 1.0f);

  dir.write("thrtable.out", " .05 \r\n 1  2  3 \r\n");
  try {
    loadThroughputTable(dir.file("thrtable.out"));
    FAIL() << "a short line was read";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.problem(), "line 2: 3 fields, not 10");
  }
}

TEST(ResultFiles, MessageListsEndAtTheirEndLine) {
  test::TestDirectory dir;
  // The first line holds the message length, then come records of five fields. The line of 9999s
  // closes the list and is not counted as a record, hence two.
  dir.write("sorts",
            " .2 \r\n 7  1.2  100  50  33 \r\n 8  1.4  101  51  12 \r\n"
            " 9999  9999  9999  9999  9999 \r\n");
  const MessageList list = loadMessageList(dir.file("sorts"), 9999);
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_FLOAT_EQ(list.messageLength, 0.2f);
  EXPECT_EQ(list.records[1].vehicle, 8);
  EXPECT_FLOAT_EQ(list.records[1].time, 1.4f);
}

TEST(CsvTables, SpeedClassesAreNamedByTheirLimits) {
  // An upper limit belongs to its own class: 10 is still "<=10" and 100 still "90-100", while 10.5
  // and 100.5 fall in the next one. Between 50 and 90 there is a single wide class.
  const std::pair<float, const char*> cases[] = {{0, "<=10"},     {10, "<=10"},  {10.5f, "10-20"},
                                                 {45, "40-50"},   {90, "50-90"}, {100, "90-100"},
                                                 {100.5f, ">100"}};
  for (const auto& [speed, label] : cases) EXPECT_EQ(speedClassLabel(speed), label) << speed;
}

TEST(CsvTables, NumbersReadBackAsTheSameSingleValue) {
  CsvText csv({"a", "b"});
  csv.add(0.1f).add(123456.7f);
  csv.endRow();
  csv.add(-2.5e-8f).addEmpty();
  csv.endRow();
  // Numbers get the fewest digits that read back as the same float, so 0.1f is "0.1" and not
  // "0.100000001". An empty field keeps its comma, which holds the row at two columns.
  EXPECT_EQ(csv.text(), "a,b\r\n0.1,123456.7\r\n-2.5e-08,\r\n");
  // The header line is not counted as a row.
  EXPECT_EQ(csv.rowCount(), 2);
}

}  // namespace
}  // namespace qelt
