// The demands of an OD matrix that carry trips, as the message simulation keeps them: a city's
// matrix of N x N values is mostly zeros outside its zones.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "network/RoadNetwork.h"

namespace qelt {

// One demand of the matrix other than 0.
struct OdDemand {
  int origin = 0;       // 1..N
  int destination = 0;  // 1..N
  float trips = 0;
};

// The demands of `matrix` other than 0, in the order of the matrix (origin, then destination).
std::vector<OdDemand> odDemandsOf(const OdMatrix& matrix);

// "ODmatrix" read value by value as loadOdMatrix reads it, with the same failures, keeping only
// the demands other than 0 in the order of the matrix. `rowRead` is called after the row of
// each origin 1..N.
std::vector<OdDemand> readOdDemands(const std::string& path, int nodeCount,
                                    const std::function<void(int origin)>& rowRead = {});

}  // namespace qelt
