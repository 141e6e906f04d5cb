// Random link costs, drawn for blocks of links at once: each link's twelve draws come out of the
// generator draw by draw across the block, so the sums over the links of a block vectorise while
// every link still adds its own draws in its own order.
#include "traffic/RandomLinkCosts.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace qelt {
namespace {

constexpr std::size_t kDrawsPerLink = 12;
constexpr std::size_t kBlockLinks = 64;

// Costs of `count` links from their draws: draws[m * count + i] is draw m of link i.
void costsOfBlock(float a, const float* t, const float* draws, std::size_t count, float* trnd) {
  for (std::size_t i = 0; i < count; ++i) {
    float sum = draws[i];
    for (std::size_t m = 1; m < kDrawsPerLink; ++m) sum += draws[m * count + i];
    const float z = sum - 6.0f;
    const float cost = t[i] + a * std::sqrt(t[i]) * z;
    trnd[i] = cost < 0.01f ? 0.01f : cost;
  }
}

}  // namespace

float normalDeviate(RandomSource& random) {
  float sum = random.next();
  for (std::size_t draw = 1; draw < kDrawsPerLink; ++draw) sum += random.next();
  return sum - 6.0f;
}

void randomizeLinkCosts(float a, std::span<const float> t, std::span<float> trnd,
                        RandomSource& random) {
  assert(trnd.size() >= t.size());
  if (t.empty()) return;
  trnd[0] = 0;
  std::array<float, kDrawsPerLink * kBlockLinks> draws;
  for (std::size_t first = 1; first < t.size(); first += kBlockLinks) {
    const std::size_t count = std::min(kBlockLinks, t.size() - first);
    random.fillGroups(std::span<float>(draws.data(), kDrawsPerLink * count), kDrawsPerLink);
    costsOfBlock(a, t.data() + first, draws.data(), count, trnd.data() + first);
  }
}

}  // namespace qelt
