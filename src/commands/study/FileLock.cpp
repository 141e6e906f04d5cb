/*
 * Opens the lock file and holds an exclusive flock on it for as long as the object lives.
 */
#include "commands/study/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/FatalError.h"

namespace qelt::study {

FileLock::FileLock(const std::filesystem::path& path, const std::function<void()>& onWait) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw FatalError(path.string(), std::string("cannot open: ") + std::strerror(errno));
  // This first try does not block, so onWait runs only when the lock was not had at once.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  if (onWait) onWait();
  while (::flock(fd_, LOCK_EX) != 0) {
    // A signal only restarts the wait. Other errors close the descriptor here, since no destructor
    // runs after a throwing constructor.
    if (errno != EINTR) {
      ::close(fd_);
      throw FatalError(path.string(), std::string("cannot lock: ") + std::strerror(errno));
    }
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor ends the lock
}

}  // namespace qelt::study
