// What the assignment's two parameter dialogs accept: the defaults an entry of 0 (or an empty
// entry) stands for, the limits, and the check of a value once the default is in its place.
#pragma once

#include <optional>
#include <string>

#include "traffic/IterativeAssignment.h"

namespace qelt {

inline constexpr float defaultDelayA = 1.0f;
inline constexpr float minDelayA = 0.15f;
inline constexpr float maxDelayA = 4.0f;
inline constexpr float defaultDelayB = 4.0f;
inline constexpr float minDelayB = 2.0f;
inline constexpr float maxDelayB = 6.0f;
// The random-cost dialog names .2 as its lower end but takes every value down to this one.
inline constexpr float defaultRandomCostA = 0.5f;
inline constexpr float minRandomCostA = 0.00001f;
inline constexpr float maxRandomCostA = 0.8f;

// An entry with the dialog's default for 0.
float delayAFromEntry(float entered);
float delayBFromEntry(float entered);
float randomCostAFromEntry(float entered);

// Nothing when the dialog takes the value (after delayAFromEntry ...), else why it refuses it,
// such as "must be from 0.15 to 4".
std::optional<std::string> delayARefusal(float a);
std::optional<std::string> delayBRefusal(float b);
std::optional<std::string> randomCostARefusal(float a);

// The three entries with their defaults, as the dialogs turn them into the parameters of a run
// (steps per iteration 1); nothing is checked here.
AssignmentParameters assignmentParametersFromEntries(float delayA, float delayB, float randomCostA);

}  // namespace qelt
