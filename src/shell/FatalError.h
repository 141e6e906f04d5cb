// The one way a program of the suite fails: it stops, and the launcher reports
// "PROGRAM: PATH: what went wrong" and ends the run with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace qelt {

class FatalError : public std::runtime_error {
 public:
  // `path` names the file or program concerned (may be empty); `problem` says what went wrong,
  // with the line and field where known.
  FatalError(std::string path, std::string problem)
      : std::runtime_error(path.empty() ? problem : path + ": " + problem),
        path_(std::move(path)),
        problem_(std::move(problem)) {}

  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
};

}  // namespace qelt
