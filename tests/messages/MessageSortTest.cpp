// The message sort's chunks, its quicksort against the procedure as first written, and the
// merge against stepping through the time grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "messages/MessageSort.h"

namespace qelt {
namespace {

// Follows the message sort through its stages: cutting into chunks, sorting each chunk by time,
// and merging the sorted chunks. The quicksort and the merge are compared with plain reference
// versions kept here, on the same input. For the quicksort both versions also start from the same
// seed, and they must agree on the order of equal times and on the number of random draws. Vehicle
// numbers serve as identities, because times alone cannot tell tied records apart.
TEST(PlanChunks, CutsIntoAtMostFourteenChunks) {
  const struct {
    std::int32_t n;
    std::int32_t q;
    int k;
    std::int32_t last;
  } cases[] = {
      {1, 1, 1, 1}, {20, 2, 10, 2}, {1000, 72, 14, 64},         {14, 2, 7, 2},
      {7, 1, 7, 1}, {2, 1, 2, 1},   {700000, 50000, 14, 50000}, {9999999, 714286, 14, 714281},
  };
  // For 1000 messages, 13 chunks of 72 make 936 and the last holds the remaining 64. A count of 14
  // gives seven chunks of 2, so the maximum number of chunks is not used whenever it could be.
  for (const auto& c : cases) {
    const ChunkPlan plan = planChunks(c.n);
    EXPECT_EQ(plan.chunkSize, c.q) << "N = " << c.n;
    EXPECT_EQ(plan.chunkCount(), c.k) << "N = " << c.n;
    EXPECT_EQ(plan.sizes.back(), c.last) << "N = " << c.n;
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < plan.sizes.size(); ++k) {
      // Only the last chunk may differ from the common size.
      if (k + 1 < plan.sizes.size()) {
        EXPECT_EQ(plan.sizes[k], c.q);
      }
      sum += plan.sizes[k];
    }
    EXPECT_EQ(sum, c.n);
    EXPECT_LE(plan.chunkCount(), maxChunkCount);
  }
  const ChunkPlan none = planChunks(0);
  EXPECT_EQ(none.chunkCount(), 1) << "no messages: one empty chunk";
  EXPECT_EQ(none.sizes[0], 0);
}

TEST(InTenths, RoundsTimesToWholeTenths) {
  EXPECT_EQ(inTenths(12.35f), 124) << "12.35 and 12.4 both become 124 tenths";
  EXPECT_EQ(inTenths(12.4f), 124);
  // 0.25 minutes are 2.5 tenths, which go to the even 2; rounding halves upwards would give 3.
  EXPECT_EQ(inTenths(0.25f), 2) << "halves to even";
  EXPECT_EQ(inTenths(60), 600);
}

// The quicksort exactly as first written: after every swap both scans start again from lo and
// hi, and both parts are sorted by recursion.
void literalSortChunk(std::vector<MessageRecord>& a, std::ptrdiff_t lo, std::ptrdiff_t hi,
                      RandomSource& random) {
  auto t = [&](std::ptrdiff_t k) { return a[static_cast<std::size_t>(k)].time; };
  auto swapAt = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
    std::swap(a[static_cast<std::size_t>(x)], a[static_cast<std::size_t>(y)]);
  };
  // Also ends the recursion on empty parts, where hi is lo - 1, as happens when the pivot lands at
  // either end.
  if (lo >= hi) return;
  // Two records are put in order without a random draw. The draw count depends on this, so the
  // case cannot be left to the general code below.
  if (hi - lo == 1) {
    if (t(lo) > t(hi)) swapAt(lo, hi);
    return;
  }
  // Picks a position from lo to hi: with lo = 10, hi = 14 and a draw of 0.5, floor(0.5 * 5) + 10 =
  // 12.
  const std::ptrdiff_t r =
      static_cast<std::ptrdiff_t>(std::floor(random.next() * static_cast<float>(hi - lo + 1))) + lo;
  // The pivot waits at hi during the scans. The scan from the right passes it at once, since it is
  // not earlier than itself.
  swapAt(r, hi);
  const float pivot = t(hi);
  std::ptrdiff_t i = 0, j = 0;
  // i stops at a record later than the pivot and j at one earlier, and the two are swapped.
  // Starting again from the ends only passes records already on their proper side, so it costs
  // time but does not change the order.
  do {
    i = lo;
    j = hi;
    while (i < j && t(i) <= pivot) ++i;
    while (j > i && t(j) >= pivot) --j;
    if (i < j) swapAt(i, j);
  } while (i < j);
  // Where the scans meet, everything to the left is at most the pivot and everything from i on is
  // at least the pivot, so this swap puts the pivot in its final place.
  swapAt(i, hi);
  // The shorter part goes first, and the right one when both are equal. This decides which part
  // receives which random draws, and so how equal times end up.
  if (i - lo < hi - i) {
    literalSortChunk(a, lo, i - 1, random);
    literalSortChunk(a, i + 1, hi, random);
  } else {
    literalSortChunk(a, i + 1, hi, random);
    literalSortChunk(a, lo, i - 1, random);
  }
}

