/*
 * Starts programs as child processes, waits for them by polling, and hands back exit status and
 * captured output; the rest prepares the homes they run in and reads the files they leave. Output
 * that is kept goes to files in one temporary folder per test process, which are read and deleted
 * after the child has been reaped. A scripted test makes a home with initHome or homeWithNetwork,
 * calls runScript, then passes the home's shots folder to readShots. A failed fork or init throws,
 * while a failing or timed-out program is reported in the result.
 */
#include "RunQelt.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qelt::e2e {

namespace fs = std::filesystem;

namespace {

// The folder of this test process's homes and captured outputs, removed when it ends.
const fs::path& runFolder() {
  static const test::TestDirectory folder;
  static const fs::path path = folder.path();
  return path;
}

// A file name of its own for each captured output, since several threads may run programs.
std::string captureName(const std::string& kind) {
  static std::atomic<unsigned> captureNumber{0};
  // The post-increment is atomic, so two threads cannot get the same number. The kinds share one
  // counter: the first run gets "out-0" and "err-1".
  return kind + "-" + std::to_string(captureNumber++);
}

}  // namespace

fs::path qeltExecutable() {
  return QELT_EXECUTABLE;
}

fs::path programLink(const std::string& program) {
  return qeltExecutable().parent_path() / program;
}

RunResult run(const fs::path& executable, const std::vector<std::string>& args,
              const fs::path& directory, int timeoutSeconds,
              const std::vector<std::pair<std::string, std::string>>& environment) {
  // Runs of several threads at once each have files of their own, and everything the child needs
  // is made before the fork.
  const fs::path outPath = runFolder() / captureName("out");
  const fs::path errPath = runFolder() / captureName("err");
  std::vector<std::string> argvText{executable.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argvText, which must be complete by now and stay unchanged: growing
  // it could move the strings. The null after them marks the end of the list for execv.
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The caller sees 126 as the status when the directory cannot be entered and 127 when the
    // program cannot be started, as in a shell.
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // This follows the unsets, so a test can set a display variable again. Values overwrite, so of
    // two pairs with one name the later wins.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(executable.c_str(), argv.data());
    // _exit skips the static destructors of this copy of the test process; exit would run them and
    // remove the run folder under the parent.
    _exit(127);
  }
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs, which lets the loop look at the clock.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child, so no zombie stays. The status then tells of a signal, and
      // result.status keeps its -1.
      waitpid(child, &status, 0);
      result.err = "(timed out)\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = readFile(outPath);
  result.err += readFile(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return result;
}

KilledRun runKilledWhen(const fs::path& executable, const std::vector<std::string>& args,
                        const fs::path& directory,
                        const std::function<bool(std::chrono::microseconds)>& killNow,
                        int timeoutSeconds, int signal) {
  // Everything the child needs is made before the fork: other threads may hold locks then.
  const fs::path errPath = runFolder() / captureName("err");
  std::vector<std::string> argvText{executable.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** variable = environ; *variable; ++variable) {
    // The "=" is part of the comparison: "DISPLAY=:0" is dropped, but a variable such as
    // "DISPLAYS=2" stays.
    const bool display = std::strncmp(*variable, "DISPLAY=", 8) == 0 ||
                         std::strncmp(*variable, "WAYLAND_DISPLAY=", 16) == 0 ||
                         std::strncmp(*variable, "SDL_VIDEODRIVER=", 16) == 0;
    if (!display) envp.push_back(*variable);
  }
  envp.push_back(nullptr);

  // Taken before the fork, so the elapsed times given to killNow include starting the program.
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  KilledRun result;
  const auto deadline = start + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) break;
    const auto now = std::chrono::steady_clock::now();
    const bool late = now > deadline;
    if (late || killNow(std::chrono::duration_cast<std::chrono::microseconds>(now - start))) {
      // The child has not been reaped yet, so its process id cannot belong to another process even
      // if it ended just now. In that case signalled is true while killed stays false.
      kill(child, late ? SIGKILL : signal);
      result.signalled = !late;
      const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // A program that handles the signal may finish in its own way here: killed is then false and
      // status holds its exit status.
      while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() < stopBy) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          continue;
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        result.err = "(did not stop within 5 s)\n";
        break;
      }
      if (late) result.err = "(timed out)\n";
      break;
    }
  }
  result.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  result.killed = WIFSIGNALED(status);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.err += readFile(errPath);
  fs::remove(errPath);
  return result;
}

