// The two parameter screens of the assignment: the delay function and the random cost function.
#pragma once

#include "shell/Console.h"
#include "traffic/IterativeAssignment.h"

namespace qelt {

// Asks for A (0.15 to 4, default 1) and B (2 to 6, default 4) of the delay function; an entry
// out of range is refused with "input fault < enter > " and asked again.
DelayParameters askDelayParameters(Console& console);

// Asks for A of the random cost function (0.00001 to 0.8, default 0.5; a refused value is shown
// before the fault prompt) and sets the steps per iteration to 1.
void askRandomCostParameter(Console& console, float& randomCostA, int& stepsPerIteration);

}  // namespace qelt
