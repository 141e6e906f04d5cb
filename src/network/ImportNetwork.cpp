// Import of a network from its ".net" and ".hbt" files.
#include "network/ImportNetwork.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "network/GeoReference.h"
#include "network/NetworkChecks.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/NumberForm.h"

namespace qelt {

namespace {

std::string_view withoutPadding(std::string_view name) {
  std::size_t end = name.find_last_not_of(' ');
  return name.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string systemProblem(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// The next number of `net` as the files written from it read it back: they hold seven
// significant digits, so 3.4999998 comes back as 3.5, node 4. Counts and link ends are checked
// on that value, so that what the import accepts is what the suite then reads.
float readAsWritten(DataReader& net) {
  return std::strtof(formatNumber(net.readNumber()).c_str(), nullptr);
}

// The ".net" file: nodes to "knopen", the skipped second section, links to "schakels", and the
// last five of eight control numbers to "stuur.var". Returns N and L.
std::pair<int, int> translateNetFile(DataReader& net, const std::string& dir) {
  const std::string& path = net.path();

  DataWriter knopen(dataFilePath(dir, "knopen"));
  const float nodeCountValue = readAsWritten(net);
  const int nodeCount = checkedCount(nodeCountValue, "node", path);
  knopen.writeNumber(nodeCountValue);
  for (int i = 1; i <= nodeCount; ++i) {
    knopen.writeNumber(net.readNumber(), Separator::zone);
    knopen.writeNumber(net.readNumber());
  }

  const int pairCount = readCount(net, "second-section pair");
  for (int i = 1; i <= pairCount; ++i) {
    net.readNumber();
    net.readNumber();
  }

  DataWriter schakels(dataFilePath(dir, "schakels"));
  const float linkCountValue = readAsWritten(net);
  const int linkCount = checkedCount(linkCountValue, "link", path);
  schakels.writeNumber(linkCountValue);
  for (int l = 1; l <= linkCount; ++l) {
    float record[9] = {};
    for (int value = 1; value <= 8; ++value) {
      const float number = value <= 2 ? readAsWritten(net) : net.readNumber();
      if (value <= 2) checkedNodeNumber(number, l, nodeCount, path);
      record[value] = number;
      schakels.writeNumber(number, value < 8 ? Separator::zone : Separator::lineEnd);
    }
    checkLinkCosts(record[4], record[5], record[6], l, path);
  }

  DataWriter stuur(dataFilePath(dir, "stuur.var"));
  for (int i = 1; i <= 3; ++i) net.readNumber();
  for (int value = 1; value <= 5; ++value) {
    stuur.writeNumber(net.readNumber(), value < 5 ? Separator::zone : Separator::lineEnd);
  }

  knopen.close();
  schakels.close();
  stuur.close();
  return {nodeCount, linkCount};
}

// The ".hbt" file to "ODmatrix": the leading number on line 1, every further number on line 2.
void translateHbtFile(DataReader& hbt, const std::string& dir, int nodeCount) {
  DataWriter od(dataFilePath(dir, "ODmatrix"));
  od.writeNumber(hbt.readNumber());
  std::size_t copied = 0;
  while (!hbt.atEnd()) {
    od.writeNumber(hbt.readNumber(), Separator::tight);
    ++copied;
  }
  od.writeText("");
  const std::size_t needed =
      static_cast<std::size_t>(nodeCount) * static_cast<std::size_t>(nodeCount);
  if (copied < needed) {
    throw FatalError(hbt.path(), "holds " + std::to_string(copied) +
                                     " trip counts after its leading number; the " +
                                     std::to_string(nodeCount) + " nodes need " +
                                     std::to_string(needed));
  }
  od.close();
}

void writeInitialMessageFiles(const std::string& dir) {
  DataWriter numberMes(dataFilePath(dir, "number.mes"));
  numberMes.writeNumber(0, Separator::zone);
  numberMes.writeNumber(0);
  numberMes.close();

  DataWriter transmit(dataFilePath(dir, "transmit"));
  for (int record = 1; record <= 4; ++record) {
    transmit.writeNumber(0, Separator::zone);
    transmit.writeNumber(0, Separator::zone);
    transmit.writeNumber(0);
  }
  transmit.close();
}

// The mode mkdir would give a new directory: everything, less the process's umask. The umask is
// read once; reading it means setting it, which must not race with other threads.
mode_t newDirectoryMode() {
  static const mode_t mode = [] {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0777 & ~mask);
  }();
  return mode;
}

void removeQuietly(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The six characters mkdtemp puts in place of "XXXXXX".
constexpr std::size_t uniqueLength = 6;

// Removes the building directories ("prefix" and six letters or digits) that an import killed
// before its end left in `home`. netsel, the only importer, runs alone, so none is in use.
void removeStaleBuildingDirectories(const std::string& home, const std::string& prefix) {
  std::error_code error;
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(home.empty() ? "." : home, error)) {
    const std::string entryName = entry.path().filename().string();
    if (entryName.size() != prefix.size() + uniqueLength || !entryName.starts_with(prefix))
      continue;
    bool unique = true;
    for (char c : entryName.substr(prefix.size()))
      unique = unique && std::isalnum(static_cast<unsigned char>(c));
    if (unique) stale.push_back(entry.path());
  }
  for (const auto& path : stale) removeQuietly(path.string());
}

}  // namespace

std::string importFilePath(const std::string& fileDir, std::string_view fileName) {
  const std::string lowerCase = dataFilePath(fileDir, fileName);
  std::error_code error;
  if (std::filesystem::exists(lowerCase, error)) return lowerCase;
  const std::string wanted = dataFilePath("", fileName);
  std::string found;
  for (std::filesystem::directory_iterator entry(fileDir.empty() ? "." : fileDir, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string entryName = entry->path().filename().string();
    if (dataFilePath("", entryName) == wanted && (found.empty() || entryName < found))
      found = entryName;
  }
  return found.empty() ? lowerCase : fileDir + found;
}

ImportedNetwork importNetwork(const std::string& home, const std::string& importDir,
                              std::string_view name) {
  const std::string bare(withoutPadding(name));
  const std::string target = home + bare;
  if (!isPlainName(name)) {
    throw FatalError(
        target,
        "\"" + std::string(name) +
            "\" is not a plain network name (one to eight letters, digits, \"_\" or \"-\")");
  }
  // A directory with the marker is an import that was killed before "variant" listed it.
  struct stat status {};
  const bool exists = ::lstat(target.c_str(), &status) == 0;
  const bool replacesUnfinished =
      exists && S_ISDIR(status.st_mode) &&
      ::access((target + "/" + unfinishedImportMarker).c_str(), F_OK) == 0;
  if (exists && !replacesUnfinished) {
    throw FatalError(target, S_ISDIR(status.st_mode) ? "directory already exists"
                                                     : "a file of that name already exists");
  }

  // Both import files are read whole here, so a missing one fails before anything is created.
  const std::string fileDir = importDir + "file/";
  DataReader net(importFilePath(fileDir, bare + ".net"));
  DataReader hbt(importFilePath(fileDir, bare + ".hbt"));

  removeStaleBuildingDirectories(home, ".import-" + bare + "-");
  std::string pattern = home + ".import-" + bare + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw FatalError(target, systemProblem("cannot create the directory", errno));
  const std::string building(buffer.data());

  ImportedNetwork result;
  try {
    const std::string dir = building + "/";
    DataWriter marker(dir + unfinishedImportMarker);
    marker.close();
    const auto [nodeCount, linkCount] = translateNetFile(net, dir);
    translateHbtFile(hbt, dir, nodeCount);
    writeInitialMessageFiles(dir);
    if (const auto reference =
            readGeoReference(importFilePath(fileDir, bare + geoReferenceExtension)))
      writeGeoReference(dataFilePath(dir, geoReferenceFileName), *reference);
    result.nodeCount = nodeCount;
    result.linkCount = linkCount;
    if (::chmod(building.c_str(), newDirectoryMode()) != 0) {
      throw FatalError(target, systemProblem("cannot create the directory", errno));
    }
    if (replacesUnfinished) {
      std::error_code error;
      std::filesystem::remove_all(target, error);
      if (error)
        throw FatalError(target, "cannot remove the unfinished import: " + error.message());
    }
    if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      const int error = errno;
      throw FatalError(target, error == EEXIST || error == ENOTEMPTY
                                   ? std::string("directory already exists")
                                   : systemProblem("cannot create the directory", error));
    }
  } catch (...) {
    removeQuietly(building);
    throw;
  }
  result.workDir = target + "/";
  return result;
}

void finishImport(const std::string& workDir) {
  ::unlink((workDir + unfinishedImportMarker).c_str());
}

}  // namespace qelt
