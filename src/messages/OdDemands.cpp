// Keeping the demands of an OD matrix that carry trips.
#include "messages/OdDemands.h"

#include "shell/DataReader.h"

namespace qelt {

std::vector<OdDemand> odDemandsOf(const OdMatrix& matrix) {
  std::vector<OdDemand> demands;
  for (int i = 1; i <= matrix.nodeCount; ++i)
    for (int j = 1; j <= matrix.nodeCount; ++j)
      if (const float q = matrix.at(i, j); q != 0) demands.push_back({i, j, q});
  return demands;
}

std::vector<OdDemand> readOdDemands(const std::string& path, int nodeCount,
                                    const std::function<void(int origin)>& rowRead) {
  DataReader reader(path);
  reader.readNumber();  // the leading number, not used
  std::vector<OdDemand> demands;
  for (int i = 1; i <= nodeCount; ++i) {
    for (int j = 1; j <= nodeCount; ++j)
      if (const float q = reader.readNumber(); q != 0) demands.push_back({i, j, q});
    if (rowRead) rowRead(i);
  }
  return demands;
}

}  // namespace qelt
