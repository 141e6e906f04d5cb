// Force-directed placement: stress majorisation of route distances, started from classical
// scaling, so that the same network always gets the same picture.
#include "network/ForceLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace qelt {

namespace {

constexpr double unreachableFactor = 1.5;  // pairs without a route: this times the longest route
constexpr double unreachableWeight = 0.1;  // and they count this much less than the others
constexpr int eigenIterations = 300;
constexpr double stressTolerance = 1e-5;  // relative change of the stress that ends the sweeps

// Route distances of all pairs of nodes 0..n-1, row by row; infinity where there is no route.
class DistanceMatrix {
 public:
  explicit DistanceMatrix(int n)
      : n_(n),
        values_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n),
                std::numeric_limits<float>::infinity()) {}
  float& at(int i, int j) { return values_[index(i, j)]; }
  float at(int i, int j) const { return values_[index(i, j)]; }
  int size() const { return n_; }
  std::vector<float>& values() { return values_; }

  // How much a pair at `target` counts in the stress: the nearer, the more.
  double weight(double target) const {
    return (target >= unreachable ? unreachableWeight : 1.0) / (target * target);
  }
  float unreachable =
      std::numeric_limits<float>::infinity();  // the target of pairs without a route

 private:
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(j);
  }
  int n_;
  std::vector<float> values_;
};

// Dijkstra from every node, the edges taken both ways.
DistanceMatrix routeDistances(int n, const std::vector<LayoutEdge>& edges) {
  std::vector<std::vector<std::pair<int, double>>> adjacent(static_cast<std::size_t>(n));
  for (const LayoutEdge& edge : edges) {
    adjacent[static_cast<std::size_t>(edge.from - 1)].push_back({edge.to - 1, edge.length});
    adjacent[static_cast<std::size_t>(edge.to - 1)].push_back({edge.from - 1, edge.length});
  }
  DistanceMatrix distances(n);
  std::vector<double> best(static_cast<std::size_t>(n));
  using Item = std::pair<double, int>;
  for (int source = 0; source < n; ++source) {
    std::fill(best.begin(), best.end(), std::numeric_limits<double>::infinity());
    best[static_cast<std::size_t>(source)] = 0;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    queue.push({0.0, source});
    while (!queue.empty()) {
      const auto [distance, node] = queue.top();
      queue.pop();
      if (distance > best[static_cast<std::size_t>(node)]) continue;
      for (const auto& [next, length] : adjacent[static_cast<std::size_t>(node)]) {
        const double through = distance + length;
        if (through < best[static_cast<std::size_t>(next)]) {
          best[static_cast<std::size_t>(next)] = through;
          queue.push({through, next});
        }
      }
    }
    for (int target = 0; target < n; ++target)
      distances.at(source, target) = static_cast<float>(best[static_cast<std::size_t>(target)]);
  }
  return distances;
}

// Pairs without a route get half as much again as the longest route; pairs at (nearly) no
// distance get a small one, so every pair has a positive target distance. Returns the mean
// edge length (1 without edges).
double completeDistances(DistanceMatrix& distances, const std::vector<LayoutEdge>& edges) {
  float longest = 0;
  for (float value : distances.values())
    if (std::isfinite(value)) longest = std::max(longest, value);
  const float unreachable = longest > 0 ? static_cast<float>(unreachableFactor * longest) : 1.0f;
  distances.unreachable = unreachable;
  double lengthSum = 0;
  for (const LayoutEdge& edge : edges) lengthSum += edge.length;
  const double meanLength = edges.empty() ? 1.0 : lengthSum / static_cast<double>(edges.size());
  const float shortest = static_cast<float>(1e-3 * (meanLength > 0 ? meanLength : 1.0));
  for (int i = 0; i < distances.size(); ++i) {
    for (int j = 0; j < distances.size(); ++j) {
      float& value = distances.at(i, j);
      if (i == j) {
        value = 0;
      } else if (!std::isfinite(value)) {
        value = unreachable;
      } else {
        value = std::max(value, shortest);
      }
    }
  }
  return meanLength > 0 ? meanLength : 1.0;
}

