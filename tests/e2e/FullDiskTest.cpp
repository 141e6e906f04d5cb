// A disk that fills up during a run: the home lies on a small tmpfs with only so many pages free,
// for every count of pages up to what the run writes, so that the run fails at each of its files
// in turn. Afterwards the files that belong together are all old, all new or marked; a reader
// refuses a marked directory with its line and otherwise reads; and the next run with room ends
// as a whole one does. Mounting needs root: elsewhere the test is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "RunQelt.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t pageSize = 4096;

// A tmpfs of a few MB mounted for the test, with a ballast file that leaves a chosen room.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    fs::create_directories(at_);
    if (::geteuid() != 0 || ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=16m") != 0) return;
    struct statfs disk {};
    mounted_ = ::statfs(at_.c_str(), &disk) == 0 && disk.f_type == TMPFS_MAGIC;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  fs::path home() const { return at_ / "home"; }

  // Fills the disk until `pages` pages are free; only the small disk, never the one it is on.
  void leaveFree(std::uintmax_t pages) {
    if (!mounted_) throw std::logic_error("no small disk to fill");
    // Close-on-exec: a program that another thread starts meanwhile must not keep it.
    const int fd = ::open(ballast().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    struct statvfs disk {};
    ::statvfs(at_.c_str(), &disk);
    const std::uintmax_t free = disk.f_bavail;
    if (free > pages) ::posix_fallocate(fd, 0, static_cast<off_t>((free - pages) * pageSize));
    ::close(fd);
  }
  void makeRoom() { fs::remove(ballast()); }

 private:
  fs::path ballast() const { return at_ / "ballast"; }
  fs::path at_;
  bool mounted_ = false;
};

struct Reader {
  std::string program;
  std::string keys;
};

struct Case {
  std::string name;
  std::function<void(const fs::path& home)> prepare;
  std::string program;
  std::string keys;
  std::vector<std::string> together;  // files of the run that belong together, below home
  std::vector<std::string> marks;     // the marks that say they are a mix
  std::vector<std::string> failAt;    // every file the run must be seen failing at
  std::vector<Reader> readers;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

void runOrFail(const fs::path& home, const std::string& program, const std::string& keys) {
  const RunResult result = runScript(home, program, keys);
  ASSERT_EQ(result.status, 0) << program << ": " << result.err;
}

void imported(const fs::path& home) {
  runOrFail(home, "mainmenu", importSampleKeys + std::string("q\n"));
}
void modelled(const fs::path& home) {
  imported(home);
  runOrFail(home, "flowasg", "\n\n\n\n\n\nq\n");
  runOrFail(home, "msganal", "\n\n\n\n3\nq\n");
}

std::vector<Case> cases() {
  std::vector<std::string> assignment = {"sample/flows", "sample/delay", "sample/tijdflow"};
  for (int k = 1; k <= 20; ++k) assignment.push_back("sample/bn." + std::to_string(k));
  std::vector<std::string> simulation = {"sample/wfs.xy", "sample/number.mes", "sample/fclr",
                                         "sample/transmit"};
  for (int k = 10; k <= 23; ++k) simulation.push_back("sample/wfa." + std::to_string(k));
  // Where a replaced file gives its pages back, the file after it may find room, and the message
  // and time-class files are written on workers of their own, so which file meets the full disk
  // at a given room depends on the moment: none is required, the test prints every one it failed
  // at, and at every room the files are old, new or marked.
  const std::vector<std::string> simulationFails;
  simulation.push_back("sample/sorts");
  const std::vector<std::string> sections = {"sample/knopen.sec", "sample/schakels.sec",
                                             "sample/schakels.tmp", "variant"};
  return {
      {"Assignment",
       imported,
       "flowasg",
       "\n\n\n\n\n\nq\n",
       assignment,
       {"sample/.unfinished-flowasg"},
       assignment,
       {{"msgmenu", "1\n"}, {"msgsim", ""}}},
      {"SimulationAndSort",
       modelled,
       "msgsim",
       "x1\n\n\n\n3\nq\n",
       simulation,
       {"sample/.unfinished-msgsim", "sample/.unfinished-msgsort"},
       simulationFails,
       {{"thrsim", ""}}},
      {"SectionAdjustment",
       imported,
       "netsel",
       "0\n250\nq\n",
       sections,
       {"sample/.unfinished-netsel"},
       {},
       {{"msganal", ""}, {"thranal", ""}}},
  };
}

std::map<std::string, std::string> contentsOf(const fs::path& home,
                                              const std::vector<std::string>& files) {
  std::map<std::string, std::string> contents;
  for (const std::string& file : files)
    contents[file] = fs::exists(home / file) ? readFile(home / file) : "(absent)";
  return contents;
}

class FullDisk : public ::testing::TestWithParam<Case> {};

TEST_P(FullDisk, EveryFailingWriteLeavesOldNewOrMarkedFilesAndTheNextRunIsWhole) {
  const Case& c = GetParam();
  const fs::path base = freshDirectory("full-disk-" + c.name);
  if (!SmallDisk(base / "probe").mounted())
    GTEST_SKIP() << "mounting a small tmpfs at " << base / "probe"
                 << " needs root";
  const fs::path start = initHome("full-disk-" + c.name + "/start");
  c.prepare(start);
  if (HasFatalFailure()) return;
  const auto earlier = contentsOf(start, c.together);
  const fs::path whole = base / "whole";
  copyHome(start, whole);
  runOrFail(whole, c.program, c.keys);
  const auto final = contentsOf(whole, c.together);
  // The pages of the files the run writes anew.
  std::uintmax_t written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(whole)) {
    const fs::path before = start / entry.path().lexically_relative(whole);
    if (entry.is_regular_file() && (!fs::exists(before) || readFile(before) != readFile(entry)))
      written += (entry.file_size() + pageSize - 1) / pageSize;
  }

  std::mutex lock;
  std::vector<std::string> problems;
  std::set<std::string> failedAt;
  std::atomic<std::uintmax_t> next{0};
  const std::string noSpace = ": cannot write: No space left on device\n";
  const auto work = [&](int worker) {
    SmallDisk disk(base / ("disk-" + std::to_string(worker)));
    if (!disk.mounted()) {
      const std::lock_guard guard(lock);
      problems.push_back("no small disk for worker " + std::to_string(worker));
      return;
    }
    const fs::path home = disk.home();
    for (std::uintmax_t free; (free = next++) <= written;) {
      const auto problem = [&](const std::string& what) {
        const std::lock_guard guard(lock);
        problems.push_back("with " + std::to_string(free) + " pages free: " + what);
      };
      copyHome(start, home);
      writeFile(home / "keys.script", c.keys);
      disk.leaveFree(free);
      const RunResult failed =
          run(home / c.program, {"--script", "keys.script", "--threads", "1"}, home);
      disk.makeRoom();
      if (failed.status == 1 && failed.err.ends_with(noSpace) &&
          std::count(failed.err.begin(), failed.err.end(), '\n') == 1) {
        const std::string path = failed.err.substr(0, failed.err.size() - noSpace.size());
        const std::lock_guard guard(lock);
        failedAt.insert(
            fs::path(path.substr(path.find(": ") + 2)).lexically_relative(home).string());
      } else if (failed.status != 0) {
        problem("status " + std::to_string(failed.status) + ": " + failed.err);
      }

      // All old, all new, or marked; a marked directory refused by its readers.
      bool marked = false;
      for (const std::string& mark : c.marks) marked = marked || fs::exists(home / mark);
      std::string someNew, someOld;
      for (const auto& [file, content] : contentsOf(home, c.together)) {
        if (earlier.at(file) == final.at(file)) continue;
        if (content == final.at(file)) someNew = file;
        if (content == earlier.at(file)) someOld = file;
        if (content != final.at(file) && content != earlier.at(file))
          problem(file + " holds neither its old nor its new version");
      }
      if (!someNew.empty() && !someOld.empty() && !marked)
        problem(someNew + " is new, " + someOld + " is old, and no mark says so");
      for (const Reader& reader : c.readers) {
        const RunResult read = runScript(home, reader.program, reader.keys);
        const bool refused = read.status == 1 &&
                             read.err.find("/.unfinished-") != std::string::npos &&
                             read.err.find("did not finish") != std::string::npos;
        if (marked && !refused) problem(reader.program + " read a marked directory: " + read.err);
        if (!marked && (refused || read.status >= 128))
          problem(reader.program + " ended with " + std::to_string(read.status) + ": " + read.err);
      }

      // The next run with room is a whole one.
      const RunResult again = runScript(home, c.program, c.keys);
      if (again.status != 0)
        problem("the next run: " + again.err);
      else if (contentsOf(home, c.together) != final)
        problem("the next run did not write the files of a whole run");
      for (const std::string& mark : c.marks)
        if (fs::exists(home / mark)) problem("the next run left " + mark);
    }
  };
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) workers.emplace_back(work, worker);
  for (std::thread& worker : workers) worker.join();
  fs::remove_all(base);

  for (const std::string& problem : problems) ADD_FAILURE() << c.name << ": " << problem;
  for (const std::string& file : c.failAt)
    EXPECT_TRUE(failedAt.contains(file)) << c.name << " never failed at " << file;
  std::string seen;
  for (const std::string& file : failedAt) seen += " " + file;
  EXPECT_FALSE(failedAt.empty()) << c.name << " never ran out of room";
  std::cout << c.name << ": " << written << " pages written; failed at" << seen << "\n";
}

// A full disk under the shots as well: the fatal error is the one line of the run, and a shot
// that cannot be written then does not end the process on a second error.
TEST(FullDiskShots, AFailingShotLeavesTheFatalErrorItsOneLine) {
  const fs::path base = freshDirectory("full-disk-shots");
  SmallDisk disk(base / "disk");
  if (!disk.mounted())
    GTEST_SKIP() << "mounting a small tmpfs at " << base / "disk"
                 << " needs root";
  const fs::path home = disk.home();
  copyHome(initHome("full-disk-shots/start"), home);
  runOrFail(home, "mainmenu", std::string(importSampleKeys) + "q\n");
  fs::create_directories(home / "shots");
  writeFile(home / "keys.script", "\n\n\n\n\n\n\n");
  disk.leaveFree(0);
  const RunResult failed =
      run(home / "flowasg", {"--script", "keys.script", "--shots", "shots"}, home);
  disk.makeRoom();
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
  EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, FullDisk, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace qelt::e2e
