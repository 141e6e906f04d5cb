// The random disturbance of the link costs drawn anew for every origin of the assignment.
#pragma once

#include <span>

#include "shell/RandomSource.h"

namespace qelt {

// A standard normal deviate, approximately: the sum of twelve uniform draws minus 6, summed in
// single precision in draw order, ((u1 + u2) + u3) + ... + u12, then - 6.
float normalDeviate(RandomSource& random);

// For i = 1..L in order: z = normalDeviate; trnd[i] = t[i] + a * sqrt(t[i]) * z in single
// precision, raised to 0.01 where below it (so no real link gets the cost 0 that stands for a
// missing link). t and trnd are per-link arrays of L + 1 entries; trnd[0] is set to 0. Draws
// exactly 12 L numbers, the same ones, in the same order, as 12 L calls of random.next().
void randomizeLinkCosts(float a, std::span<const float> t, std::span<float> trnd,
                        RandomSource& random);

}  // namespace qelt