// Times are whole numbers from 0 to distinctTimes - 1, so a value of 1 makes them all equal.
std::vector<MessageRecord> randomChunk(std::size_t size, int distinctTimes, std::uint64_t seed) {
  std::vector<MessageRecord> records(size);
  RandomSource random(seed);
  for (std::size_t k = 0; k < size; ++k) {
    records[k].vehicle = static_cast<std::int32_t>(k + 1);  // tells equal times apart
    records[k].time =
        static_cast<float>(static_cast<int>(random.next() * static_cast<float>(distinctTimes)));
  }
  return records;
}

TEST(SortChunk, GivesTheOrderAndTheDrawsOfTheProcedureAsFirstWritten) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                 std::size_t{10}, std::size_t{257}, std::size_t{2000}}) {
    // One distinct time makes every comparison a tie, while 100000 leaves few ties among 2000
    // records.
    for (const int distinct : {1, 2, 5, 600, 100000}) {
      const std::uint64_t seed = size * 131 + static_cast<std::uint64_t>(distinct);
      std::vector<MessageRecord> fast = randomChunk(size, distinct, seed);
      std::vector<MessageRecord> literal = fast;
      RandomSource fastRandom(seed + 7), literalRandom(seed + 7);
      sortChunk(fast, 0, static_cast<std::ptrdiff_t>(size) - 1, fastRandom);
      literalSortChunk(literal, 0, static_cast<std::ptrdiff_t>(size) - 1, literalRandom);
      // Checked before the records, because a differing number of draws would explain any
      // difference in their order.
      ASSERT_EQ(fastRandom.position(), literalRandom.position())
          << size << " records, " << distinct << " times";
      for (std::size_t k = 0; k < size; ++k) {
        // Compares identities rather than times: quicksort does not keep equal times in their
        // input order, so their places depend on the pivots drawn.
        ASSERT_EQ(fast[k].vehicle, literal[k].vehicle)
            << "record " << k << " of " << size << ", " << distinct << " times";
        if (k > 0) {
          ASSERT_LE(fast[k - 1].time, fast[k].time);
        }
      }
    }
  }
}

// With equal times the pivot ends at hi and the left part is only one record shorter, so plain
// recursion into it would go about a million levels deep.
TEST(SortChunk, SortsALargeChunkOfOneTimeWithoutDeepRecursion) {
  std::vector<MessageRecord> records = randomChunk(1000000, 1, 5);
  RandomSource random;
  sortChunk(records, 0, static_cast<std::ptrdiff_t>(records.size()) - 1, random);
  // One entry more than there are records, as vehicles count from 1. Entry 0 stays false, so a
  // million true entries mean that no record was lost or doubled.
  std::vector<bool> seen(records.size() + 1);
  for (const MessageRecord& record : records) seen[static_cast<std::size_t>(record.vehicle)] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 1000000) << "a permutation";
  // Parts of 1000000 down to 3 records take one draw each, which makes 999998.
  EXPECT_EQ(random.position(), 1000000u - 2) << "one draw per part of three or more";
}

