// What a network name and a directory text may hold: a name becomes a directory below home, a
// directory text stands as one field of "instel".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelt {

// Whether a network name may become a directory name: after its trailing padding blanks are
// dropped, one to eight letters, digits, "_" or "-". "..", "a/b" and the empty name are not.
bool isPlainName(std::string_view name);

// Nothing when `directory` can stand as a directory text of "instel" and read back unchanged;
// else what is wrong with it ("is empty", "holds a comma", ...). A data file cannot hold a line
// end, a comma or a double quote inside a field, nor a NUL byte or another control character.
std::optional<std::string> directoryTextProblem(std::string_view directory);

}  // namespace qelt
