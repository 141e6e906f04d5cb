// Starting another program of the suite in place of the running one.
#pragma once

#include <string>
#include <string_view>

namespace qelt {

// Thrown by startProgram; the launcher unwinds the running program (its files close) and runs
// the named one from its beginning, on the same console and in the same current directory.
struct ProgramStartRequest {
  std::string name;  // lower case
};

// Where a program of that name is looked for: home + the name in lower case, or the bare name
// in the current directory when home is empty.
std::string programPath(std::string_view home, std::string_view name);

// Ends the running program and starts the named one. A program file that is missing, or not
// executable, is a FatalError naming the path.
[[noreturn]] void startProgram(std::string_view home, std::string_view name);

std::string toLowerCase(std::string_view text);

}  // namespace qelt