// A fixed pseudo-random start vector in -1..1 (splitmix64 of the index).
double startValue(std::uint64_t index) {
  std::uint64_t z = index * 0x9E3779B97F4A7C15ull + 0x5851F42D4C957F2Dull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

// Classical scaling: the two leading eigenvectors of the doubly centred matrix of squared
// distances, found by power iteration, give the start positions.
class ClassicalScaling {
 public:
  explicit ClassicalScaling(const DistanceMatrix& distances)
      : distances_(distances), n_(distances.size()), rowMeans_(static_cast<std::size_t>(n_)) {
    for (int i = 0; i < n_; ++i) {
      double sum = 0;
      for (int j = 0; j < n_; ++j) sum += square(distances_.at(i, j));
      rowMeans_[static_cast<std::size_t>(i)] = sum / n_;
      totalMean_ += rowMeans_[static_cast<std::size_t>(i)] / n_;
    }
  }

  // The coordinate along the leading eigenvector orthogonal to `previous` (scaled by the
  // square root of its eigenvalue; zeros when the eigenvalue is not positive).
  std::vector<double> coordinate(const std::vector<std::vector<double>>& previous,
                                 std::uint64_t seed) const {
    double eigenvalue = 0;
    std::vector<double> vector = leadingVector(previous, seed, 0, eigenvalue);
    // The power iteration finds the eigenvalue of largest magnitude; a negative one (the
    // distances are not those of a plane) is shifted away to reach the largest positive one.
    if (eigenvalue < 0) vector = leadingVector(previous, seed, -eigenvalue, eigenvalue);
    const double scale = eigenvalue > 0 ? std::sqrt(eigenvalue) : 0;
    for (double& value : vector) value *= scale;
    return vector;
  }

 private:
  static double square(double value) { return value * value; }

  std::vector<double> times(const std::vector<double>& v) const {
    double sum = 0;
    double weighted = 0;
    for (int j = 0; j < n_; ++j) {
      sum += v[static_cast<std::size_t>(j)];
      weighted += rowMeans_[static_cast<std::size_t>(j)] * v[static_cast<std::size_t>(j)];
    }
    std::vector<double> result(static_cast<std::size_t>(n_));
    for (int i = 0; i < n_; ++i) {
      double row = 0;
      for (int j = 0; j < n_; ++j)
        row += square(distances_.at(i, j)) * v[static_cast<std::size_t>(j)];
      result[static_cast<std::size_t>(i)] =
          -0.5 * (row - rowMeans_[static_cast<std::size_t>(i)] * sum - weighted + totalMean_ * sum);
    }
    return result;
  }

  static double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
  }

  // Normalises `v` after removing its parts along the unit vectors `previous`; false when
  // nothing is left.
  static bool orthonormalise(std::vector<double>& v,
                             const std::vector<std::vector<double>>& previous) {
    for (const std::vector<double>& p : previous) {
      const double along = dot(v, p);
      for (std::size_t i = 0; i < v.size(); ++i) v[i] -= along * p[i];
    }
    const double norm = std::sqrt(dot(v, v));
    if (!(norm > 1e-300)) return false;
    for (double& value : v) value /= norm;
    return true;
  }

  std::vector<double> leadingVector(const std::vector<std::vector<double>>& previous,
                                    std::uint64_t seed, double shift, double& eigenvalue) const {
    std::vector<double> v(static_cast<std::size_t>(n_));
    for (int i = 0; i < n_; ++i)
      v[static_cast<std::size_t>(i)] =
          startValue(seed * 1000003ull + static_cast<std::uint64_t>(i));
    eigenvalue = 0;
    if (!orthonormalise(v, previous)) return std::vector<double>(static_cast<std::size_t>(n_));
    for (int k = 0; k < eigenIterations; ++k) {
      std::vector<double> next = times(v);
      for (std::size_t i = 0; i < v.size(); ++i) next[i] += shift * v[i];
      if (!orthonormalise(next, previous)) return std::vector<double>(static_cast<std::size_t>(n_));
      v = std::move(next);
    }
    eigenvalue = dot(v, times(v));
    return v;
  }

  const DistanceMatrix& distances_;
  int n_;
  std::vector<double> rowMeans_;
  double totalMean_ = 0;
};

// Sum over pairs of weight × (distance - target)².
double stress(const std::vector<PlanePoint>& points, const DistanceMatrix& distances) {
  double sum = 0;
  const int n = distances.size();
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double target = distances.at(i, j);
      const double drawn =
          std::hypot(points[static_cast<std::size_t>(i)].x - points[static_cast<std::size_t>(j)].x,
                     points[static_cast<std::size_t>(i)].y - points[static_cast<std::size_t>(j)].y);
      sum += distances.weight(target) * (drawn - target) * (drawn - target);
    }
  }
  return sum;
}

