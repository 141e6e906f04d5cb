// The home's advisory lock: flock on its lock file, and the holder found in /proc/locks.
#include "shell/HomeLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

std::string lockFilePath(const std::string& home) {
  return home + homeLockFileName;
}

// The name others read in /proc/PID/comm: at most 15 characters.
void nameProcess(std::string_view program) {
  const std::string name(program.substr(0, 15));
  ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

// The program a process runs, as its name says.
std::string programOf(const std::string& pid) {
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name.empty() ? "a program of the suite" : name;
}

// The subdirectories of `directory` (ending with "/"), not following symbolic links.
std::vector<std::string> subdirectories(const std::string& directory) {
  std::vector<std::string> found;
  DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
  if (entries == nullptr) return found;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    const std::string path = directory + name;
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) found.push_back(path + "/");
  }
  ::closedir(entries);
  return found;
}

void removeTemporariesIn(const std::string& directory) {
  DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
  if (entries == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries))
    if (isWriterTemporaryName(entry->d_name)) stale.push_back(directory + entry->d_name);
  ::closedir(entries);
  for (const std::string& file : stale) ::unlink(file.c_str());
}

}  // namespace

std::string lockHolder(const std::string& lockFile) {
  struct stat status {};
  if (::stat(lockFile.c_str(), &status) != 0) return {};
  char identity[64];
  std::snprintf(identity, sizeof identity, "%02x:%02x:%lu", ::major(status.st_dev),
                ::minor(status.st_dev), static_cast<unsigned long>(status.st_ino));
  // Lines such as "1: FLOCK  ADVISORY  WRITE 4711 fe:00:123456 0 EOF"; waiters carry a "->".
  std::ifstream locks("/proc/locks");
  const std::string own = std::to_string(::getpid());
  std::string holder;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, pid, file;
    fields >> number >> kind;
    if (kind == "->" || kind != "FLOCK") continue;
    fields >> advisory >> mode >> pid >> file;
    if (file != identity || pid == own) continue;
    // A writer is the one to name; readers only where no writer holds it.
    if (holder.empty() || mode == "WRITE") holder = pid + " (" + programOf(pid) + ")";
    if (mode == "WRITE") break;
  }
  return holder;
}

void removeStaleTemporariesBelow(const std::string& home) {
  removeTemporariesIn(home);
  for (const std::string& directory : subdirectories(home)) {
    removeTemporariesIn(directory);
    for (const std::string& below : subdirectories(directory)) removeTemporariesIn(below);
  }
}

void HomeLock::hold(const std::string& home, HomeAccess access, std::string_view program) {
  nameProcess(program);
  if (access == HomeAccess::none) {
    release();
    return;
  }
  const std::string path = lockFilePath(home);
  const bool writes = access == HomeAccess::write;
  // A reader never creates the lock file, nor needs to write it.
  const int fd = writes ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)
                        : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    release();
    if (!writes && error == ENOENT) return;
    throw FatalError(home, std::string("cannot open its lock file ") + homeLockFileName + ": " +
                               std::strerror(error));
  }
  struct stat status {};
  ::fstat(fd, &status);
  if (fd_ >= 0 && held_ == access && status.st_dev == device_ && status.st_ino == inode_) {
    ::close(fd);
    return;
  }
  release();
  // The holder may end between a refusal and the look at who holds it: then try again.
  for (int attempt = 1;; ++attempt) {
    if (::flock(fd, (writes ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) break;
    const int error = errno;
    if (error != EWOULDBLOCK) {
      ::close(fd);
      throw FatalError(home, std::string("cannot lock it: ") + std::strerror(error));
    }
    const std::string holder = lockHolder(path);
    if (!holder.empty() || attempt == 3) {
      ::close(fd);
      throw FatalError(home, "in use by " + (holder.empty() ? "another program" : holder) +
                                 "; wait for it or close it");
    }
  }
  fd_ = fd;
  held_ = access;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  if (writes) removeStaleTemporariesBelow(home);
}

void HomeLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  held_ = HomeAccess::none;
}

}  // namespace qelt
