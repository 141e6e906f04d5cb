// Drawing and numbering the probe vehicles, and the map scale.
#include "messages/ProbeVehicles.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numeric>

namespace qelt {

namespace {

// The map distance of a link, vertical distances stretched back by 1 / 0.7.
float mapDistance(const Node& a, const Node& b) {
  // Nodes 3 apart across and 2.8 apart down give 3 and 4, so a distance of 5.
  const float dx = a.x - b.x;
  const float dy = (a.y - b.y) / 0.7f;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

ProbeDrawSize probeDrawSize(std::span<const OdDemand> demands, float percentage) {
  ProbeDrawSize size;
  // Uses the same rounding down as drawProbeVehicles, so the sum equals the number of draws made
  // there if it runs to its end.
  for (const OdDemand& demand : demands)
    if (demand.trips >= 1) size.wholeVehicles += std::floor(static_cast<double>(demand.trips));
  const double share = std::min(1.0, std::max(0.0, static_cast<double>(percentage) / 100.0));
  const double rounding = share < 1 ? 1.0 / (1 << 24) : 0.0;
  // With 1000 whole vehicles and 5 percent this gives about 50.00006; the cap keeps the result
  // from exceeding the vehicles there are.
  size.expectedProbes = size.wholeVehicles * std::min(1.0, share + rounding);
  return size;
}

ProbeDrawSize probeDrawSize(const OdMatrix& matrix, float percentage) {
  // The list is a temporary that lives until the call returns, which is long enough for the span
  // over it.
  return probeDrawSize(odDemandsOf(matrix), percentage);
}

ProbeDraw drawProbeVehicles(const OdMatrix& matrix, float percentage, RandomSource& random,
                            const ProbePairShown& shown, std::int32_t stopAbove) {
  return drawProbeVehicles(odDemandsOf(matrix), percentage, random, shown, stopAbove);
}

ProbeDraw drawProbeVehicles(std::span<const OdDemand> demands, float percentage,
                            RandomSource& random, const ProbePairShown& shown,
                            std::int32_t stopAbove) {
  ProbeDraw draw;
  std::array<float, 256> draws;
  for (const OdDemand& demand : demands) {
    const float q = demand.trips;
    // Added before the draws, so after an early stop the total includes the demand of the pair
    // that was cut short, though that pair is not in the list.
    draw.total += q;
    // One draw for k = 1, 2, ... while k <= q.
    assert(!(q >= 0x1p63f));
    // A demand of 2.7 gives 2 draws, and 0.6 gives none.
    std::int64_t left = q >= 1 ? static_cast<std::int64_t>(std::floor(q)) : 0;
    std::int64_t count = 0;
    while (left > 0) {
      // Draws are taken in blocks of at most 256: 600 vehicles take 256, 256 and 88. The last
      // block asks only for what is left, so no number is drawn without a vehicle.
      const std::size_t batch = static_cast<std::size_t>(
          std::min<std::int64_t>(left, static_cast<std::int64_t>(draws.size())));
      random.fill(draws.data(), batch);
      for (std::size_t k = 0; k < batch; ++k)
        if (draws[k] * 100.0f <= percentage) ++count;
      left -= static_cast<std::int64_t>(batch);
      // The sum is formed in 64 bits and tested after each block, before count is narrowed to 32
      // bits below. stopAbove must stay under INT32_MAX for the + 1 to fit.
      if (draw.probeCount + count > stopAbove) {
        draw.probeCount = stopAbove + 1;
        return draw;
      }
    }
    if (count == 0) continue;
    draw.probeCount += static_cast<std::int32_t>(count);
    draw.pairs.push_back({demand.origin, demand.destination, q, static_cast<std::int32_t>(count)});
    if (shown) shown(draw.pairs.back(), draw.total, draw.probeCount);
  }
  return draw;
}

// probeCount must be at least the sum of the pairs' counts: with fewer numbers than vehicles the
// search for a free one would never end.
std::vector<ProbeVehicle> assignVehicleNumbers(std::span<const ProbePair> pairs,
                                               std::int32_t probeCount, RandomSource& random) {
  assert(probeCount >= 0 && probeCount < (1 << 24));
  std::vector<ProbeVehicle> vehicles(static_cast<std::size_t>(probeCount) + 1);
  std::vector<std::int32_t> freeNumber(static_cast<std::size_t>(probeCount) + 1);
  std::iota(freeNumber.begin(), freeNumber.end(), 0);  // free(0) = 0 is never free
  const double np = probeCount;
  for (const ProbePair& pair : pairs) {
    for (std::int32_t c = 0; c < pair.count; ++c) {
      std::int32_t v = 0;
      // A taken number reads as 0 and is drawn again, as is entry 0 itself. With NP = 4, u = 0.6
      // gives 2.4 and so number 2, while u = 0.1 gives 0 and a new draw.
      while (v == 0) {
        const int r = nearestInteger(static_cast<double>(random.next()) * np);
        v = freeNumber[static_cast<std::size_t>(r)];
      }
      ProbeVehicle& vehicle = vehicles[static_cast<std::size_t>(v)];
      vehicle.origin = pair.origin;
      vehicle.destination = pair.destination;
      // The tree is drawn after the number and before the departure; changing this order changes
      // every later vehicle for the same random sequence.
      vehicle.tree = static_cast<int>(std::floor(random.next() * 20.0f + 0.5f));
      vehicle.departure = nearestInteger(random.next() * 60.0f);
      freeNumber[static_cast<std::size_t>(v)] = 0;
    }
  }
  return vehicles;
}

std::optional<float> estimateKmPerMapUnit(std::span<const Node> nodes,
                                          std::span<const Link> links) {
  // Links are numbered from 1 with entry 0 unused. An empty span gives -1, which skips both loops
  // and returns nothing.
  const int linkCount = static_cast<int>(links.size()) - 1;
  auto ratioOf = [&](int j, float& ratio) {
    const Link& link = links[static_cast<std::size_t>(j)];
    const float d = mapDistance(nodes[static_cast<std::size_t>(link.from)],
                                nodes[static_cast<std::size_t>(link.to)]);
    if (d == 0) return false;
    ratio = link.lengthKm / d;
    return true;
  };
  float sum = 0;
  int samples = 0;
  bool sampled = linkCount >= 5;
  for (int j = 5; sampled && j <= linkCount; j += 5) {
    float ratio = 0;
    // One sampled link without length on the map drops the whole sample; the partial sum is
    // cleared before all links are taken. With 12 links the sample is links 5 and 10.
    if (!ratioOf(j, ratio)) sampled = false;
    sum += ratio;
    ++samples;
  }
  if (!sampled) {
    sum = 0;
    samples = 0;
    for (int j = 1; j <= linkCount; ++j) {
      float ratio = 0;
      if (!ratioOf(j, ratio)) continue;
      sum += ratio;
      ++samples;
    }
  }
  if (samples == 0) return std::nullopt;
  return sum / static_cast<float>(samples);
}

}  // namespace qelt
