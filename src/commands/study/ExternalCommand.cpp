/*
 * Starts a child process with its output and error streams on two pipes, collects both texts and
 * then its exit status. The order matters: the pipes are read to their ends before the wait, since
 * a child blocked on a full pipe would never exit. A separate helper picks the telling line out of
 * such text.
 */
#include "commands/study/ExternalCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "shell/FatalError.h"

extern char** environ;

namespace qelt::study {

namespace {

// Reads both pipes to their ends at once, so that neither fills while the other is waited on.
void readBoth(int outFd, int errFd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> texts = {&out, &err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      // A descriptor set to -1 is ignored by poll, so the finished pipe drops out while the other
      // is still read. Any event leads to a read, as a hang-up is how the end of the pipe shows.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t count = ::read(fds[k].fd, buffer, sizeof buffer);
      if (count > 0) {
        texts[k]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

CommandOutput runExternalCommand(const std::vector<std::string>& argv) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the pipe ends themselves out of the child; the copies that dup2 makes as 1
  // and 2 do not carry the flag.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) throw FatalError(argv[0], std::strerror(errno));
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    throw FatalError(argv[0], std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  // The write ends are closed here next: if the parent kept one, the pipe would never end and
  // readBoth would wait forever.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  CommandOutput result;
  if (spawned != 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // posix_spawnp returns the error number instead of setting errno. Only ENOENT is reported
    // through isFound; other errors throw.
    if (spawned != ENOENT)
      throw FatalError(argv[0], std::string("cannot run: ") + std::strerror(spawned));
    result.isFound = false;
    return result;
  }
  readBoth(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Walks back from the end line by line until one holds more than blanks; text with none gives an
// empty string. From "sbatch: error: Bad partition" followed by two line ends it returns "Bad
// partition".
std::string lastMessageLine(const std::string& text) {
  std::string line;
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = text.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    line = text.substr(from, end - from);
    if (line.find_first_not_of(" \t\r") != std::string::npos) break;
    line.clear();
    end = start == std::string::npos ? 0 : start;
  }
  if (const auto mark = line.find(": error: "); mark != std::string::npos) line.erase(0, mark + 9);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace qelt::study
