// File helpers of the network tests, over the shared temporary directory.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/TestDirectory.h"

namespace qelt::test {

inline bool exists(const std::string& path) {
  return std::filesystem::exists(path);
}

// Every entry below `dir`, by relative path, with the content of files ("<dir>" for directories).
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string relative = std::filesystem::relative(entry.path(), dir).string();
    entries[relative] = entry.is_directory() ? "<dir>" : readFile(entry.path().string());
  }
  return entries;
}

}  // namespace qelt::test
