// The assignment's inputs as it reads them and the layouts of its result files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/DataReader.h"
#include "support/TestDirectory.h"
#include "traffic/AssignmentFiles.h"

namespace qelt {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory, in which it writes small input files for the loader or lets
// the writers make result files, then compares the values or the exact bytes.
class AssignmentFilesTest : public ::testing::Test {
 protected:
  std::string workDir() const { return directory_.dir(); }
  void write(const std::string& name, const std::string& content) const {
    directory_.write(name, content);
  }
  std::string read(const std::string& name) const { return directory_.read(name); }

  // Three nodes; links 1 -> 2 twice (the second with capacity 799.6), 2 -> 3 and 3 -> 1.
  void writeTriangle() const {
    // The first line is the count of nodes. 30.4 tests the rounding of a position and -5 a
    // negative one.
    write("knopen", " 3 \r\n 10  20 \r\n 30.4  40 \r\n-5  60 \r\n");
    // After the two nodes and an unused-looking 0 come capacity, time and length. The repeated
    // pair 1 -> 2 differs in all three, so the checks can tell which link was taken.
    write("schakels",
          " 4 \r\n"
          " 1  2  0  1000  1.5  2  0  0 \r\n"
          " 1  2  0  799.6  2.5  3  0  0 \r\n"
          " 2  3  0  0  1  1  0  0 \r\n"
          " 3  1  0  500  4  .5  0  0 \r\n");
  }

  test::TestDirectory directory_;
};

TEST_F(AssignmentFilesTest, TheNetworkIsReadWithWholePositionsAndCapacitiesAndTheLastLinkOfAPair) {
  writeTriangle();
  const AssignmentNetwork network = loadAssignmentNetwork(workDir());
  EXPECT_EQ(network.nodeCount, 3);
  EXPECT_EQ(network.linkCount, 4);
  // Nodes and links are numbered from 1, so element 0 of each array is a filler. 30.4 becomes 30.
  EXPECT_EQ(network.x, (std::vector<std::int16_t>{0, 10, 30, -5}));
  EXPECT_EQ(network.y, (std::vector<std::int16_t>{0, 20, 40, 60}));
  EXPECT_EQ(network.capacity, (std::vector<std::int16_t>{0, 1000, 800, 0, 500})) << "799.6 -> 800";
  EXPECT_EQ(network.tMin, (std::vector<float>{0, 1.5f, 2.5f, 1, 4}));
  EXPECT_EQ(network.lengthKm, (std::vector<float>{0, 2, 3, 1, 0.5f}));
  // The table holds one link for a pair of nodes, so link 2 replaces link 1 there, although both
  // stay in the arrays.
  EXPECT_EQ(network.linkTable.link(1, 2), 2) << "the later link of the pair";
  EXPECT_EQ(network.linkTable.link(3, 1), 4);
}

TEST_F(AssignmentFilesTest, DelayAndTijdflowHoldOneLinePerLinkAfterTheCount) {
  writeTriangle();
  const AssignmentNetwork network = loadAssignmentNetwork(workDir());
  // Element 0 is the filler and must not appear in the files. The values are exact in binary, so
  // the numbers read back can be compared for equality.
  const std::vector<float> times = {0, 6, 2.5f, 0, 1234.5f};
  const std::vector<float> flows = {0, 0, 1500.25f, 0.5f, 3};
  writeDelayFile(workDir() + "delay", times);
  writeTijdflowFile(workDir() + "tijdflow", network, times, flows);

  const std::string zone(13, ' ');  // " 1 " then blanks to column 15
  EXPECT_EQ(read("delay"),
            " 4 \r\n"
            " 1" +
                zone +
                "6 \r\n"
                " 2" +
                zone +
                "2.5 \r\n"
                " 3" +
                zone +
                "0 \r\n"
                " 4" +
                zone + "1234.5 \r\n");
  DataReader reader(workDir() + "tijdflow");
  EXPECT_EQ(reader.readNumber(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(reader.readNumber(), network.from[i]);
    EXPECT_EQ(reader.readNumber(), network.to[i]);
    EXPECT_EQ(reader.readNumber(), times[i]);
    EXPECT_EQ(reader.readNumber(), flows[i]);
  }
  // Nothing may follow the fourth link, so the count and the lines agree.
  EXPECT_TRUE(reader.atEnd());
  // The count line " 4 \r\n" takes 5 characters. The first link's line takes 47: 2 for " 1", three
  // zones of 13, three single digits and the 3 characters that end it.
  EXPECT_EQ(read("tijdflow").substr(5, 47), " 1" + zone + "2" + zone + "6" + zone + "0 \r\n");
}

TEST_F(AssignmentFilesTest, FlowsAreAppendedOneNumberPerLine) {
  // Both calls share one writer, so the second list follows the first. Element 0 is skipped each
  // time.
  DataWriter file(workDir() + "flows");
  writeFlows(file, std::vector<float>{0, 1, 0.25f});
  writeFlows(file, std::vector<float>{0, 2, 12345678});
  // Closed before the file is read back, so that what the writer still holds is on disk.
  file.close();
  // A fraction has no leading zero, and 12345678 is cut to seven significant digits with an
  // exponent.
  EXPECT_EQ(read("flows"), " 1 \r\n .25 \r\n 2 \r\n 1.234568E+07 \r\n");
}

}  // namespace
}  // namespace qelt