// The merge as first written: from the earliest head time (at most 600 tenths) in steps of
// `step` tenths up to 600, each chunk in order gives its records of exactly that time.
std::vector<MergePlace> gridMergeOrder(const std::vector<std::vector<MessageRecord>>& chunks,
                                       int step) {
  std::vector<std::size_t> head(chunks.size(), 0);
  // Heads later than the hour never lower this start, and the loop below ends at 600, so such
  // times are not merged.
  int minT = 600;
  for (const auto& chunk : chunks)
    if (!chunk.empty() && chunk[0].time * 10 < static_cast<float>(minT))
      minT = static_cast<int>(std::lround(chunk[0].time * 10));
  std::vector<MergePlace> order;
  for (int cur = minT; cur <= 600; cur += step) {
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      // The time must match exactly. A head that falls between two steps is never taken and blocks
      // everything behind it in its chunk.
      while (head[k] < chunks[k].size() && std::lround(chunks[k][head[k]].time * 10) == cur) {
        order.push_back({static_cast<int>(k), static_cast<std::int32_t>(head[k])});
        ++head[k];
      }
    }
  }
  return order;
}

// Sorted chunks of times in minutes, each a multiple of `grid` tenths from `offset` tenths.
std::vector<std::vector<MessageRecord>> sortedChunks(int count, int size, int grid, int offset,
                                                     std::uint64_t seed) {
  std::vector<std::vector<MessageRecord>> chunks;
  RandomSource random(seed);
  for (int k = 0; k < count; ++k) {
    std::vector<MessageRecord> chunk(static_cast<std::size_t>(size));
    for (int r = 0; r < size; ++r) {
      chunk[static_cast<std::size_t>(r)].vehicle = k * 1000 + r;
      // Keeps times below 600 tenths: with grid 5 and offset 15 there are at most 116 steps,
      // giving 15 + 580 = 595.
      const int steps = static_cast<int>(random.next() * static_cast<float>((600 - offset) / grid));
      chunk[static_cast<std::size_t>(r)].time = static_cast<float>(offset + steps * grid) / 10.0f;
    }
    std::sort(chunk.begin(), chunk.end(),
              [](const MessageRecord& a, const MessageRecord& b) { return a.time < b.time; });
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

TEST(MergeOrder, IsTheOrderOfSteppingThroughTheGridWhenEveryTimeIsOnIt) {
  for (const int grid : {1, 2, 5}) {
    // The offset of three grid steps keeps every time a multiple of the grid. With 4200 records on
    // fewer than 600 possible times, ties between chunks are certain.
    const auto chunks = sortedChunks(14, 300, grid, 3 * grid, static_cast<std::uint64_t>(grid));
    const std::vector<MergePlace> merged = mergeOrder(chunks);
    const std::vector<MergePlace> stepped = gridMergeOrder(chunks, grid);
    ASSERT_EQ(merged.size(), 14u * 300u);
    ASSERT_EQ(stepped.size(), merged.size()) << "grid " << grid;
    for (std::size_t k = 0; k < merged.size(); ++k) {
      ASSERT_EQ(merged[k].chunk, stepped[k].chunk) << k;
      ASSERT_EQ(merged[k].index, stepped[k].index) << k;
    }
  }
}

TEST(MergeOrder, KeepsTimesOffTheGridAndAboveTheHourInTheirPlace) {
  // Chunk 1 on the 0.2 grid; chunk 2 holds 12.3 (off it) and 61.0 (above the hour).
  const std::vector<std::vector<MessageRecord>> chunks = {
      {{1, 12.2f, 0, 0, 0}, {2, 12.4f, 0, 0, 0}, {3, 12.4f, 0, 0, 0}},
      {{4, 12.2f, 0, 0, 0}, {5, 12.3f, 0, 0, 0}, {6, 12.4f, 0, 0, 0}, {7, 61, 0, 0, 0}},
  };
  EXPECT_EQ(gridMergeOrder(chunks, 2).size(), 4u)
      << "stepping by 0.2 loses 12.3, and with it the rest of chunk 2";
  std::vector<std::int32_t> vehicles;
  for (const MergePlace& place : mergeOrder(chunks))
    vehicles.push_back(
        chunks[static_cast<std::size_t>(place.chunk)][static_cast<std::size_t>(place.index)]
            .vehicle);
  // At 12.2 come vehicles 1 and 4, at 12.3 vehicle 5, at 12.4 vehicles 2 and 3 from the first
  // chunk before 6 from the second, and last 7 at 61.0.
  EXPECT_EQ(vehicles, (std::vector<std::int32_t>{1, 4, 5, 2, 3, 6, 7}))
      << "equal times chunk by chunk, in chunk order";
}

}  // namespace
}  // namespace qelt
