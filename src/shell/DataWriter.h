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
// file; one of a program that was killed stays until the next writer takes the home's exclusive
// lock (HomeLock), since only then is it sure that no live writer owns it.
class DataWriter {
 public:
  // Creates the temporary file. Throws FatalError when it cannot be created.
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
// it). Only for a program that holds the home's exclusive lock and writes `path` through one
// writer at a time: any found then were left by a program that was killed.
void removeStaleTemporaries(const std::string& path);

// Whether a directory entry is named as a writer's temporary file: ".", a name, ".tmp" and six
// letters or digits.
bool isWriterTemporaryName(std::string_view entry);

}  // namespace qelt
