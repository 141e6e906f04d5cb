// The home's lock between processes, the stale temporaries it clears, and the marks of
// unfinished runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "shell/FatalError.h"
#include "shell/HomeLock.h"
#include "shell/RunMarks.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

namespace fs = std::filesystem;

// Another process that holds the lock of `home` with `access` under the name `program`, until it
// is killed.
class LockingProcess {
 public:
  // The constructor returns once the child has either taken the lock or failed, so holds() is
  // settled from then on.
  LockingProcess(const std::string& home, HomeAccess access, const char* program) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      // This lock lives until the child is killed, since the loop below never leaves the branch.
      HomeLock lock;
      try {
        lock.hold(home, access, program);
      } catch (const FatalError&) {
        ::_exit(1);
      }
      char held = 1;
      // The byte is sent after hold has returned, so receiving it proves that the lock is taken.
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      // pause returns when a signal handler has run, so it is called again and again.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    // With the parent's write end closed, a child that exits without the lock gives end of file.
    // read then returns 0 and holds_ becomes false.
    holds_ = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
  }
  ~LockingProcess() { kill(); }
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

  bool holds() const { return holds_; }
  pid_t pid() const { return pid_; }
  // This waits for the child as well, so the process is gone when it returns. It can be called
  // again, and the destructor does so after an explicit call.
  void kill() {
    // A pid of -1 must not reach the system call, where it would mean every process that may be
    // signalled.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

// The refusal of `access` to this process, or "" when it has the lock.
std::string refusal(const std::string& home, HomeAccess access) {
  // The lock is local, so one that was obtained is given up on return and does not disturb the
  // next check.
  HomeLock lock;
  try {
    lock.hold(home, access, "shell_tests");
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), home);
    return error.problem();
  }
  return {};
}

TEST(HomeLock, AWriterKeepsEveryOtherProgramOutAndNamesItselfUntilItIsKilled) {
  test::TestDirectory home;
  LockingProcess writer(home.dir(), HomeAccess::write, "flowasg");
  ASSERT_TRUE(writer.holds());
  // The message carries the pid of the holding process and the name it passed to hold.
  const std::string expected =
      "in use by " + std::to_string(writer.pid()) + " (flowasg); wait for it or close it";
  EXPECT_EQ(refusal(home.dir(), HomeAccess::write), expected);
  EXPECT_EQ(refusal(home.dir(), HomeAccess::read), expected);
  writer.kill();
  EXPECT_EQ(refusal(home.dir(), HomeAccess::write), "") << "a killed run leaves no lock";
}

TEST(HomeLock, ReadersShareItAndKeepWritersOut) {
  test::TestDirectory home;
  LockingProcess writer(home.dir(), HomeAccess::write, "netsel");  // makes the lock file
  // The lock file outlives its writer. Without it the reader below would take no lock at all, and
  // the refusal of the writer could not be tested.
  writer.kill();
  LockingProcess reader(home.dir(), HomeAccess::read, "thrsim");
  ASSERT_TRUE(reader.holds());
  EXPECT_EQ(refusal(home.dir(), HomeAccess::read), "");
  EXPECT_EQ(refusal(home.dir(), HomeAccess::write),
            "in use by " + std::to_string(reader.pid()) + " (thrsim); wait for it or close it");
}

TEST(HomeLock, IsKeptOnItsHomeMovesToAnotherAndGoesWhenReleased) {
  test::TestDirectory first;
  test::TestDirectory second;
  HomeLock lock;
  lock.hold(first.dir(), HomeAccess::write, "shell_tests");
  // Holding the same home again must not make the process refuse itself or lose the lock.
  lock.hold(first.dir(), HomeAccess::write, "shell_tests");
  // The temporary object is destroyed at the end of the statement, which kills its child, so no
  // check leaves a lock for the next one.
  EXPECT_FALSE(LockingProcess(first.dir(), HomeAccess::read, "thrsim").holds());
  // Moving to the second home frees the first, as the next line shows. One HomeLock holds one home
  // at a time.
  lock.hold(second.dir(), HomeAccess::write, "shell_tests");
  EXPECT_TRUE(LockingProcess(first.dir(), HomeAccess::write, "flowasg").holds());
  EXPECT_FALSE(LockingProcess(second.dir(), HomeAccess::read, "thrsim").holds());
  lock.release();
  EXPECT_TRUE(LockingProcess(second.dir(), HomeAccess::write, "flowasg").holds());
}

