// Test helper: an Xvfb server of one test, for the window tests, and a look-up on PATH.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace qelt {

inline bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// An Xvfb server of this test alone: it picks a free display number itself (-displayfd) and
// dies with the test process. `acceptsConnections` tells when the display is ready.
class XvfbServer {
 public:
  explicit XvfbServer(std::string screenSize = "1600x1200x24",
                      std::function<bool(const std::string&)> acceptsConnections = {})
      : screenSize_(std::move(screenSize)), acceptsConnections_(std::move(acceptsConnections)) {}

  // Returns the display name (":N"), or nothing with `error` set.
  std::optional<std::string> start(std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "pipe failed";
      return std::nullopt;
    }
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(fds[0]);
      const int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenSize_.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      error = "fork failed";
      return std::nullopt;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{fds[0], POLLIN, 0};
      if (poll(&waiting, 1, 200) <= 0) continue;
      char buffer[32];
      const ssize_t got = read(fds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      error = "Xvfb did not start (no display number within 20 s)";
      return std::nullopt;
    }
    const std::string display = ":" + number.substr(0, number.find('\n'));
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (!acceptsConnections_ || acceptsConnections_(display)) return display;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "Xvfb on " + display + " accepts no connections";
    return std::nullopt;
  }

  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  std::string screenSize_;
  std::function<bool(const std::string&)> acceptsConnections_;
  pid_t pid_ = -1;
};

}  // namespace qelt
