/*
 * Builds the directory of a step once and publishes it by a completion mark, so that callers
 * asking for the same step get the same path. A call that finds no mark goes through two locks in
 * turn, a mutex for the threads and a lock file for the processes, and looks for the mark again
 * behind them. The base files come in through linkFiles, and the mark goes through writeTextFile,
 * whose rename makes it appear whole.
 */
#include "commands/study/StepCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "commands/study/FileLock.h"
#include "shell/FatalError.h"

namespace qelt::study {

namespace fs = std::filesystem;

void linkFiles(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    // Dot names stay behind because a linked completion mark would make the new directory look
    // finished before its build.
    if (name.empty() || name.front() == '.' || !entry.is_regular_file()) continue;
    const fs::path target = to / name;
    std::error_code error;
    // With several bases, the first one to bring a name keeps it.
    if (fs::exists(target, error)) continue;
    fs::create_hard_link(entry.path(), target, error);
    if (error) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
  }
}

StepCache::StepCache(fs::path outDir) : stepsDir_(std::move(outDir) / "steps") {}

fs::path StepCache::ensure(const std::string& kind, const std::string& digest,
                           const std::vector<fs::path>& bases,
                           const std::function<void(const std::string&)>& build,
                           const std::function<void(const std::string&)>& onStep) {
  const std::string name = kind + "-" + digest.substr(0, 16);
  const fs::path dir = stepsDir_ / name;
  std::mutex* own = nullptr;
  {
    std::lock_guard guard(mutex_);
    if (auto failed = failures_.find(name); failed != failures_.end())
      throw FatalError("", failed->second);
    // Map nodes do not move, so the pointer stays good after mutex_ is let go, and other steps can
    // build meanwhile.
    own = &building_[name];
  }
  std::error_code error;
  if (fs::exists(dir / completionMark, error)) return dir;

  std::lock_guard building(*own);
  {
    std::lock_guard guard(mutex_);
    // A thread that waited while another one's build failed gets that failure here instead of a
    // second try.
    if (auto failed = failures_.find(name); failed != failures_.end())
      throw FatalError("", failed->second);
  }
  fs::create_directories(stepsDir_);
  const FileLock lock(stepsDir_ / (name + ".lock"));
  if (fs::exists(dir / completionMark, error)) return dir;
  try {
    // Whatever stands here without a mark is left from a broken-off build.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const fs::path& base : bases) linkFiles(base, dir);
    if (onStep) onStep(kind);
    build(directoryText(dir));
    writeTextFile(dir / completionMark, name + "\n");
  } catch (const std::exception& failure) {
    std::lock_guard guard(mutex_);
    failures_[name] = failure.what();
    throw;
  }
  return dir;
}

void writeTextFile(const fs::path& path, const std::string& text) {
  // The leading dot keeps a leftover temporary out of linkFiles, and the same directory keeps the
  // rename within one file system.
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FatalError(path.string(), std::string("cannot write: ") + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      throw FatalError(path.string(), std::string("cannot write: ") + std::strerror(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw FatalError(path.string(), std::string("cannot write: ") + std::strerror(errno));
  }
}

std::string directoryText(const fs::path& directory) {
  std::string text = directory.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace qelt::study
