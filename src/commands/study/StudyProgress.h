// The progress of a study: on a terminal one line refreshed in place (scenarios done of all, the
// step running, the time so far and an estimate of the rest); otherwise a plain line per event.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace qelt::study {

class StudyProgress {
 public:
  StudyProgress(std::FILE* out, int total, bool inPlace);

  // A step or scenario starts (`what` names it).
  void started(const std::string& what);
  // A scenario is done (run, found complete or failed); `what` says how.
  void finished(const std::string& what);
  // Ends the line in place, and prints `text` on a line of its own.
  void note(const std::string& text);
  void end();

 private:
  void show(const std::string& what);

  std::FILE* out_;
  int total_;
  int done_ = 0;
  bool inPlace_;
  bool lineOpen_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
};

}  // namespace qelt::study
