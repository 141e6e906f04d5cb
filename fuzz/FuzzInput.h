// What the fuzz targets share: the input taken apart into parameter lines and files, a scratch
// directory for the files, and the one way a reader may refuse its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/FatalError.h"

namespace qelt::fuzz {

// A fuzz input as the targets read it: some targets first take parameter lines (a count, a
// name), then one or more files. Files are separated by a line of five "=" ("=====" and its line
// end); the line end before the separator stays with the file before it. Input with fewer files
// than a target wants leaves the rest missing.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next line without its line end (LF, CR LF or a lone CR); nothing at the end of input.
  std::optional<std::string_view> takeLine();
  // The whole number on the next line when it lies in minimum..maximum; nothing otherwise (the
  // target then skips the input: its callers never pass such a value).
  std::optional<long long> takeWholeNumber(long long minimum, long long maximum);
  // The rest of the input as up to `count` files.
  std::vector<std::string_view> takeFiles(std::size_t count);

 private:
  std::string_view rest_;
};

// A directory below $TMPDIR (or /tmp) for the files of the inputs, removed with all it holds. A
// target keeps one for all its inputs (creating a directory per input would take most of the
// time) and empties it before each.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The directory text, ending with "/".
  const std::string& path() const { return path_; }
  // Removes everything the directory holds.
  void clear() const;
  // Writes `content` as the file `name` (a plain name or a relative path whose directories
  // exist) and returns its path.
  std::string write(std::string_view name, std::string_view content) const;
  // Writes files[i] as names[i] for every file present.
  void writeFiles(const std::vector<std::string_view>& names,
                  const std::vector<std::string_view>& files) const;

 private:
  std::string path_;
};

// Whether a file or directory `path` exists.
bool exists(const std::string& path);

// A failure report as the launcher prints it: one line, naming the file or program. Anything
// else is a fault of the reader; it stops the fuzzer with the report.
void checkFailureReport(const FatalError& error);

// Stops the fuzzer with `what` when `holds` is false (a reader broke its own promise).
void check(bool holds, const char* what);
[[noreturn]] void reportAndStop(const FatalError& error, const char* what);

// Runs `read`; a FatalError is the expected end of bad input and is checked, anything else
// (another exception, a crash, a sanitizer report) reaches libFuzzer. True when `read` returned.
template <typename Read>
bool readsOrFails(Read&& read) {
  try {
    read();
    return true;
  } catch (const FatalError& error) {
    checkFailureReport(error);
    return false;
  }
}

// Runs `read`, which must not fail: its input was accepted before. A FatalError stops the
// fuzzer with its report and `what`.
template <typename Read>
void mustRead(Read&& read, const char* what) {
  try {
    read();
  } catch (const FatalError& error) {
    reportAndStop(error, what);
  }
}

}  // namespace qelt::fuzz
