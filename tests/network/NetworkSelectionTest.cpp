// The writing steps of network selection without a screen: the dialogs' checks, an import
// listed in "variant", the sectioning with its length recorded, and failures that change nothing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestFiles.h"
#include "network/ImportNetwork.h"
#include "network/NetworkSelection.h"
#include "shell/FatalError.h"

namespace qelt {
namespace {

using test::readFile;
using test::snapshot;

// The fixture network "zeroz" (four nodes, five links) waits in QELT_NETWORK_FIXTURES/file/.
const std::string importDir = std::string(QELT_NETWORK_FIXTURES) + "/";

// Runs the selection steps on a temporary home that begins with no listed network, so the tests
// can compare "variant" literally or home as a whole.
class NetworkSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { test::writeFile(home() + "variant", " 0 \r\n 0 \r\n"); }
  std::string home() const { return temp_.dir(); }

  test::TestDirectory temp_;
};

// The entry is in metres and the stored length in kilometres: 750 becomes 0.75. Zero passes the
// check because it means "leave as is", so 0.5 stays 0.5.
TEST(SectionLengthEntry, RefusesANegativeLengthAndKeepsThePresentOneForZero) {
  EXPECT_EQ(sectionLengthRefusal(-1).value_or(""), "cannot be negative");
  EXPECT_FALSE(sectionLengthRefusal(0));
  EXPECT_FALSE(sectionLengthRefusal(750));
  EXPECT_FLOAT_EQ(sectionLengthKmFromEntry(0, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(sectionLengthKmFromEntry(750, 0.5f), 0.75f);
}

// An accepted check gives no value; value_or("") lets a missing refusal fail the comparison
// instead of throwing.
TEST(ExplanationEntry, RefusesACommaAndStoresAnEmptyOneAsNoExplanation) {
  EXPECT_EQ(explanationRefusal("north, south").value_or(""), "cannot hold a comma");
  EXPECT_FALSE(explanationRefusal("north and south"));
  EXPECT_EQ(explanationFromEntry(""), "no explanation");
  EXPECT_EQ(explanationFromEntry("My town"), "My town");
}

TEST_F(NetworkSelectionTest, AnImportedCandidateIsListedCurrentAndSectionedWithItsLength) {
  const NetworkList listed = importCandidateNetwork(home(), importDir, {}, "zeroz   ", "");
  // The list now has one network, number 1 is current, the name is padded to eight characters, and
  // the section length starts at .5 km. The empty explanation is stored as its substitute text.
  EXPECT_EQ(readFile(home() + "variant"), " 1 \r\n 1 \r\nzeroz   \r\n .5 \r\nno explanation\r\n");
  ASSERT_EQ(listed.count(), 1);
  // The marker must be gone once the import is complete and listed.
  EXPECT_FALSE(test::exists(home() + "zeroz/" + unfinishedImportMarker));

  const SectionSummary summary = selectNetwork(home(), "zeroz", 0.25f);
  // The network has five links, so more than five sections shows that some were cut at 0.25 km.
  EXPECT_GT(summary.sectionCount, 5) << "links of 1.2 km and more are cut";
  // Selecting rewrites the length from .5 to .25 and leaves the other entries alone.
  EXPECT_EQ(readFile(home() + "variant"), " 1 \r\n 1 \r\nzeroz   \r\n .25 \r\nno explanation\r\n");
  for (const char* file : {"knopen.sec", "schakels.sec", "schakels.tmp"})
    EXPECT_TRUE(test::exists(home() + "zeroz/" + file)) << file;
  EXPECT_FALSE(test::exists(home() + "zeroz/knopen.tmp"));
}

// The explanation may come from a callable. An exception from it has to reach the caller with its
// own type, with neither a network directory nor a changed list left in home.
TEST_F(NetworkSelectionTest, AnImportWhoseExplanationFailsLeavesTheHomeAsItWas) {
  const auto before = snapshot(home());
  EXPECT_THROW(importCandidateNetwork(home(), importDir, {}, "zeroz",
                                      []() -> std::string { throw std::runtime_error("closed"); }),
               std::runtime_error);
  EXPECT_EQ(snapshot(home()), before);
}

// One network is listed first, so the refusal is about the unknown name and not about an empty
// list. The new length 0.5 must not be recorded either.
TEST_F(NetworkSelectionTest, ANetworkThatIsNotListedIsRefusedWithVariantAsItWas) {
  importCandidateNetwork(home(), importDir, {}, "zeroz", "My town");
  const auto before = snapshot(home());
  try {
    selectNetwork(home(), "other", 0.5f);
    ADD_FAILURE() << "no FatalError";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), home() + "variant");
  }
  EXPECT_EQ(snapshot(home()), before);
}

}  // namespace
}  // namespace qelt
