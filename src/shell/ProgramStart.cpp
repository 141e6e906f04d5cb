/*
 * Turns a program name into a path, checks that an executable regular file stands there, and
 * throws a request that carries the lower-case name, not the path.
 */
#include "shell/ProgramStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include "shell/FatalError.h"

namespace qelt {

std::string toLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string programPath(std::string_view home, std::string_view name) {
  // No separator is added, so a home that is not empty must end in its own "/".
  return std::string(home) + toLowerCase(name);
}

void startProgram(std::string_view home, std::string_view name) {
  const std::string path = programPath(home, name);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    throw FatalError(path, "no such program");
  if (::access(path.c_str(), X_OK) != 0) throw FatalError(path, "program file is not executable");
  throw ProgramStartRequest{toLowerCase(name)};
}

}  // namespace qelt
