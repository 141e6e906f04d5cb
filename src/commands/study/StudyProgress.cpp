/*
 * Reports how far a run of scenarios has come, with the time spent and an estimate of the time
 * left. The public calls each take the mutex, so threads can share one object; show does not lock
 * and relies on its caller holding it.
 */
#include "commands/study/StudyProgress.h"

namespace qelt::study {

namespace {

// Rounds to whole seconds before choosing the form, so 59.6 gives "1 min 0 s" and never "60 s".
std::string duration(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

StudyProgress::StudyProgress(std::FILE* out, int total, bool inPlace)
    : out_(out), total_(total), inPlace_(inPlace) {}

void StudyProgress::started(const std::string& what) {
  std::lock_guard guard(mutex_);
  show(what);
}

void StudyProgress::finished(const std::string& what) {
  std::lock_guard guard(mutex_);
  ++done_;
  show(what);
}

void StudyProgress::note(const std::string& text) {
  std::lock_guard guard(mutex_);
  // An in-place line has no newline yet, so the note would otherwise continue on it.
  if (lineOpen_) std::fputs("\n", out_);
  lineOpen_ = false;
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
}

void StudyProgress::end() {
  std::lock_guard guard(mutex_);
  if (lineOpen_) std::fputs("\n", out_);
  lineOpen_ = false;
  std::fflush(out_);
}

void StudyProgress::show(const std::string& what) {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string line = "scenarios " + std::to_string(done_) + " of " + std::to_string(total_) + ", " +
                     duration(elapsed);
  // The average time per finished scenario is applied to the rest: 3 of 12 done after 90 s gives
  // 30 s times 9, "4 min 30 s". The first test also prevents a division by zero.
  if (done_ > 0 && done_ < total_)
    line += ", about " + duration(elapsed / done_ * (total_ - done_)) + " left";
  line += ": " + what;
  if (inPlace_) {
    if (line.size() > 79) line.resize(79);
    // Padding to 79 columns wipes the remains of a longer previous line, and the cut above keeps
    // the text from wrapping on an 80-column terminal, where the carriage return would no longer
    // reach its start.
    std::fprintf(out_, "\r%-79s", line.c_str());
    lineOpen_ = true;
  } else {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

}  // namespace qelt::study
