// An exclusive flock on a lock file, held while one run writes a scenario or builds a step, so
// that parallel runs (also on other machines sharing the output directory) never write one at
// once. The lock ends with the process, so a killed run leaves nothing locked.
#pragma once

#include <filesystem>
#include <functional>

namespace qelt::study {

class FileLock {
 public:
  // Takes the lock of `path` (created when missing). When another holder has it, `onWait` is
  // called once before waiting for it. A lock file that cannot be opened is a FatalError.
  explicit FileLock(const std::filesystem::path& path, const std::function<void()>& onWait = {});
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace qelt::study
