// Generation of the sample network.
#include "network/SampleNetwork.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "network/ImportFiles.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"

namespace qelt {

namespace {

// Map layout: the km origin at the lower left of the region, 8 map units per km along x (5.6
// along y, since y distances are divided by 0.7), so the map spans about 72 x 50 km and a
// default base station's coverage circles (10.8 and 23.4 km) cover a part of it.
constexpr float mapUnitsPerKm = 8;
constexpr float originX = 56;
constexpr float originY = 316;
constexpr double yFactor = 0.7;

constexpr double totalTrips = 60000;
constexpr double gravityDistanceKm = 15;  // trips fall off as exp(-distance / this)

// A point of the region in km: east and north of the origin.
struct Place {
  double east;
  double north;
};

struct RoadClass {
  int number;
  float capacity;
  float speedKmh;
};

constexpr RoadClass townStreet{sampleLocalStreet, 900, 40};
constexpr RoadClass cityStreet{sampleLocalStreet, 1800, 40};
constexpr RoadClass avenue{sampleMainStreet, 3400, 50};
constexpr RoadClass countryRoad{sampleConnector, 1500, 80};
constexpr RoadClass ringRoad{sampleRingRoad, 2600, 70};
constexpr RoadClass ramp{sampleRamp, 2200, 60};
constexpr RoadClass motorway{sampleMotorway, 4000, 100};

double distanceKm(const Node& a, const Node& b) {
  const double dx = b.x - a.x;
  const double dy = (b.y - a.y) / yFactor;
  return std::sqrt(dx * dx + dy * dy) / mapUnitsPerKm;
}

float roundedTo(double value, double unit) {
  return static_cast<float>(std::nearbyint(value / unit) * unit);
}

class Builder {
 public:
  // A node at a place, in whole map units, with its weight in the gravity model.
  int addNode(Place at, double weight) {
    const double x = originX + at.east * mapUnitsPerKm;
    const double y = originY - at.north * mapUnitsPerKm * yFactor;
    network_.nodes.push_back(
        Node{static_cast<float>(std::nearbyint(x)), static_cast<float>(std::nearbyint(y))});
    weights_.push_back(weight);
    return network_.nodeCount();
  }

  void addTwoWay(int a, int b, const RoadClass& road) {
    addLink(a, b, road);
    addLink(b, a, road);
  }

  void addPath(const std::vector<int>& nodes, const RoadClass& road) {
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) addTwoWay(nodes[k], nodes[k + 1], road);
  }

  RoadNetwork& network() { return network_; }
  const std::vector<double>& weights() const { return weights_; }

 private:
  void addLink(int from, int to, const RoadClass& road) {
    Link link;
    link.from = static_cast<float>(from);
    link.to = static_cast<float>(to);
    link.value3 = static_cast<float>(road.number);
    link.capacity = road.capacity;
    const double lengthKm = distanceKm(network_.nodes[from], network_.nodes[to]);
    link.lengthKm = roundedTo(lengthKm, 0.001);
    link.tMin = roundedTo(link.lengthKm / road.speedKmh * 60, 0.01);
    network_.links.push_back(link);
  }

  RoadNetwork network_;
  std::vector<double> weights_ = std::vector<double>(1, 0.0);
};

// Whole trips between every pair of distinct nodes, w_i w_j exp(-d / gravityDistanceKm), scaled
// to totalTrips and rounded so that the total is exact (largest remainders get the rest).
OdMatrix gravityDemand(const RoadNetwork& network, const std::vector<double>& weight) {
  const int n = network.nodeCount();
  std::vector<double> raw(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (i == j) continue;
      const double d = distanceKm(network.nodes[i], network.nodes[j]);
      raw[static_cast<std::size_t>(i - 1) * n + (j - 1)] =
          weight[i] * weight[j] * std::exp(-d / gravityDistanceKm);
    }
  }
  const double scale = totalTrips / std::accumulate(raw.begin(), raw.end(), 0.0);
  std::vector<double> whole(raw.size());
  std::vector<std::size_t> order(raw.size());
  double assigned = 0;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    whole[k] = std::floor(raw[k] * scale);
    assigned += whole[k];
    order[k] = k;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return raw[a] * scale - whole[a] > raw[b] * scale - whole[b];
  });
  for (std::size_t k = 0; assigned < totalTrips; ++k, ++assigned) whole[order[k]] += 1;

  OdMatrix demand;
  demand.leadingNumber = 1;
  demand.nodeCount = n;
  demand.trips.assign(whole.begin(), whole.end());
  return demand;
}

// The city: a centre of three by three streets inside a ring road.
constexpr Place cityCentre{34, 25};
constexpr double blockKm = 3;
constexpr int ringNodeCount = 10;
constexpr double ringEastKm = 9;
constexpr double ringNorthKm = 7.5;

// A town: its centre and two streets out of it, joined in a triangle.
struct Town {
  Place centre;
  double weight;
};

