// The probe vehicles of a message simulation: drawn out of the OD matrix, numbered in random
// order, each with its route tree and departure minute; and the map scale of the network.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "messages/OdDemands.h"
#include "network/RoadNetwork.h"
#include "shell/RandomSource.h"

namespace qelt {

// One probe vehicle. tree 0 means the vehicle never starts a trip.
struct ProbeVehicle {
  int origin = 0;       // zone (node) 1..N
  int destination = 0;  // zone (node) 1..N
  int tree = 0;         // route-tree file "BN." 0..20 whose route it follows
  int departure = 0;    // minute 0..60 within the simulated hour
};

// The probe vehicles of one OD pair.
struct ProbePair {
  int origin = 0;
  int destination = 0;
  float demand = 0;        // q, trips of the pair
  std::int32_t count = 0;  // PV: probe vehicles drawn
};

// What the draw out of the OD matrix gives: the pairs with at least one probe vehicle, in the
// order of the matrix (origin, then destination), and the totals.
struct ProbeDraw {
  std::vector<ProbePair> pairs;
  double total = 0;             // sum of all demands, fractions included (kept exact to the
                                // trip in double precision, also for millions of trips)
  std::int32_t probeCount = 0;  // NP
};

// Called after each pair that got a probe vehicle, with the totals so far.
using ProbePairShown =
    std::function<void(const ProbePair& pair, double totalSoFar, std::int32_t probeCountSoFar)>;

// What a draw out of `matrix` takes, known before its first number is drawn.
struct ProbeDrawSize {
  double wholeVehicles =
      0;  // the draws: the whole vehicles of every pair with a demand of 1 or more
  // The probe vehicles to expect: wholeVehicles x P / 100, plus the 2^-24 by which the
  // single-precision comparison u x 100 <= P may take one grid step of u more.
  double expectedProbes = 0;
};

ProbeDrawSize probeDrawSize(std::span<const OdDemand> demands, float percentage);
ProbeDrawSize probeDrawSize(const OdMatrix& matrix, float percentage);

// The most draws a simulation makes out of an OD matrix: a few seconds of drawing.
inline constexpr double maxProbeDraws = 2e9;

// Every whole vehicle of every OD pair (one draw u each; a fraction of a demand is counted in
// the total but never drawn) is a probe vehicle when u x 100 <= percentage. Counted in 64 bits;
// a draw that passes `stopAbove` probe vehicles ends there, with probeCount stopAbove + 1 and
// the pairs drawn so far, since no caller can number more. The caller bounds the draws first
// (probeDrawSize): every pair's demand must be below 2^63. The pairs are those of odDemandsOf,
// in its order: a pair of no demand draws nothing and adds nothing.
ProbeDraw drawProbeVehicles(std::span<const OdDemand> demands, float percentage,
                            RandomSource& random, const ProbePairShown& shown = {},
                            std::int32_t stopAbove = INT32_MAX - 1);
// The same over every pair of the matrix.
ProbeDraw drawProbeVehicles(const OdMatrix& matrix, float percentage, RandomSource& random,
                            const ProbePairShown& shown = {},
                            std::int32_t stopAbove = INT32_MAX - 1);

// Numbers the probe vehicles 1..NP in a random order over the pairs, and gives each a tree
// number (u x 20 + 0.5 rounded down: 1..19 with 1/20 each, 0 and 20 with 1/40) and a departure
// minute (u x 60 to the nearest integer). The result is indexed by vehicle number; entry 0 is
// empty. For every vehicle a number is drawn as u x NP to the nearest integer until it hits a
// free one, so NP must stay below 2^24 for every number to be reachable.
std::vector<ProbeVehicle> assignVehicleNumbers(std::span<const ProbePair> pairs,
                                               std::int32_t probeCount, RandomSource& random);

// Kilometres per map unit: the mean over the links 5, 10, 15, ... of length / map distance, the
// vertical map distance being divided by 0.7 to undo the squeeze of the map. When there are
// fewer than five links, or a sampled link joins two nodes at one map position, the mean is
// taken over every link whose nodes lie apart; nothing when there is none.
std::optional<float> estimateKmPerMapUnit(std::span<const Node> nodes, std::span<const Link> links);

}  // namespace qelt