// One sweep of the localised majorisation: each node in turn moves to where the targets of all
// other nodes, as they stand, agree best.
void majorisationSweep(std::vector<PlanePoint>& points, const DistanceMatrix& distances) {
  const int n = distances.size();
  for (int i = 0; i < n; ++i) {
    PlanePoint& p = points[static_cast<std::size_t>(i)];
    double sumX = 0;
    double sumY = 0;
    double sumWeight = 0;
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const PlanePoint& q = points[static_cast<std::size_t>(j)];
      const double target = distances.at(i, j);
      const double weight = distances.weight(target);
      const double dx = p.x - q.x;
      const double dy = p.y - q.y;
      const double drawn = std::hypot(dx, dy);
      sumX += weight * (drawn > 0 ? q.x + target * dx / drawn : q.x);
      sumY += weight * (drawn > 0 ? q.y + target * dy / drawn : q.y);
      sumWeight += weight;
    }
    p.x = sumX / sumWeight;
    p.y = sumY / sumWeight;
  }
}

}  // namespace

std::vector<PlanePoint> forceDirectedLayout(int nodeCount, const std::vector<LayoutEdge>& edges) {
  std::vector<PlanePoint> result(static_cast<std::size_t>(std::max(nodeCount, 0)) + 1);
  if (nodeCount <= 1) return result;

  DistanceMatrix distances = routeDistances(nodeCount, edges);
  const double meanLength = completeDistances(distances, edges);

  const ClassicalScaling scaling(distances);
  std::vector<std::vector<double>> axes;
  std::vector<double> xs = scaling.coordinate(axes, 1);
  {
    std::vector<double> unit = xs;
    double norm = 0;
    for (double value : unit) norm += value * value;
    norm = std::sqrt(norm);
    if (norm > 0) {
      for (double& value : unit) value /= norm;
      axes.push_back(std::move(unit));
    }
  }
  std::vector<double> ys = scaling.coordinate(axes, 2);

  std::vector<PlanePoint> points(static_cast<std::size_t>(nodeCount));
  for (int i = 0; i < nodeCount; ++i) {
    points[static_cast<std::size_t>(i)] = {xs[static_cast<std::size_t>(i)],
                                           ys[static_cast<std::size_t>(i)]};
    // Nodes that scaling put on one spot (symmetric networks) start apart on a small spiral.
    const double angle = 2.399963229728653 * i;  // the golden angle
    const double radius = 1e-3 * meanLength * std::sqrt(i + 1.0);
    points[static_cast<std::size_t>(i)].x += radius * std::cos(angle);
    points[static_cast<std::size_t>(i)].y += radius * std::sin(angle);
  }

  const double pairs = static_cast<double>(nodeCount) * nodeCount;
  const int maxSweeps = static_cast<int>(std::clamp(3e8 / pairs, 30.0, 300.0));
  double previous = stress(points, distances);
  for (int sweep = 1; sweep <= maxSweeps; ++sweep) {
    majorisationSweep(points, distances);
    if (sweep % 10 == 0 || sweep == maxSweeps) {
      const double current = stress(points, distances);
      if (previous - current <= stressTolerance * previous) break;
      previous = current;
    }
  }
  // Route distances are longer than straight lines, so the stress stretches the picture a
  // little; one scale brings the links back to their lengths on the median.
  std::vector<double> ratios;
  for (const LayoutEdge& edge : edges) {
    const PlanePoint& a = points[static_cast<std::size_t>(edge.from - 1)];
    const PlanePoint& b = points[static_cast<std::size_t>(edge.to - 1)];
    const double drawn = std::hypot(a.x - b.x, a.y - b.y);
    if (drawn > 0 && edge.length > 0) ratios.push_back(edge.length / drawn);
  }
  double scale = 1;
  if (!ratios.empty()) {
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    scale = *middle;
  }
  for (int i = 0; i < nodeCount; ++i) {
    const PlanePoint& p = points[static_cast<std::size_t>(i)];
    result[static_cast<std::size_t>(i) + 1] = {p.x * scale, p.y * scale};
  }
  return result;
}

}  // namespace qelt
