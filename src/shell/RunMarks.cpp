// Run marks: empty files in the working directory, made and removed around a run's writes.
#include "shell/RunMarks.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/FatalError.h"

namespace qelt {

namespace {

// These names go both into the mark's file name and into the refusal message, so changing one also
// changes which files on disk count as marks.
const char* programOf(MarkedRun run) {
  switch (run) {
    case MarkedRun::netsel:
      return "netsel";
    case MarkedRun::flowasg:
      return "flowasg";
    case MarkedRun::msgsim:
      return "msgsim";
    case MarkedRun::msgsort:
      return "msgsort";
  }
  return "";
}

// How the user runs the program again.
const char* howToRunAgain(MarkedRun run) {
  switch (run) {
    case MarkedRun::netsel:
      return "run netsel (option 1 of the main menu) again";
    case MarkedRun::flowasg:
      return "run flowasg (option 2 of the main menu) again";
    case MarkedRun::msgsim:
      return "run msgsim (choice 2 of the message menu) again";
    case MarkedRun::msgsort:
      return "run msgsort (./msgsort in the home) or msgsim again";
  }
  return "";
}

// The error number comes in as an argument, so errno is read at the call, before building the
// message strings can overwrite it.
[[noreturn]] void failMark(const std::string& path, const char* what, int error) {
  throw FatalError(path, std::string(what) + ": " + std::strerror(error));
}

}  // namespace

// The parts are joined with no separator added: "out/" gives "out/.unfinished-netsel", while "out"
// would name a file beside the directory.
std::string runMarkPath(const std::string& workDir, MarkedRun run) {
  return workDir + ".unfinished-" + programOf(run);
}

void markRunUnfinished(const std::string& workDir, MarkedRun run) {
  const std::string path = runMarkPath(workDir, run);
  // Without O_EXCL, a mark left by an earlier run that broke off is simply opened again and kept.
  // Nothing is written, since only the file's existence counts.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) failMark(path, "cannot make the mark of an unfinished run", errno);
  ::close(fd);
}

void markRunFinished(const std::string& workDir, MarkedRun run) {
  const std::string path = runMarkPath(workDir, run);
  // A missing mark counts as success, so clearing twice does no harm; other failures throw,
  // because a mark left behind would make readers refuse finished files.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    failMark(path, "cannot remove the mark of an unfinished run", errno);
}

void passRunMark(const std::string& workDir, MarkedRun done, MarkedRun next) {
  const std::string from = runMarkPath(workDir, done);
  const std::string to = runMarkPath(workDir, next);
  // The rename also replaces a mark of `next` that is already there.
  if (::rename(from.c_str(), to.c_str()) == 0) return;
  // With no mark of `done` to rename, the mark of `next` is made afresh, so the directory ends up
  // marked either way.
  if (errno != ENOENT) failMark(from, "cannot pass on the mark of an unfinished run", errno);
  markRunUnfinished(workDir, next);
}

// Marks are tried in the order of the list, and the first one found decides which program the user
// is told to run.
void refuseUnfinishedRuns(const std::string& workDir, std::initializer_list<MarkedRun> runs) {
  for (MarkedRun run : runs) {
    const std::string path = runMarkPath(workDir, run);
    if (::access(path.c_str(), F_OK) != 0) continue;
    throw FatalError(path, std::string("the last run of ") + programOf(run) +
                               " did not finish, so its files do not belong together; " +
                               howToRunAgain(run));
  }
}

}  // namespace qelt
