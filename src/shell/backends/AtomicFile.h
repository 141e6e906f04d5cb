// Writing a whole file so that readers see either the earlier version or the complete new one.
#pragma once

#include <string>
#include <string_view>

namespace qelt {

// Writes `content` to a temporary file beside `path` and renames it over `path`. Throws
// FatalError(path, problem) when that fails; the temporary file is removed then.
void writeFileAtomically(const std::string& path, std::string_view content);

}  // namespace qelt