TEST(HomeLock, AReaderOfAHomeWithoutALockFileTakesNoneAndMakesNone) {
  test::TestDirectory home;
  HomeLock lock;
  lock.hold(home.dir(), HomeAccess::read, "shell_tests");
  // Reading succeeds without a lock, and held() reports none rather than read. A program that just
  // reads leaves no new file in the home.
  EXPECT_EQ(lock.held(), HomeAccess::none);
  EXPECT_FALSE(fs::exists(home.file(homeLockFileName)));
}

TEST(HomeLock, TheWritersLockRemovesWhatKilledWritersLeftTwoLevelsDownAndNothingElse) {
  test::TestDirectory outside;
  // This name would match if the search followed the link made below.
  outside.write(".knopen.tmpAb12Cd", "left");
  test::TestDirectory home;
  fs::create_directories(home.file("net/export/deeper"));
  fs::create_directory_symlink(outside.dir(), home.file("linked"));
  struct Case {
    const char* path;
    bool removed;
  };
  // A temporary is a dot, a name, ".tmp" and exactly six letters or digits. The kept ones each
  // break one rule: five characters, seven, a hyphen, no leading dot, no name before ".tmp", or a
  // directory three levels down. The name may itself contain dots, as "transmit.sec" does.
  const Case cases[] = {
      {".variant.tmpAb12Cd", true},
      {"net/.transmit.tmp0Z9y8X", true},
      {"net/.transmit.sec.tmpAb12Cd", true},
      {"net/export/.nodes.csv.tmpQ1w2E3", true},
      {"net/.transmit.tmpAb12C", false},
      {"net/.transmit.tmpAb12Cd7", false},
      {"net/.transmit.tmpAb-2Cd", false},
      {"net/transmit.tmpAb12Cd", false},
      {"net/.tmpAb12Cd", false},
      {"net/export/deeper/.sorts.tmpAb12Cd", false},
  };
  for (const Case& c : cases) home.write(c.path, "left");
  HomeLock lock;
  lock.hold(home.dir(), HomeAccess::write, "shell_tests");
  // The files to be kept matter as much as the removed ones, since a user's own file must survive
  // the search.
  for (const Case& c : cases) EXPECT_EQ(fs::exists(home.file(c.path)), !c.removed) << c.path;
  EXPECT_TRUE(fs::exists(outside.file(".knopen.tmpAb12Cd"))) << "a link leads out of the home";
}

TEST(RunMarks, AMarkedRunIsRefusedByItsReadersUntilItsNextRunFinishes) {
  test::TestDirectory work;
  // Without marks this returns without throwing. The calls that expect success need no assertion,
  // since a throw fails the test.
  refuseUnfinishedRuns(work.dir(), {MarkedRun::flowasg, MarkedRun::msgsim});
  markRunUnfinished(work.dir(), MarkedRun::flowasg);
  EXPECT_TRUE(fs::exists(work.file(".unfinished-flowasg")));
  // The mark of flowasg does not stop a program that does not depend on it.
  refuseUnfinishedRuns(work.dir(), {MarkedRun::netsel, MarkedRun::msgsort});
  try {
    // The marked run is second in the list, so the check must go on past the first one, which has
    // no mark.
    refuseUnfinishedRuns(work.dir(), {MarkedRun::msgsim, MarkedRun::flowasg});
    FAIL() << "no refusal";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), work.file(".unfinished-flowasg"));
    EXPECT_EQ(error.problem(),
              "the last run of flowasg did not finish, so its files do not belong together; run "
              "flowasg (option 2 of the main menu) again");
  }
  markRunFinished(work.dir(), MarkedRun::flowasg);
  // Finishing a run that has no mark is harmless.
  markRunFinished(work.dir(), MarkedRun::flowasg);
  refuseUnfinishedRuns(work.dir(), {MarkedRun::flowasg});
}

TEST(RunMarks, TheSimulationPassesItsMarkToTheSortWithoutALapse) {
  test::TestDirectory work;
  markRunUnfinished(work.dir(), MarkedRun::msgsim);
  // Afterwards the sort carries the mark instead of the simulation, so readers that list either
  // run are still refused in the right case.
  passRunMark(work.dir(), MarkedRun::msgsim, MarkedRun::msgsort);
  EXPECT_FALSE(fs::exists(work.file(".unfinished-msgsim")));
  EXPECT_TRUE(fs::exists(work.file(".unfinished-msgsort")));
  markRunFinished(work.dir(), MarkedRun::msgsort);
  // The simulation has no mark by now, yet the sort must get one, because it is about to run.
  passRunMark(work.dir(), MarkedRun::msgsim, MarkedRun::msgsort);
  EXPECT_TRUE(fs::exists(work.file(".unfinished-msgsort"))) << "also without the simulation's";
}

}  // namespace
}  // namespace qelt
