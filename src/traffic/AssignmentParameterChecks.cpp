// The defaults and limits of the assignment's parameter dialogs.
#include "traffic/AssignmentParameterChecks.h"

namespace qelt {

namespace {

float orDefault(float entered, float defaultValue) {
  return entered == 0 ? defaultValue : entered;
}

// The limits are single-precision values, compared as the dialogs compare them; a NaN is
// refused as well.
std::optional<std::string> outside(float value, float low, float high, const char* range) {
  if (value >= low && value <= high) return std::nullopt;
  return std::string("must be from ") + range;
}

}  // namespace

float delayAFromEntry(float entered) {
  return orDefault(entered, defaultDelayA);
}

float delayBFromEntry(float entered) {
  return orDefault(entered, defaultDelayB);
}

float randomCostAFromEntry(float entered) {
  return orDefault(entered, defaultRandomCostA);
}

std::optional<std::string> delayARefusal(float a) {
  return outside(a, minDelayA, maxDelayA, "0.15 to 4");
}

std::optional<std::string> delayBRefusal(float b) {
  return outside(b, minDelayB, maxDelayB, "2 to 6");
}

std::optional<std::string> randomCostARefusal(float a) {
  return outside(a, minRandomCostA, maxRandomCostA, "0.00001 to 0.8");
}

AssignmentParameters assignmentParametersFromEntries(float delayA, float delayB,
                                                     float randomCostA) {
  AssignmentParameters parameters;
  parameters.delay.a = delayAFromEntry(delayA);
  parameters.delay.b = delayBFromEntry(delayB);
  parameters.randomCostA = randomCostAFromEntry(randomCostA);
  parameters.stepsPerIteration = 1;
  return parameters;
}

}  // namespace qelt
