// The simulation dialog's defaults and refusals.
#include <gtest/gtest.h>

#include "messages/MessageSimulation.h"

namespace qelt {
namespace {

// Takes dialog entries through two steps: the entry functions put in defaults, and the refusal
// functions then return a reason, or nothing when the value is acceptable.
TEST(MessageSimulationChecks, ZeroOrLessGivesTheDefaultPercentageAndZeroTheOtherDefaults) {
  EXPECT_EQ(probePercentageFromEntry(0), 0.1f);
  EXPECT_EQ(probePercentageFromEntry(-3), 0.1f);
  EXPECT_EQ(probePercentageFromEntry(100), 100.0f);
  EXPECT_EQ(messageIntervalFromEntry(0), 90.0f);
  EXPECT_EQ(messageIntervalFromEntry(-5), -5.0f) << "refused afterwards, not replaced";
  EXPECT_EQ(messageLengthFromEntry(0), 0.2f);
}

TEST(MessageSimulationChecks, RefuseAnIntervalOrALengthThatIsNotAboveZero) {
  // The entry of -3 has already become 0.1, so no reason to refuse is left.
  EXPECT_FALSE(probePercentageRefusal(probePercentageFromEntry(-3)));
  EXPECT_EQ(messageIntervalRefusal(-5).value_or(""), "must be more than 0 seconds");
  EXPECT_FALSE(messageIntervalRefusal(0.5f));
  EXPECT_EQ(messageLengthRefusal(-0.2f).value_or(""), "must be more than 0");
  EXPECT_FALSE(messageLengthRefusal(0.05f));
}

}  // namespace
}  // namespace qelt
