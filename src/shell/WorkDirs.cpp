/*
 * Turns the texts of "instel" and "variant" into the paths a program works with. readWorkDirs runs
 * the chain: readSettings yields home, home plus "variant" is read into a NetworkList, its index
 * picks a name, and home and that name make the working directory. Each step needs the result of
 * the one before, so their order is fixed. The functions share no state but what they pass on, and
 * input they reject surfaces as a FatalError. whatToRunFirst walks part of the same chain again
 * after a failure, to recognize a missing selection.
 */
#include "shell/WorkDirs.h"

#include <cmath>
#include <filesystem>

#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/NetworkName.h"
#include "shell/NumberForm.h"

namespace qelt {

namespace fs = std::filesystem;

namespace {

// A directory text of "instel", checked as it is read: one that a data file cannot hold is not
// the directory the user meant.
std::string readDirectoryText(DataReader& instel, const char* what) {
  std::string directory = instel.readText();
  if (auto problem = directoryTextProblem(directory))
    throw FatalError(instel.path(), "line " + std::to_string(instel.fieldLine()) + ": the " + what +
                                        " directory \"" + directory + "\" " + *problem);
  return directory;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// The count of networks: a count beyond what a list can hold is too large, not negative.
long readNetworkCount(DataReader& variant, bool integers) {
  const double value = integers ? variant.readInteger() : variant.readNumber();
  // Rounded before the range check, so 2.6 counts as 3 networks and -0.4 as none. The upper limit
  // is tested before the cast, which would be undefined for a value beyond long.
  const double nearest = std::nearbyint(value);
  if (nearest < 0) throw FatalError(variant.path(), "line 1: the count of networks is negative");
  if (nearest > maxNetworkCount)
    throw FatalError(variant.path(), "line 1: the count of networks " +
                                         trimmed(formatNumber(value)) + " is too large (at most " +
                                         std::to_string(maxNetworkCount) + ")");
  return static_cast<long>(nearest);
}

}  // namespace

void readSettings(WorkDirs& dirs, const std::string& path) {
  DataReader instel(path);
  dirs.home = readDirectoryText(instel, "home");
  dirs.import = readDirectoryText(instel, "import");
}

NetworkList readNetworkList(const std::string& path, WorkDirsForm form) {
  DataReader variant(path);
  const bool integers = form == WorkDirsForm::integerReads;
  NetworkList list;
  const long count = readNetworkCount(variant, integers);
  // Kept as read and not checked against the count here; currentNetworkName does that, so a list
  // with an index outside it can still be loaded.
  list.currentIndex = integers ? variant.readInteger() : variant.readNumber();
  for (long i = 0; i < count; ++i) {
    NetworkEntry entry;
    entry.name = variant.readText();
    // The name becomes a directory below home: "../outside" would lead out of it.
    if (!isPlainName(entry.name))
      throw FatalError(path, "line " + std::to_string(variant.fieldLine()) + ": \"" + entry.name +
                                 "\" is not a plain network name (one to eight letters, digits, "
                                 "\"_\" or \"-\")");
    entry.sectionLengthKm = integers ? variant.readInteger() : variant.readNumber();
    entry.explanation = variant.readText();
    list.entries.push_back(std::move(entry));
  }
  return list;
}

void writeNetworkList(const std::string& path, const NetworkList& list) {
  DataWriter variant(path);
  // Taken from the entries themselves, so it agrees with the records that readNetworkList will
  // expect.
  variant.writeNumber(list.count());
  variant.writeNumber(list.currentIndex);
  for (const NetworkEntry& entry : list.entries) {
    variant.writeText(entry.name);
    variant.writeNumber(entry.sectionLengthKm);
    variant.writeText(entry.explanation);
  }
  variant.close();
}

int selectedEntryNumber(float index) {
  const double nearest = std::nearbyint(static_cast<double>(index));
  // Casting a double outside the range of int is undefined, so far-off values become -1, which no
  // entry has.
  if (nearest < -1e9 || nearest > 1e9) return -1;
  return static_cast<int>(nearest);
}

std::string currentNetworkName(const NetworkList& list, const std::string& path) {
  const int number = selectedEntryNumber(list.currentIndex);
  // Index 0 means that no network is chosen and is no error. Entries count from 1, so index 3
  // reads entries[2].
  if (number == 0) return {};
  if (number < 0 || number > list.count())
    throw FatalError(path, "the current network " + std::to_string(number) +
                               " is not in the list of " + std::to_string(list.count()) +
                               " networks; run netsel (option 1 of the main menu) to choose one");
  return list.entries[number - 1].name;
}

std::string networkDirectory(const std::string& home, const std::string& name, WorkDirsForm form) {
  std::string bare = name;
  while (!bare.empty() && bare.back() == ' ') bare.pop_back();
  // With home "/q/" and the name "AB" plus padding the result is "/q/AB/", or "/q//AB/" with the
  // doubled separator. An empty name gives "/q//", which still names home.
  std::string directory = home;
  if (form == WorkDirsForm::doubledSeparator) directory += directorySeparator;
  return directory + bare + directorySeparator;
}

std::string whatToRunFirst(std::string_view program, const FatalError& error) {
  // The problem is compared word for word, so the hint depends on this exact wording of the error.
  if (error.problem() != "file not found" || program == "mainmenu" || program == "setdirs" ||
      program == "netsel")
    return {};
  try {
    WorkDirs dirs;
    readSettings(dirs);
    const NetworkList list = readNetworkList(dirs.home + "variant");
    if (selectedEntryNumber(list.currentIndex) != 0) return {};
    // Without a current network the network files are looked for in the home directory.
    const fs::path home = fs::path(dirs.home + ".").lexically_normal();
    // Both sides are normalized with a final "." so that different spellings of one directory
    // compare equal: "/q//x" has the parent "/q", and "/q/." becomes "/q/", as home does.
    const fs::path folder = fs::path(error.path()).lexically_normal().parent_path();
    if ((folder / ".").lexically_normal() != home) return {};
  } catch (const FatalError&) {
    // A failure while looking for the hint must not replace the error being reported.
    return {};
  }
  return "; no network is selected yet: run netsel (option 1 of the main menu) first";
}

WorkDirs readWorkDirs(WorkDirsForm form) {
  WorkDirs dirs;
  readSettings(dirs);
  const std::string variantPath = dirs.home + "variant";
  const NetworkList list = readNetworkList(variantPath, form);
  dirs.netName = currentNetworkName(list, variantPath);
  dirs.workDir = networkDirectory(dirs.home, dirs.netName, form);
  return dirs;
}

}  // namespace qelt
