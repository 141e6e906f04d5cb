// The message sort's pure parts: the cut into chunks, the randomised quicksort of a chunk, and
// the merge of the sorted chunks into one time order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "messages/MessageRecord.h"
#include "shell/RandomSource.h"

namespace qelt {

// At most this many chunks, so that the merge holds at most 15 files open.
inline constexpr int maxChunkCount = 14;

// How N messages are cut: Q = N / 14 + 0.5 to the nearest integer (halves to even), K = N / Q
// rounded up; chunks 1..K-1 hold Q messages, chunk K the rest. N = 0 gives one empty chunk.
struct ChunkPlan {
  std::int32_t chunkSize = 0;       // Q
  std::vector<std::int32_t> sizes;  // size(k) at index k - 1; K = sizes.size()
  int chunkCount() const { return static_cast<int>(sizes.size()); }
};
ChunkPlan planChunks(std::int32_t messageCount);

// A message time (minutes) in whole tenths of a minute, to the nearest integer.
float inTenths(float minutes);

// Sorts records lo..hi (0-based indexes into `records`, inclusive) by time with the quicksort
// of the message sort: a pivot drawn at random (one draw per part of three or more records),
// the parts left of the pivot scanned for times above it and right of it for times below, the
// smaller part sorted first. The order of equal times follows from the draws, so a run from
// the same position of `random` gives the same order. Recursion goes only into the smaller
// part, so the depth stays below log2 of the count.
void sortChunk(std::span<MessageRecord> records, std::ptrdiff_t lo, std::ptrdiff_t hi,
               RandomSource& random);

// Where the merged order takes its next record from: chunk (0-based) and record index in it.
struct MergePlace {
  int chunk = 0;
  std::int32_t index = 0;
};

// Merges sorted chunks (times in minutes, on tenths) into one order: by time in tenths, equal
// tenths chunk by chunk in chunk order and within a chunk in its order. Stepping through the
// time from the earliest record in steps of the message length gives this order wherever every
// time lies on that grid; a time off the grid, or above 60 minutes, takes its place here too
// instead of being lost.
std::vector<MergePlace> mergeOrder(std::span<const std::vector<MessageRecord>> chunks);

}  // namespace qelt
