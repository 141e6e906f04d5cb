// The directories of a run and the list of known networks: "instel" and "variant".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelt {

class FatalError;

// One network of "variant": its name (padded with blanks to eight characters by netsel), its
// theoretical section length in km, and the user's explanation.
struct NetworkEntry {
  std::string name;
  float sectionLengthKm = 0;
  std::string explanation;
};

// What "variant" holds: the current index as read (programs use its nearest integer) and the
// entries numbered from 1 (entries[0] is entry 1).
struct NetworkList {
  float currentIndex = 0;
  std::vector<NetworkEntry> entries;
  int count() const { return static_cast<int>(entries.size()); }
};

// The directories of the running program. home and import end with the separator; workDir is
// home, the current network's name without its padding blanks, and the separator.
struct WorkDirs {
  std::string home;
  std::string import;
  std::string netName;
  std::string workDir;
};

// How a program resolves its directories: most as below; msgsim puts one separator more between
// home and the name (the same directory); msgsort reads the counts and section lengths as
// 16-bit integers.
enum class WorkDirsForm { standard, doubledSeparator, integerReads };

inline constexpr char directorySeparator = '/';

// The most networks "variant" may list: msgsort reads the count as a 16-bit integer.
inline constexpr long maxNetworkCount = 32767;

// Reads the two directory texts of "instel" at `path` (in the start directory by default). A
// text that a data file cannot hold (directoryTextProblem) is a FatalError naming the line.
void readSettings(WorkDirs& dirs, const std::string& path = "instel");

// Reads "variant" at `path`. With integerReads the count, index and section lengths are read as
// 16-bit integers. The count must be matched by the records that follow and lie within
// 0..maxNetworkCount; every name must be plain (isPlainName), else a FatalError names the line.
NetworkList readNetworkList(const std::string& path, WorkDirsForm form = WorkDirsForm::standard);

// Writes "variant": the count, the index, then three lines per entry.
void writeNetworkList(const std::string& path, const NetworkList& list);

// The entry number an index selects: its nearest integer, halves to the even neighbour.
int selectedEntryNumber(float index);

// The name of the current entry; the empty name for index 0. An index that selects no entry is a
// FatalError naming `path`.
std::string currentNetworkName(const NetworkList& list, const std::string& path);

// The directory of a network below home; blanks at the end of the name are not significant.
std::string networkDirectory(const std::string& home, const std::string& name,
                             WorkDirsForm form = WorkDirsForm::standard);

// What the user should run first when `program` failed on a missing file because no network is
// selected yet (its files are then looked for in the home directory): the text to append to the
// report, or the empty text.
std::string whatToRunFirst(std::string_view program, const FatalError& error);

// Resolves "instel" (start directory) and home + "variant" into the program's directories.
WorkDirs readWorkDirs(WorkDirsForm form = WorkDirsForm::standard);

}  // namespace qelt
