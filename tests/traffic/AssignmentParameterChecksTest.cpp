// The assignment dialogs' defaults and limits, at and beyond their ends.
#include <gtest/gtest.h>

#include "traffic/AssignmentParameterChecks.h"

namespace qelt {
namespace {

// One value put to one check. The check returns the text of its refusal, or nothing when it takes
// the value, so accepted means that no text came back.
struct Case {
  const char* name;
  std::optional<std::string> (*refusal)(float);
  float value;
  bool accepted;
};

TEST(AssignmentParameterChecks, AcceptTheEndsOfEachRangeAndRefuseBeyond) {
  // The limits themselves are taken and values just past them refused: 0.15 and 4 pass for delay
  // A, 0.14 and 4.01 do not. For random cost A the lower side is tried with 0.00001, which passes,
  // and -0.5, which does not.
  const Case cases[] = {
      {"delay A", delayARefusal, 0.15f, true},
      {"delay A", delayARefusal, 4, true},
      {"delay A", delayARefusal, 0.14f, false},
      {"delay A", delayARefusal, 4.01f, false},
      {"delay B", delayBRefusal, 2, true},
      {"delay B", delayBRefusal, 6, true},
      {"delay B", delayBRefusal, 1.99f, false},
      {"delay B", delayBRefusal, 6.5f, false},
      {"random cost A", randomCostARefusal, 0.00001f, true},
      {"random cost A", randomCostARefusal, 0.1f, true},  // below the .2 the prompt names
      {"random cost A", randomCostARefusal, 0.8f, true},
      {"random cost A", randomCostARefusal, 0.9f, false},
      {"random cost A", randomCostARefusal, -0.5f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!c.refusal(c.value).has_value(), c.accepted) << c.name << " " << c.value;
  // If the value were taken, value_or would give an empty text and the comparison would fail
  // cleanly.
  EXPECT_EQ(delayARefusal(5).value_or(""), "must be from 0.15 to 4");
}

TEST(AssignmentParameterChecks, AnEntryOfZeroIsTheDefault) {
  // Each 0 is replaced by its own default, 1, 4 and 0.5, while a nonzero entry such as 2.5 passes
  // through unchanged.
  const AssignmentParameters parameters = assignmentParametersFromEntries(0, 0, 0);
  EXPECT_EQ(parameters.delay.a, 1.0f);
  EXPECT_EQ(parameters.delay.b, 4.0f);
  EXPECT_EQ(parameters.randomCostA, 0.5f);
  EXPECT_EQ(parameters.stepsPerIteration, 1);
  EXPECT_EQ(delayAFromEntry(2.5f), 2.5f);
}

}  // namespace
}  // namespace qelt
