// Shots of the screen for `--shots DIR`: DIR/NNNN.png and DIR/NNNN.txt per recorded screen.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/Console.h"
#include "shell/Raster.h"

namespace qelt {

// The text form of a shot: "<program> <mode>" ("menu" or "map"), the rows of the text grid (one
// UTF-8 character per cell, a blank where nothing is printed), an empty line, then the same rows
// as foreground colours (one lowercase hex digit per cell, "." where nothing is printed). Every
// line ends with LF. Control characters in the grid show as "?" so that each row stays one line.
std::string shotText(const Raster& screen, std::string_view programName);

// Writes numbered shots, from 0001 (four digits, more when ever needed), into one directory.
class ShotWriter : public ScreenRecorder {
 public:
  // Creates the directory when it is missing; throws FatalError when that fails or when the
  // path is something other than a directory.
  explicit ShotWriter(std::filesystem::path directory);

  void record(const Raster& screen, std::string_view programName) override;

  int shotCount() const { return count_; }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  int count_ = 0;
};

}  // namespace qelt
