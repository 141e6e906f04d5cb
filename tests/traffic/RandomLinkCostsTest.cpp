// The normal deviate and the random link costs: exact arithmetic, draw order, draw count.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "traffic/RandomLinkCosts.h"

namespace qelt {
namespace {

TEST(NormalDeviate, SumsTwelveDrawsInOrderMinusSix) {
  RandomSource draws;
  float sum = draws.next();
  for (int i = 1; i < 12; ++i) sum = sum + draws.next();
  RandomSource random;
  EXPECT_EQ(normalDeviate(random), sum - 6.0f);
  EXPECT_EQ(random.position(), 12u);
}

TEST(NormalDeviate, HasMeanZeroAndVarianceOne) {
  RandomSource random;
  double sum = 0;
  double squares = 0;
  constexpr int kCount = 200000;
  for (int i = 0; i < kCount; ++i) {
    const double z = normalDeviate(random);
    sum += z;
    squares += z * z;
  }
  EXPECT_NEAR(sum / kCount, 0.0, 0.01);
  EXPECT_NEAR(squares / kCount, 1.0, 0.01);
}

// Trnd(i) = T(i) + A sqrt(T(i)) z(i), floor 0.01, worked out link by link with normalDeviate.
std::vector<float> costsByHand(float a, const std::vector<float>& t, RandomSource& random) {
  std::vector<float> trnd(t.size(), 0);
  for (std::size_t i = 1; i < t.size(); ++i) {
    const float z = normalDeviate(random);
    const float root = std::sqrt(t[i]);
    const float spread = a * root;
    float cost = t[i] + spread * z;
    if (cost < 0.01f) cost = 0.01f;
    trnd[i] = cost;
  }
  return trnd;
}

TEST(RandomizeLinkCosts, TinyNetworkByHand) {
  // Link 1 at T = 4, link 2 at T = 0 (always the floor), link 3 at T = 0.0001 with a wide spread.
  const std::vector<float> t = {0, 4.0f, 0.0f, 0.0001f};
  RandomSource source;
  std::vector<float> z(4, 0);
  for (int i = 1; i <= 3; ++i) z[i] = normalDeviate(source);
  const float first = 4.0f + 0.5f * 2.0f * z[1];
  const float third = std::max(0.01f, 0.0001f + 0.5f * std::sqrt(0.0001f) * z[3]);

  RandomSource random;
  std::vector<float> trnd(4, -1);
  randomizeLinkCosts(0.5f, t, trnd, random);
  EXPECT_EQ(trnd[0], 0.0f);
  EXPECT_EQ(trnd[1], first);
  EXPECT_EQ(trnd[2], 0.01f);
  EXPECT_EQ(trnd[3], third);
  EXPECT_EQ(random.position(), 36u);
}

TEST(RandomizeLinkCosts, EqualsTheLinkByLinkWorkingForAnyLinkCountAndStart) {
  // The fast form runs several links at once; every count and starting draw must still give
  // exactly the link-by-link values.
  int differing = 0;
  for (std::size_t linkCount = 0; linkCount <= 41; ++linkCount) {
    std::vector<float> t(linkCount + 1, 0);
    for (std::size_t i = 1; i <= linkCount; ++i) t[i] = static_cast<float>(i * i % 97) * 0.37f;
    const std::uint64_t start = 1000003 * linkCount + linkCount % 5;
    RandomSource byHand(start);
    const std::vector<float> expected = costsByHand(0.8f, t, byHand);
    RandomSource random(start);
    std::vector<float> trnd(linkCount + 1, -1);
    randomizeLinkCosts(0.8f, t, trnd, random);
    for (std::size_t i = 0; i <= linkCount; ++i)
      if (std::bit_cast<std::uint32_t>(trnd[i]) != std::bit_cast<std::uint32_t>(expected[i]))
        ++differing;
    if (random.position() != byHand.position()) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace qelt
