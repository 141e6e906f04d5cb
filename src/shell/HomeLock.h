// The advisory lock on a home directory that lets one program at a time write into it while any
// number read it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qelt {

// What a program does in a home: write (the lock exclusive), only read (shared), or neither.
enum class HomeAccess { none, read, write };

// The lock file in a home; `flock` on it is held through an open descriptor, so it goes with the
// process that holds it and a killed run leaves none behind.
inline constexpr const char* homeLockFileName = ".lock";

// The lock one process holds on one home. hold() never waits: a program that cannot have the
// lock ends at once (FatalError naming the home: "in use by PID (program); wait for it or close
// it", the holder's process id and the program it runs). The process is named after `program`
// (in /proc/PID/comm), which is how others learn what holds the lock.
class HomeLock {
 public:
  HomeLock() = default;
  ~HomeLock() { release(); }
  HomeLock(const HomeLock&) = delete;
  HomeLock& operator=(const HomeLock&) = delete;

  // Takes `access` on `home` (a directory text ending with "/"; empty for the current
  // directory); HomeAccess::none releases. The lock already held on the same home in the same
  // mode is kept, so a writer passes it on to the writer it starts. Taking the exclusive lock
  // removes the temporary files that writers killed before their end left in the home and in
  // the directories below it (removeStaleTemporariesBelow): no other writer is live there.
  // A reader of a home without a lock file takes none: nothing has written there under one.
  void hold(const std::string& home, HomeAccess access, std::string_view program);
  void release();

  HomeAccess held() const { return held_; }

 private:
  int fd_ = -1;
  HomeAccess held_ = HomeAccess::none;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The process that holds a lock on `lockFile`, other than this one, as "PID (program)"; empty
// when none does.
std::string lockHolder(const std::string& lockFile);

// Removes the writers' temporary files (".NAME.tmp" and six letters or digits) in `home` and in
// its subdirectories two levels down, without following symbolic links. Only for a writer that
// holds the home's exclusive lock.
void removeStaleTemporariesBelow(const std::string& home);

}  // namespace qelt
