/*
 * Builds a home directory in a fixed order: check the path, create the directory, take its lock,
 * check again, then write the files and last the program links. Every failure found here is thrown
 * as FatalError. linkPrograms also stands alone, because it replaces links that exist already.
 * demoHome only works out a path and creates nothing.
 */
#include "commands/HomeSetup.h"

#include <cstdlib>
#include <system_error>

#include "network/SampleNetwork.h"
#include "programs/ProgramTable.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/HomeLock.h"
#include "shell/NetworkName.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace fs = std::filesystem;

namespace {

// Ends the path with exactly one added separator where it has none: "/a/home" becomes "/a/home/",
// while "/" stays as it is.
std::string asDirectoryText(const fs::path& directory) {
  std::string text = directory.string();
  if (text.empty() || text.back() != directorySeparator) text += directorySeparator;
  return text;
}

void writeNumberFile(const fs::path& path, double value) {
  DataWriter file(path.string());
  file.writeNumber(value);
  file.close();
}

// Whether `home` holds nothing but the lock file.
bool holdsNothingElse(const fs::path& home) {
  // The error code keeps a directory that cannot be opened from throwing here: the loop then sees
  // no entries and the last line answers false, so it counts as filled.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(home, error))
    if (entry.path().filename() != homeLockFileName) return false;
  return !error;
}

// initHome calls this before and after taking the lock; the lock file itself does not count as
// content.
void refuseFilledDirectory(const fs::path& home) {
  if (!holdsNothingElse(home))
    throw FatalError(home.string(),
                     "holds other files; a home is made only in a new or empty directory");
}

}  // namespace

void linkPrograms(const fs::path& home) {
  std::error_code error;
  // On Linux this link names the running executable, wherever it was started from.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) throw FatalError("/proc/self/exe", "cannot find the qelt executable");
  for (const ProgramEntry& program : suitePrograms()) {
    const fs::path link = home / std::string(program.name);
    // create_symlink fails on a name that exists, so an old link goes first. This removes the link
    // and not its target; the error code is then overwritten by create_symlink, whose result is
    // the one that counts.
    fs::remove(link, error);
    fs::create_symlink(executable, link, error);
    if (error) throw FatalError(link.string(), "cannot make the program link: " + error.message());
  }
}

void initHome(const fs::path& directory) {
  if (directory.empty()) throw FatalError("", "the home directory is an empty name");
  std::error_code error;
  // Made absolute because "instel" records the path and is read from other working directories
  // too. Normalizing works on the text alone: "/a/b/../c" becomes "/a/c" without looking at the
  // disk.
  const fs::path home = fs::absolute(directory, error).lexically_normal();
  if (error) throw FatalError(directory.string(), "cannot be made absolute: " + error.message());
  // "instel" holds the directory as a field of a data file, which must read back unchanged.
  if (auto problem = directoryTextProblem(asDirectoryText(home / "import")))
    throw FatalError(home.string(), "cannot be a home: its path " + *problem);
  if (fs::exists(home, error)) {
    if (!fs::is_directory(home, error)) throw FatalError(home.string(), "is not a directory");
    refuseFilledDirectory(home);
  }
  // The directory must exist before the lock can be taken in it; one that exists already is no
  // error.
  fs::create_directories(home, error);
  if (error) throw FatalError(home.string(), "cannot create the directory: " + error.message());
  // Another init of the same directory may have begun meanwhile: its lock says so, or what it
  // made.
  HomeLock lock;
  lock.hold(asDirectoryText(home), HomeAccess::write, "init");
  refuseFilledDirectory(home);
  const fs::path import = home / "import";
  // Creates "import" as well as "file" below it.
  fs::create_directories(import / "file", error);
  if (error) throw FatalError(home.string(), "cannot create the directories: " + error.message());

  const fs::path files = import / "file";
  writeSampleNetwork(asDirectoryText(files));
  {
    DataWriter filebib((home / "filebib").string());
    // The name is padded to eight characters, so " net" starts in the ninth column: a name of six
    // letters gets two blanks. A name longer than eight would make the unsigned subtraction wrap
    // round.
    filebib.writeText(std::string(sampleNetworkName) +
                      std::string(8 - std::string_view(sampleNetworkName).size(), ' ') + " net");
    filebib.close();
  }
  {
    DataWriter instel((home / "instel").string());
    instel.writeText(asDirectoryText(home));
    instel.writeText(asDirectoryText(import));
    instel.close();
  }
  writeNetworkList((home / "variant").string(), NetworkList{});
  writeNumberFile(home / "menu", 0);
  // Still under the lock, which lasts until this function returns.
  linkPrograms(home);
}

// A variable that is set but empty counts as unset. Without a usable HOME the path starts at ".",
// and so depends on the current directory.
fs::path demoHome() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return fs::path(data) / "qelt" / "demo";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "qelt" / "demo";
}

}  // namespace qelt
