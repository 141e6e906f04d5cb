// Paths of the suite's data files: names in lower case on disk.
#pragma once

#include <string>
#include <string_view>

namespace qelt {

// The directory text as it stands, then `name` in lower case: every file name the suite forms is
// lower case on disk, so "ODmatrix" and "odmatrix" are one file.
std::string dataFilePath(std::string_view directory, std::string_view name);

}  // namespace qelt
