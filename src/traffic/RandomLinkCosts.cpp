// Random link costs: twelve uniform draws per link, taken straight from their sequence positions
// so that the loop over links is vectorised (AVX2 where present, with the same numbers).
#include "traffic/RandomLinkCosts.h"

#include <cassert>
#include <cmath>
#include <cstdint>

namespace qelt {

float normalDeviate(RandomSource& random) {
  float sum = random.next();
  for (int draw = 1; draw < 12; ++draw) sum += random.next();
  return sum - 6.0f;
}

__attribute__((target_clones("avx2", "default"))) void randomizeLinkCosts(
    float a, std::span<const float> t, std::span<float> trnd, RandomSource& random) {
  assert(trnd.size() >= t.size());
  if (t.empty()) return;
  const std::size_t linkCount = t.size() - 1;
  const std::uint64_t start = random.position();
  trnd[0] = 0;
  for (std::size_t i = 1; i <= linkCount; ++i) {
    const std::uint64_t first = start + 12 * (i - 1);
    float sum = RandomSource::uniformAt(first);
    for (std::uint64_t draw = 1; draw < 12; ++draw) sum += RandomSource::uniformAt(first + draw);
    const float z = sum - 6.0f;
    const float cost = t[i] + a * std::sqrt(t[i]) * z;
    trnd[i] = cost < 0.01f ? 0.01f : cost;
  }
  random.advance(12 * linkCount);
}

}  // namespace qelt
