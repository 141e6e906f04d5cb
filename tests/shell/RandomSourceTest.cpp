// The suite's random source: its fixed sequence, jumps, bulk draws and the range of its values.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/RandomSource.h"

namespace qelt {
namespace {

// SplitMix64 as usually written, a generator with a running state, for comparison.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

TEST(RandomSource, DrawsTwoTimes24BitsOfEachSplitMix64OutputFromTheFixedSeed) {
  SplitMix64 reference(RandomSource::kSeed);
  RandomSource random;
  int differing = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t bits = reference.next();
    const float first = static_cast<float>(bits >> 40) / 16777216.0f;
    const float second = static_cast<float>((bits >> 16) & 0xFFFFFF) / 16777216.0f;
    if (random.next() != first) ++differing;
    if (random.next() != second) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

TEST(RandomSource, StartsAlwaysWithTheSameDraws) {
  // Pinned so that a change of the sequence, which changes every result file, cannot pass unseen.
  RandomSource random;
  const float first = random.next();
  const float second = random.next();
  const float third = random.next();
  EXPECT_EQ(RandomSource().next(), first);
  EXPECT_EQ(first, RandomSource::uniformAt(0));
  EXPECT_EQ(second, RandomSource::uniformAt(1));
  EXPECT_EQ(third, RandomSource::uniformAt(2));
  EXPECT_EQ(first, 16327013 * 0x1p-24f);
  EXPECT_EQ(second, 510644 * 0x1p-24f);
  EXPECT_EQ(third, 12088949 * 0x1p-24f);
}

TEST(RandomSource, AdvanceEqualsThatManyDraws) {
  for (const std::uint64_t draws : {0ull, 1ull, 7ull, 12ull * 2950ull, 1000003ull}) {
    RandomSource stepped;
    for (std::uint64_t i = 0; i < draws; ++i) stepped.next();
    RandomSource jumped;
    jumped.advance(draws);
    EXPECT_EQ(jumped.position(), stepped.position()) << draws << " draws";
    EXPECT_EQ(jumped.next(), stepped.next()) << "the draw after " << draws;
  }
}

TEST(RandomSource, StartsAtAGivenPosition) {
  RandomSource jumped(123456789);
  RandomSource advanced;
  advanced.advance(123456789);
  EXPECT_EQ(jumped.next(), advanced.next());
}

TEST(RandomSource, FillEqualsRepeatedNext) {
  // Counts around the widths the bulk draw works in, from starts that are not aligned to them.
  int differing = 0;
  for (std::size_t count = 0; count <= 70; ++count) {
    const std::uint64_t start = 5 * count + 3;
    RandomSource single(start);
    RandomSource bulk(start);
    std::vector<float> values(count + 1, -1.0f);
    bulk.fill(values.data(), count);
    for (std::size_t i = 0; i < count; ++i)
      if (values[i] != single.next()) ++differing;
    if (values[count] != -1.0f) ++differing;  // nothing written past the end
    if (bulk.position() != single.position()) ++differing;
    if (bulk.next() != single.next()) ++differing;  // and the draw after it
  }
  EXPECT_EQ(differing, 0);
}

TEST(RandomSource, FillGroupsStoresEachGroupsDrawsDrawByDraw) {
  // Even and odd group sizes from even and odd starts: out[m * groups + g] is draw m of group g.
  int differing = 0;
  for (const std::size_t groupSize : {1u, 2u, 3u, 12u}) {
    for (const std::size_t groups : {1u, 5u, 64u}) {
      for (const std::uint64_t start : {0ull, 7ull, 1000ull}) {
        RandomSource single(start);
        RandomSource bulk(start);
        std::vector<float> values(groupSize * groups);
        bulk.fillGroups(values, groupSize);
        for (std::size_t g = 0; g < groups; ++g)
          for (std::size_t m = 0; m < groupSize; ++m)
            if (values[m * groups + g] != single.next()) ++differing;
        if (bulk.position() != single.position()) ++differing;
        if (bulk.next() != single.next()) ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(RandomSource, DrawsLieOnTheGridOf2ToTheMinus24InZeroToOne) {
  RandomSource random;
  std::vector<float> values(1 << 20);
  random.fill(values);
  double sum = 0;
  int outside = 0;
  for (const float value : values) {
    const float scaled = value * 16777216.0f;
    if (!(value >= 0.0f && value < 1.0f) || scaled != static_cast<float>(static_cast<int>(scaled)))
      ++outside;
    sum += value;
  }
  EXPECT_EQ(outside, 0);
  EXPECT_NEAR(sum / static_cast<double>(values.size()), 0.5, 0.001);
}

TEST(RandomSource, DrawsNearTheEndOfTheCounterRange) {
  // The position wraps after 2^64 draws; the sequence continues without a fault.
  RandomSource random(~std::uint64_t{0});
  const float last = random.next();
  EXPECT_EQ(random.position(), 0u);
  EXPECT_EQ(random.next(), RandomSource::uniformAt(0));
  EXPECT_TRUE(last >= 0.0f && last < 1.0f);
}

}  // namespace
}  // namespace qelt
