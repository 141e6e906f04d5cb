// Generation of the sample network.
#include "network/SampleNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "network/ImportFiles.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"

namespace qelt {

namespace {

// Map layout, in map units: the km origin at the lower left of the drawn area, 75 map units per
// km along x (52.5 along y, since y distances are divided by 0.7).
constexpr float mapUnitsPerKm = 75;
constexpr float originX = 60;
constexpr float originY = 310;
constexpr double yFactor = 0.7;
constexpr double centreX = 345;
constexpr double centreY = 138;

constexpr int gridColumns = 7;
constexpr int gridRows = 5;
constexpr double gridStepX = 64;  // 0.85 km
constexpr double gridStepY = 42;  // 0.8 km

constexpr int ringNodeCount = 20;
constexpr double ringHalfWidth = 262;  // superellipse |x/a|^4 + |y/b|^4 = 1 around the grid
constexpr double ringHalfHeight = 128;

constexpr double motorwayY = 298;
constexpr int motorwayNodeCount = 7;
constexpr double motorwayWest = 66;
constexpr double motorwayEast = 624;

constexpr double totalTrips = 20000;
constexpr double gravityDistanceKm = 3;  // trips fall off as exp(-distance / this)

struct RoadClass {
  int number;
  float capacity;
  float speedKmh;
};

constexpr RoadClass localStreet{sampleLocalStreet, 600, 30};
constexpr RoadClass quietStreet{sampleLocalStreet, 900, 40};
constexpr RoadClass mainStreet{sampleMainStreet, 1500, 50};
constexpr RoadClass connector{sampleConnector, 1200, 50};
constexpr RoadClass ringRoad{sampleRingRoad, 2400, 70};
constexpr RoadClass ramp{sampleRamp, 1800, 60};
constexpr RoadClass motorway{sampleMotorway, 4000, 100};

// A small fixed-seed generator (splitmix64) for the irregularity of the grid.
class Jitter {
 public:
  // A whole number in -limit..limit.
  int next(int limit) {
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<int>(z % static_cast<std::uint64_t>(2 * limit + 1)) - limit;
  }

 private:
  std::uint64_t state_ = 19940510;
};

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
  int addNode(double x, double y) {
    network_.nodes.push_back(
        Node{static_cast<float>(std::nearbyint(x)), static_cast<float>(std::nearbyint(y))});
    return network_.nodeCount();
  }

  void addTwoWay(int a, int b, const RoadClass& road) {
    addLink(a, b, road);
    addLink(b, a, road);
  }

  const Node& node(int number) const { return network_.nodes[number]; }
  RoadNetwork& network() { return network_; }

 private:
  void addLink(int from, int to, const RoadClass& road) {
    Link link;
    link.from = from;
    link.to = to;
    link.value3 = static_cast<float>(road.number);
    link.capacity = road.capacity;
    const double lengthKm = distanceKm(network_.nodes[from], network_.nodes[to]);
    link.lengthKm = roundedTo(lengthKm, 0.001);
    link.tMin = roundedTo(link.lengthKm / road.speedKmh * 60, 0.01);
    network_.links.push_back(link);
  }

  RoadNetwork network_;
};

// Ring positions at equal distances along the superellipse, starting east and running through
// the bottom (map y grows downwards), so node ringNodeCount / 4 is the bottom middle.
std::vector<Node> ringPositions() {
  constexpr int samples = 4000;
  std::vector<double> xs, ys, along;
  for (int i = 0; i <= samples; ++i) {
    const double t = 2 * M_PI * i / samples;
    const double c = std::cos(t), s = std::sin(t);
    xs.push_back(centreX + ringHalfWidth * std::copysign(std::sqrt(std::fabs(c)), c));
    ys.push_back(centreY + ringHalfHeight * std::copysign(std::sqrt(std::fabs(s)), s));
    const double step = i == 0 ? 0
                               : distanceKm(Node{float(xs[i - 1]), float(ys[i - 1])},
                                            Node{float(xs[i]), float(ys[i])});
    along.push_back(i == 0 ? 0 : along.back() + step);
  }
  std::vector<Node> ring;
  for (int k = 0; k < ringNodeCount; ++k) {
    const double wanted = along.back() * k / ringNodeCount;
    const auto at = static_cast<std::size_t>(std::lower_bound(along.begin(), along.end(), wanted) -
                                             along.begin());
    ring.push_back(Node{static_cast<float>(xs[at]), static_cast<float>(ys[at])});
  }
  return ring;
}

int nearestOf(const std::vector<int>& candidates, const Node& to, const Builder& builder) {
  int best = candidates.front();
  for (int candidate : candidates) {
    if (distanceKm(builder.node(candidate), to) < distanceKm(builder.node(best), to))
      best = candidate;
  }
  return best;
}

// Whole trips between every pair of distinct nodes, P_i P_j exp(-d / gravityDistanceKm), scaled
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

}  // namespace