constexpr Town towns[] = {
    {{31, 46}, 3.0},  // north
    {{60, 42}, 2.5},  // north-east
    {{69, 25}, 3.0},  // east
    {{58, 8}, 2.5},   // south-east
    {{31, 7}, 2.0},   // south
    {{8, 10}, 2.5},   // south-west
    {{3, 29}, 3.0},   // west
    {{12, 45}, 2.0},  // north-west
};
constexpr int townCount = static_cast<int>(std::size(towns));

int nearestOf(const std::vector<int>& candidates, int to, const RoadNetwork& network) {
  int best = candidates.front();
  for (int candidate : candidates) {
    if (distanceKm(network.nodes[candidate], network.nodes[to]) <
        distanceKm(network.nodes[best], network.nodes[to]))
      best = candidate;
  }
  return best;
}

}  // namespace

SampleNetwork buildSampleNetwork() {
  Builder builder;

  // The city centre's streets, row by row from the north.
  int grid[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const bool middle = r == 1 && c == 1;
      grid[r][c] = builder.addNode(
          {cityCentre.east + (c - 1) * blockKm, cityCentre.north + (1 - r) * blockKm},
          middle ? 8.0 : 5.0);
    }
  }
  // The middle street each way is an avenue.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c + 1 < 3; ++c) {
      builder.addTwoWay(grid[r][c], grid[r][c + 1], r == 1 ? avenue : cityStreet);
      builder.addTwoWay(grid[c][r], grid[c + 1][r], r == 1 ? avenue : cityStreet);
    }
  }

  // The ring road, starting east and running anticlockwise; every second ring node is joined to
  // the nearest corner or edge of the centre.
  std::vector<int> ring;
  for (int k = 0; k < ringNodeCount; ++k) {
    const double angle = 2 * M_PI * k / ringNodeCount;
    ring.push_back(builder.addNode({cityCentre.east + ringEastKm * std::cos(angle),
                                    cityCentre.north + ringNorthKm * std::sin(angle)},
                                   1.5));
  }
  std::vector<int> centreBorder;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (r != 1 || c != 1) centreBorder.push_back(grid[r][c]);
    }
  }
  for (int k = 0; k < ringNodeCount; ++k) {
    builder.addTwoWay(ring[k], ring[(k + 1) % ringNodeCount], ringRoad);
    builder.addTwoWay(ring[k], nearestOf(centreBorder, ring[k], builder.network()), cityStreet);
  }

  // The towns: a centre and two streets out of it.
  std::vector<int> townCentres;
  for (const Town& town : towns) {
    const int centre = builder.addNode(town.centre, town.weight);
    const int east = builder.addNode({town.centre.east + 1.6, town.centre.north - 0.8}, 1.0);
    const int west = builder.addNode({town.centre.east - 1.2, town.centre.north - 1.4}, 1.0);
    builder.addPath({west, centre, east, west}, townStreet);
    townCentres.push_back(centre);
  }
  // Country roads from town to town round the region, and from some towns to the ring.
  for (int k = 0; k < townCount; ++k)
    builder.addTwoWay(townCentres[k], townCentres[(k + 1) % townCount], countryRoad);
  for (int k : {1, 4, 5, 7}) {
    builder.addTwoWay(townCentres[k], nearestOf(ring, townCentres[k], builder.network()),
                      countryRoad);
  }

  // Two motorways meet east of the city: one from the west town past the south of the city to
  // the east town, one from the north town past the east of the city to the south-east town.
  // Ramps join each junction next to the city to the ring.
  const int westJunction = builder.addNode({10, 25}, 0);
  const int southWestJunction = builder.addNode({22, 17}, 0);
  const int southJunction = builder.addNode({34, 14}, 0);
  const int eastInterchange = builder.addNode({47, 22}, 0);
  const int eastJunction = builder.addNode({60, 24}, 0);
  const int northJunction = builder.addNode({38, 37}, 0);
  const int southEastJunction = builder.addNode({53, 13}, 0);
  builder.addPath({townCentres[6], westJunction, southWestJunction, southJunction, eastInterchange,
                   eastJunction, townCentres[2]},
                  motorway);
  builder.addPath(
      {townCentres[0], northJunction, eastInterchange, southEastJunction, townCentres[3]},
      motorway);
  for (int junction : {southWestJunction, southJunction, eastInterchange, northJunction})
    builder.addTwoWay(junction, nearestOf(ring, junction, builder.network()), ramp);

  SampleNetwork sample;
  sample.demand = gravityDemand(builder.network(), builder.weights());
  sample.network = std::move(builder.network());
  sample.control = ControlValues{0, originX, originY, mapUnitsPerKm, 0};
  return sample;
}

void writeSampleNetwork(const std::string& directory) {
  const SampleNetwork sample = buildSampleNetwork();

  DataWriter net(dataFilePath(directory, std::string(sampleNetworkName) + ".net"));
  writeNetFile(net, sample.network, sample.control);
  net.close();
  DataWriter hbt(dataFilePath(directory, std::string(sampleNetworkName) + ".hbt"));
  writeHbtFile(hbt, sample.demand);
  hbt.close();
}

}  // namespace qelt
