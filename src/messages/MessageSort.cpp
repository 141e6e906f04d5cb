// Cutting, sorting and merging the messages by time.
#include "messages/MessageSort.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "network/RoadNetwork.h"

namespace qelt {

ChunkPlan planChunks(std::int32_t messageCount) {
  assert(messageCount >= 0);
  ChunkPlan plan;
  if (messageCount == 0) {
    plan.sizes.push_back(0);
    return plan;
  }
  const std::int32_t q = nearestInteger(static_cast<double>(messageCount) / 14.0 + 0.5);
  std::int32_t k = messageCount / q;
  if (messageCount % q != 0) ++k;
  plan.chunkSize = q;
  plan.sizes.assign(static_cast<std::size_t>(k), q);
  plan.sizes.back() = messageCount - (k - 1) * q;
  return plan;
}

float inTenths(float minutes) {
  return static_cast<float>(nearestInteger(minutes * 10.0f));
}

void sortChunk(std::span<MessageRecord> records, std::ptrdiff_t lo, std::ptrdiff_t hi,
               RandomSource& random) {
  auto t = [&](std::ptrdiff_t k) { return records[static_cast<std::size_t>(k)].time; };
  auto swapRecords = [&](std::ptrdiff_t a, std::ptrdiff_t b) {
    std::swap(records[static_cast<std::size_t>(a)], records[static_cast<std::size_t>(b)]);
  };
  // u x (hi - lo + 1) rounded down, plus lo; kept within the part where the product rounds up.
  auto randomPivot = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
    const std::ptrdiff_t r =
        static_cast<std::ptrdiff_t>(std::floor(random.next() * static_cast<float>(to - from + 1)));
    return std::min(r + from, to);
  };
  // The larger part of each split is sorted by this loop, the smaller one by recursion.
  while (lo < hi) {
    if (hi - lo == 1) {
      if (t(lo) > t(hi)) swapRecords(lo, hi);
      return;
    }
    swapRecords(randomPivot(lo, hi), hi);
    const float pivot = t(hi);
    // Each scan goes on where the last one stopped: starting again from lo and hi after every
    // swap passes over the same records and stops at the same places.
    std::ptrdiff_t i = lo;
    std::ptrdiff_t j = hi;
    bool allEqual = true;
    while (i < j && t(i) <= pivot) {
      allEqual = allEqual && t(i) == pivot;
      ++i;
    }
    if (i == hi && allEqual) {
      // Every time equals the pivot: each further step only draws a record to move to the end
      // and leaves it there, which is done here without scanning the part again.
      for (--hi; hi - lo >= 2; --hi) swapRecords(randomPivot(lo, hi), hi);
      return;
    }
    for (;;) {
      while (j > i && t(j) >= pivot) --j;
      if (i >= j) break;
      swapRecords(i, j);
      while (i < j && t(i) <= pivot) ++i;
    }
    swapRecords(i, hi);
    if (i - lo < hi - i) {
      sortChunk(records, lo, i - 1, random);
      lo = i + 1;
    } else {
      sortChunk(records, i + 1, hi, random);
      hi = i - 1;
    }
  }
}

std::vector<MergePlace> mergeOrder(std::span<const std::vector<MessageRecord>> chunks) {
  std::size_t total = 0;
  for (const auto& chunk : chunks) total += chunk.size();
  std::vector<MergePlace> order;
  order.reserve(total);
  std::vector<std::int32_t> head(chunks.size(), 0);
  std::vector<int> headTenths(chunks.size(), 0);
  auto tenthsOf = [&](std::size_t k) {
    return nearestInteger(chunks[k][static_cast<std::size_t>(head[k])].time * 10.0f);
  };
  for (std::size_t k = 0; k < chunks.size(); ++k)
    if (!chunks[k].empty()) headTenths[k] = tenthsOf(k);
  while (order.size() < total) {
    // The lowest head time, the first chunk among equal ones.
    std::size_t best = chunks.size();
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      if (static_cast<std::size_t>(head[k]) >= chunks[k].size()) continue;
      if (best == chunks.size() || headTenths[k] < headTenths[best]) best = k;
    }
    order.push_back({static_cast<int>(best), head[best]});
    if (static_cast<std::size_t>(++head[best]) < chunks[best].size())
      headTenths[best] = tenthsOf(best);
  }
  return order;
}

}  // namespace qelt
