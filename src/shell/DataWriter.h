// The one writer of the suite's data files: numbers in the suite's number form, texts as they
// are, CR LF line ends.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/Separator.h"

namespace qelt {

// Writes to a temporary file beside the target (".NAME.tmpXXXXXX") and renames it over the
// target at close(), so a file is complete only after close and a failure leaves the earlier
// version intact. A writer destroyed without close() (the program stopped) removes its temporary
// file; one of a program that was killed stays until the target is written again.
class DataWriter {
 public:
  // Removes the temporary files that writers of the same target left when their program was
  // killed (removeStaleTemporaries), then creates its own. Throws FatalError when the temporary
  // file cannot be created.
  explicit DataWriter(std::string path);
  ~DataWriter();
  DataWriter(const DataWriter&) = delete;
  DataWriter& operator=(const DataWriter&) = delete;

  void writeNumber(double value, Separator after = Separator::lineEnd);
  void writeText(std::string_view text, Separator after = Separator::lineEnd);
  // Throws FatalError when anything written could not be stored.
  void close();

  const std::string& path() const { return path_; }

 private:
  void put(std::string_view characters);
  void separate(Separator after);
  void flush();    // hands the buffer to the temporary file
  void discard();  // closes and removes the temporary file

  std::string path_;
  std::string temporaryPath_;
  int fd_ = -1;         // the temporary file while open
  std::string buffer_;  // written characters not yet handed to the file
  int column_ = 0;      // characters on the current line so far
  int itemStart_ = 0;   // column at which the item written last began
};

// Removes the temporary files of writers of `path` (".NAME.tmp" and six letters or digits, beside
// it). Only one program of the suite runs at a time, and it writes a file through one writer at a
// time, so any found before a writer starts were left by a program that was killed.
void removeStaleTemporaries(const std::string& path);

}  // namespace qelt
