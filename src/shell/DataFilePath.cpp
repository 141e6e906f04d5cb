// Paths of data files.
#include "shell/DataFilePath.h"

namespace qelt {

std::string dataFilePath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  for (char c : name) path += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return path;
}

}  // namespace qelt
