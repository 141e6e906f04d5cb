// The sort of the message file through chunk files.
#include "messages/MessageFileSort.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include "messages/MessageRecord.h"
#include "messages/MessageSort.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/RandomSource.h"
#include "shell/RunMarks.h"

namespace qelt {

namespace {

// "sort." and the two digits of k + 10: chunk 1 is "sort.11".
std::string chunkFileName(int k) {
  return "sort." + std::to_string(k + 10);
}

// Writes records with their times in tenths as minutes, then the end line.
void writeSortedRecords(const std::string& path, const std::vector<MessageRecord>& records,
                        const float* messageLength, double endValue) {
  DataWriter file(path);
  if (messageLength) file.writeNumber(*messageLength);
  for (MessageRecord record : records) {
    record.time /= 10.0f;
    writeMessageRecord(file, record);
  }
  writeEndLine(file, endValue, 5);
  file.close();
}

std::vector<MessageRecord> readChunkFile(const std::string& path, std::int32_t size) {
  DataReader file(path);
  std::vector<MessageRecord> records;
  records.reserve(static_cast<std::size_t>(size));
  for (std::int32_t k = 0; k < size; ++k) records.push_back(readMessageRecord(file));
  file.close();
  return records;
}

// Removes the chunk files: those of this run, and any an earlier run that stopped left behind,
// with the temporary files of a run that was killed while it wrote them (a later run with fewer
// chunks never writes those chunks again).
void removeChunkFiles(const std::string& work) {
  for (int k = 1; k <= maxChunkCount; ++k) {
    const std::string path = dataFilePath(work, chunkFileName(k));
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    removeStaleTemporaries(path);
  }
}

// Removes the chunk files when the sort ends, however it ends, so that a sort that stops on a
// broken "wfS.xy" leaves none of its chunks behind (after a merge they are gone already).
class ChunkFileRemoval {
 public:
  explicit ChunkFileRemoval(const std::string& work) : work_(work) {}
  ChunkFileRemoval(const ChunkFileRemoval&) = delete;
  ChunkFileRemoval& operator=(const ChunkFileRemoval&) = delete;
  ~ChunkFileRemoval() {
    try {
      removeChunkFiles(work_);
    } catch (...) {
      // The failure that ends the sort is the one to report.
    }
  }

 private:
  const std::string& work_;
};

// The chunk files merged into "sorts" in time order.
void mergeChunkFiles(const std::string& work, const ChunkPlan& plan, float messageLength,
                     int threads) {
  const int k = plan.chunkCount();
  std::vector<std::vector<MessageRecord>> chunks(static_cast<std::size_t>(k));
  std::vector<std::future<std::vector<MessageRecord>>> reads;
  for (int c = 1; c <= k; ++c) {
    const std::string path = dataFilePath(work, chunkFileName(c));
    const std::int32_t size = plan.sizes[static_cast<std::size_t>(c - 1)];
    if (threads > 1)
      reads.push_back(std::async(std::launch::async, readChunkFile, path, size));
    else
      chunks[static_cast<std::size_t>(c - 1)] = readChunkFile(path, size);
  }
  for (std::size_t c = 0; c < reads.size(); ++c) chunks[c] = reads[c].get();

  DataWriter sorts(dataFilePath(work, "sorts"));
  sorts.writeNumber(messageLength);
  for (const MergePlace& place : mergeOrder(chunks))
    writeMessageRecord(
        sorts,
        chunks[static_cast<std::size_t>(place.chunk)][static_cast<std::size_t>(place.index)]);
  writeEndLine(sorts, 9999, 5);
  sorts.close();
}

}  // namespace

MessageSortSummary sortMessages(const std::string& work, int threads,
                                MessageSortObserver* observer) {
  MessageSortObserver silent;
  MessageSortObserver& watch = observer ? *observer : silent;
  const std::string countPath = dataFilePath(work, "number.mes");
  std::int32_t n = 0;
  {
    DataReader counts(countPath);
    counts.readLong();
    n = counts.readLong();
    counts.close();
  }
  if (n < 0) throw FatalError(countPath, "the message count " + std::to_string(n) + " is negative");
  watch.countRead(n);

  const ChunkPlan plan = planChunks(n);
  const int k = plan.chunkCount();
  DataReader messages(dataFilePath(work, "wfS.xy"));
  const float messageLength = messages.readNumber();
  RandomSource random;
  // Before the writes, so that the writes in progress end before their files are removed.
  const ChunkFileRemoval chunkFileRemoval(work);
  // The chunk files are written on other threads while the next chunk is read and sorted.
  std::vector<std::future<void>> writes;

  for (int c = 1; c <= k; ++c) {
    const std::int32_t size = plan.sizes[static_cast<std::size_t>(c - 1)];
    watch.chunkStarted(c, k, size);
    auto chunk = std::make_shared<std::vector<MessageRecord>>();
    // The count of "number.mes" is not yet borne out by "wfS.xy": room for more records than a
    // chunk of a million grows as they are read.
    chunk->reserve(static_cast<std::size_t>(std::min<std::int32_t>(size, 1 << 20)));
    for (std::int32_t r = 1; r <= size; ++r) {
      MessageRecord record = readMessageRecord(messages);
      record.time = inTenths(record.time);
      chunk->push_back(record);
      watch.recordRead(r);
    }

    watch.chunkSorting();
    sortChunk(*chunk, 0, static_cast<std::ptrdiff_t>(size) - 1, random);

    if (k == 1) {
      writeSortedRecords(dataFilePath(work, "sorts"), *chunk, &messageLength, 9999);
      markRunFinished(work, MarkedRun::msgsort);
      return {n, k};
    }

    const std::string path = dataFilePath(work, chunkFileName(c));
    if (threads > 1) {
      writes.push_back(std::async(
          std::launch::async, [path, chunk] { writeSortedRecords(path, *chunk, nullptr, 999); }));
      watch.chunkWriting(size);
    } else {
      watch.chunkWriting(size);
      writeSortedRecords(path, *chunk, nullptr, 999);
    }
  }
  for (std::future<void>& write : writes) write.get();

  messages.close();
  watch.merging();
  mergeChunkFiles(work, plan, messageLength, threads);
  markRunFinished(work, MarkedRun::msgsort);  // "sorts" matches the count of "number.mes" again
  return {n, k};
}

}  // namespace qelt