SampleNetwork buildSampleNetwork() {
  Builder builder;
  Jitter jitter;
  std::vector<double> weight(1, 0.0);

  // The street grid, row by row from the top; the middle row and column are main streets.
  int grid[gridRows][gridColumns];
  std::vector<int> border;
  for (int r = 0; r < gridRows; ++r) {
    for (int c = 0; c < gridColumns; ++c) {
      const double x = centreX + (c - gridColumns / 2) * gridStepX + jitter.next(5);
      const double y = centreY + (r - gridRows / 2) * gridStepY + jitter.next(4);
      grid[r][c] = builder.addNode(x, y);
      const bool central = std::abs(c - gridColumns / 2) <= 1 && std::abs(r - gridRows / 2) <= 1;
      weight.push_back(central ? 3.0 : 1.5);
      if (r == 0 || c == 0 || r == gridRows - 1 || c == gridColumns - 1)
        border.push_back(grid[r][c]);
    }
  }
  for (int r = 0; r < gridRows; ++r) {
    for (int c = 0; c + 1 < gridColumns; ++c) {
      const bool outer = r == 0 || r == gridRows - 1;
      builder.addTwoWay(grid[r][c], grid[r][c + 1],
                        r == gridRows / 2 ? mainStreet
                        : outer           ? localStreet
                                          : quietStreet);
    }
  }
  for (int c = 0; c < gridColumns; ++c) {
    for (int r = 0; r + 1 < gridRows; ++r) {
      const bool outer = c == 0 || c == gridColumns - 1;
      builder.addTwoWay(grid[r][c], grid[r + 1][c],
                        c == gridColumns / 2 ? mainStreet
                        : outer              ? localStreet
                                             : quietStreet);
    }
  }

  // The ring road, joined to the nearest border street corner from every second ring node.
  std::vector<int> ring;
  for (const Node& position : ringPositions()) {
    ring.push_back(builder.addNode(position.x, position.y));
    weight.push_back(0.5);
  }
  for (int k = 0; k < ringNodeCount; ++k) {
    builder.addTwoWay(ring[k], ring[(k + 1) % ringNodeCount], ringRoad);
    if (k % 2 == 0)
      builder.addTwoWay(ring[k], nearestOf(border, builder.node(ring[k]), builder), connector);
  }

  // The motorway below the town; its ends carry the through and external traffic, and its three
  // middle nodes are junctions with ramps up to the ring.
  std::vector<int> motorwayNodes;
  for (int k = 0; k < motorwayNodeCount; ++k) {
    const double x = motorwayWest + (motorwayEast - motorwayWest) * k / (motorwayNodeCount - 1);
    motorwayNodes.push_back(builder.addNode(x, motorwayY));
    weight.push_back(k == 0 || k == motorwayNodeCount - 1 ? 6.0 : 0.0);
  }
  for (int k = 0; k + 1 < motorwayNodeCount; ++k)
    builder.addTwoWay(motorwayNodes[k], motorwayNodes[k + 1], motorway);
  for (int k = 2; k <= 4; ++k) {
    builder.addTwoWay(motorwayNodes[k], nearestOf(ring, builder.node(motorwayNodes[k]), builder),
                      ramp);
  }

  SampleNetwork sample;
  sample.network = std::move(builder.network());
  sample.control = ControlValues{0, originX, originY, mapUnitsPerKm, 0};
  sample.demand = gravityDemand(sample.network, weight);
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