KilledRun runKilledAfter(const fs::path& executable, const std::vector<std::string>& args,
                         const fs::path& directory, std::chrono::microseconds delay, int signal) {
  // A delay of 2000 µs fires at the first poll that finds 2000 µs or more elapsed. One above the
  // 120 s limit ends as a timeout instead.
  return runKilledWhen(
      executable, args, directory,
      [delay](std::chrono::microseconds elapsed) { return elapsed >= delay; }, 120, signal);
}

fs::path freshDirectory(const std::string& name) {
  const fs::path path = runFolder() / name;
  // Using a name again in the same process wipes the earlier directory, so homes needed together
  // must have different names.
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

fs::path initHome(const std::string& name) {
  const fs::path home = freshDirectory(name);
  const RunResult result = run(qeltExecutable(), {"init", home.string()}, home.parent_path());
  if (result.status != 0) throw std::runtime_error("qelt init failed: " + result.err);
  return home;
}

fs::path homeWithNetwork(const std::string& name, const std::string& network) {
  if (network == "sample") return initHome(name);
  if (!test::hasSharedNetwork(network)) return {};
  const fs::path home = initHome(name);
  test::addSharedNetwork(home, network);
  return home;
}

RunResult runScript(const fs::path& home, const std::string& program, const std::string& keys) {
  writeFile(home / "keys.script", keys);
  // Shots of an earlier run would otherwise be read as part of this one. The relative names below
  // resolve in the home, the run's working directory.
  fs::remove_all(home / "shots");
  return run(home / program, {"--script", "keys.script", "--shots", "shots"}, home);
}

void copyHome(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename();
    if (name == "shots" || name == "keys.script") continue;
    fs::copy(entry.path(), to / name,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  std::string instel = readFile(from / "instel");
  // The slash keeps a longer sibling name out: "/t/home/" does not match within "/t/home2/bin". As
  // the search restarts after each replacement, `to` must lie outside `from`.
  const std::string own = from.string() + "/";
  for (std::size_t at; (at = instel.find(own)) != std::string::npos;)
    instel.replace(at, own.size(), to.string() + "/");
  writeFile(to / "instel", instel);
}

int lineCount(const fs::path& path) {
  const std::string content = readFile(path);
  return static_cast<int>(std::count(content.begin(), content.end(), '\n'));
}

std::string readFile(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, which callers polling for a log rely
  // on.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string Shot::text(int row, int column, int length) const {
  // Rows out of range give an empty string, but the column must lie within the row, since substr
  // throws beyond its end. Columns count bytes.
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  return rows[row - 1].substr(column - 1, length);
}

std::string Shot::colour(int row, int column, int length) const {
  if (row < 1 || row > static_cast<int>(colours.size())) return {};
  return colours[row - 1].substr(column - 1, length);
}

bool Shot::contains(const std::string& needle) const {
  for (const std::string& row : rows)
    if (row.find(needle) != std::string::npos) return true;
  return false;
}

Shot readShot(const fs::path& path) {
  std::istringstream in(readFile(path));
  Shot shot;
  std::getline(in, shot.header);
  std::string line;
  bool inColours = false;
  while (std::getline(in, line)) {
    // The first empty line ends the character rows; later ones are kept as colour rows.
    if (!inColours && line.empty()) {
      inColours = true;
      continue;
    }
    (inColours ? shot.colours : shot.rows).push_back(line);
  }
  return shot;
}

std::vector<Shot> readShots(const fs::path& directory) {
  std::vector<fs::path> texts;
  if (fs::exists(directory))
    for (const auto& entry : fs::directory_iterator(directory))
      if (entry.path().extension() == ".txt") texts.push_back(entry.path());
  // Directory order is unspecified. Paths sort as text, so "10.txt" would come before "2.txt".
  std::sort(texts.begin(), texts.end());
  std::vector<Shot> shots;
  for (const fs::path& text : texts) shots.push_back(readShot(text));
  return shots;
}

}  // namespace qelt::e2e
