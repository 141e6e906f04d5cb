// The steps a study shares between its scenarios, each run once: a working directory
// steps/<kind>-<digest>/ built from the directories of the steps before it (their files
// hard-linked, or copied where links cannot be made) and marked complete last, under a lock of its
// own, so that parallel scenarios and parallel runs share it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qelt::study {

// The file written last into a complete step or scenario directory.
inline constexpr const char* completionMark = ".complete";

// Hard-links every file of `from` into `to` (a copy where a link cannot be made), leaving names
// that `to` already holds and the marks of the study (names starting with ".") alone. The suite's
// writers write a temporary and rename it, so a linked file is replaced, never changed in place.
void linkFiles(const std::filesystem::path& from, const std::filesystem::path& to);

class StepCache {
 public:
  explicit StepCache(std::filesystem::path outDir);

  // The directory of the step `kind`-`digest`. When it is not complete: under its lock, the
  // directory is made afresh, the files of `bases` linked into it in their order, `build` run
  // with its directory text (ending in "/"), and the completion mark written. `onStep` names the
  // step when it is built here. A failure (an exception of `build`) is remembered for this run:
  // later calls for the same step throw the same message without trying again.
  std::filesystem::path ensure(const std::string& kind, const std::string& digest,
                               const std::vector<std::filesystem::path>& bases,
                               const std::function<void(const std::string& workDir)>& build,
                               const std::function<void(const std::string& step)>& onStep = {});

 private:
  std::filesystem::path stepsDir_;
  std::mutex mutex_;
  std::map<std::string, std::mutex> building_;  // one per step, within this process
  std::map<std::string, std::string> failures_;
};

// Writes `text` to `path` through a temporary beside it and a rename, so that a file of the study
// is complete or absent. The temporary has a fixed name: each file has one writer at a time (a
// scenario's and a step's under their locks, study.csv under its own). A failure is a FatalError.
void writeTextFile(const std::filesystem::path& path, const std::string& text);

// A directory as the suite's libraries take it: its text ending in "/".
std::string directoryText(const std::filesystem::path& directory);

}  // namespace qelt::study
