// Whole-file writes through a temporary file and a rename.
#include "shell/backends/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/FatalError.h"

namespace qelt {

namespace {

[[noreturn]] void failWith(const std::string& path, const char* doing, int error) {
  throw FatalError(path, std::string("cannot ") + doing + " (" + std::strerror(error) + ")");
}

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view content) {
  // A name of its own per process and call, so that concurrent writers never share one.
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // The temporary file lies beside the target because rename cannot cross file systems.
    temporary = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // O_EXCL refuses a name that already exists, such as one left behind by an earlier process
    // with the same id; the loop then tries the next counter value.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) failWith(path, "create the file", errno);
  }
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    // write may take only part of the data, so the loop moves on by what was taken. A result of 0
    // is treated as a full disk, since trying again might never end.
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(temporary.c_str());
      failWith(path, "write the file", error);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) {
    // Saved first, since unlink may change errno. close can report a write error that was held
    // back until then, so its result counts too.
    const int error = errno;
    ::unlink(temporary.c_str());
    failWith(path, "write the file", error);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    failWith(path, "replace the file", error);
  }
}

}  // namespace qelt
