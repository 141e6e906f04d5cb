// Runs the qelt executable (or one of its program links) as a user would, for scripted tests.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/SharedNetworks.h"

namespace qelt::e2e {

struct RunResult {
  int status = -1;  // exit status; -1 when killed or timed out
  std::string out;
  std::string err;
};

// The qelt executable, and the link of a program name beside it.
std::filesystem::path qeltExecutable();
std::filesystem::path programLink(const std::string& program);

// Runs `executable args...` in `directory` with DISPLAY unset; the run is killed after
// `timeoutSeconds`.
// `environment` adds or replaces variables (NAME, value).
RunResult run(const std::filesystem::path& executable, const std::vector<std::string>& args,
              const std::filesystem::path& directory, int timeoutSeconds = 120,
              const std::vector<std::pair<std::string, std::string>>& environment = {});

// A run that SIGKILL, or another signal, may have ended.
struct KilledRun {
  bool killed = false;                  // a signal ended it (SIGKILL, or another one unhandled)
  bool signalled = false;               // the signal was sent before it ended
  int status = -1;                      // the exit status when it ended by itself
  std::chrono::microseconds elapsed{};  // from the start to its end or to the kill
  std::string err;
};

// Runs `executable args...` in `directory` as run() does (standard output discarded) and sends it
// `signal` as soon as `killNow(elapsed since the start)` returns true; `killNow` is asked
// without pause, so the kill lands within microseconds of the moment it names. A run that a
// signal other than SIGKILL does not end within five seconds is killed, and says so in err, as is
// a run still going after `timeoutSeconds`. Several threads may call it at once.
KilledRun runKilledWhen(const std::filesystem::path& executable,
                        const std::vector<std::string>& args,
                        const std::filesystem::path& directory,
                        const std::function<bool(std::chrono::microseconds)>& killNow,
                        int timeoutSeconds = 120, int signal = SIGKILL);

// The same, killed `delay` after the start.
KilledRun runKilledAfter(const std::filesystem::path& executable,
                         const std::vector<std::string>& args,
                         const std::filesystem::path& directory, std::chrono::microseconds delay,
                         int signal = SIGKILL);

// A fresh empty directory under the test's temporary folder.
std::filesystem::path freshDirectory(const std::string& name);

// A fresh home made by `qelt init` (with the sample network ready for import).
std::filesystem::path initHome(const std::string& name);

// A fresh home made by `qelt init` with `network` ready for import: the bundled "sample", or a
// shared network as the only import candidate. Empty when the shared data lacks that network;
// the test then skips with test::absentSharedNetwork(network).
std::filesystem::path homeWithNetwork(const std::string& name, const std::string& network);

// Runs a program of `home` there with the key script `keys`, shots into home / "shots" (emptied
// first).
RunResult runScript(const std::filesystem::path& home, const std::string& program,
                    const std::string& keys);

// Keys that import the sample network from the splash screen of a fresh home and come back to
// it: Enter, option 1, candidate 1, an explanation, the section length kept.
inline constexpr const char* importSampleKeys = "\n1\n1\nMy town\n\n";

// A copy of a home without the test's own files (the key script, the shots), with "instel"
// naming the copy.
void copyHome(const std::filesystem::path& from, const std::filesystem::path& to);

// Lines (LF) of a file.
int lineCount(const std::filesystem::path& path);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

// One --shots text file: its header line, the character rows and the colour rows.
struct Shot {
  std::string header;
  std::vector<std::string> rows;
  std::vector<std::string> colours;
  // Text of a row from a column (1-based) for a length.
  std::string text(int row, int column, int length) const;
  std::string colour(int row, int column, int length) const;
  bool contains(const std::string& text) const;
};
Shot readShot(const std::filesystem::path& path);
std::vector<Shot> readShots(const std::filesystem::path& directory);

}  // namespace qelt::e2e
