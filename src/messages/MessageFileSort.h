// The message sort of a working directory: "wfS.xy" into "sorts" in time order, through the
// chunk files "sort.11" .. "sort.24", for the sort program and for callers without a screen.
#pragma once

#include <cstdint>
#include <string>

namespace qelt {

// What a screen shows of a sort. Every method does nothing unless overridden; a caller without
// a screen passes no observer.
class MessageSortObserver {
 public:
  virtual ~MessageSortObserver() = default;
  // After "number.mes" is read: the count N of messages to sort.
  virtual void countRead(std::int32_t /*messageCount*/) {}
  // Before the records of chunk `chunk` (1..chunkCount) are read; `size` of them.
  virtual void chunkStarted(int /*chunk*/, int /*chunkCount*/, std::int32_t /*size*/) {}
  // After each record of the chunk is read, 1..size.
  virtual void recordRead(std::int32_t /*record*/) {}
  // Before the chunk is sorted.
  virtual void chunkSorting() {}
  // While the sorted chunk is written to its chunk file (with more than one chunk only).
  virtual void chunkWriting(std::int32_t /*size*/) {}
  // Before the chunk files are merged into "sorts" (with more than one chunk only).
  virtual void merging() {}
};

// What a sort did.
struct MessageSortSummary {
  std::int32_t messageCount = 0;  // N of "number.mes"
  int chunkCount = 0;             // K
};

// Sorts the N records of "wfS.xy" in `workDir` (a directory text ending with "/"; N from
// "number.mes") into "sorts" as planChunks, sortChunk and mergeOrder lay out: one chunk is
// written to "sorts" directly, more are written to their chunk files and merged. The random
// pivots come from a generator at its starting state, so every run gives the same file; chunk
// files are written and read on other threads when `threads` is above 1, with the same result.
// The chunk files, with those an earlier sort left behind, are gone when it returns or fails.
// A missing or short "number.mes" or "wfS.xy", or a negative count, is a FatalError naming the
// file; "sorts" is then left as it was. Once "sorts" is written it matches the count of
// "number.mes" again, and the mark the simulation left for the sort (MarkedRun::msgsort) goes.
MessageSortSummary sortMessages(const std::string& workDir, int threads,
                                MessageSortObserver* observer = nullptr);

}  // namespace qelt
