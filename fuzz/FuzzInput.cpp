// Taking fuzz input apart, and the scratch files the readers are given.
#include "FuzzInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qelt::fuzz {

namespace {

// Input is used up from the front: each take moves rest_ past what it returns, so parameter lines
// must be taken before takeFiles. ScratchDir then puts the files on disk, where the readers open
// them by path. A broken promise or a failed write ends in abort(), which libFuzzer reports as a
// crash.
constexpr std::string_view separatorLine = "=====";

// The length of the line end at `at` (0 when there is none).
std::size_t lineEndLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  return text[at] == '\n' ? 1 : 0;
}

// Where the next separator line starts at or after `from`, or npos.
std::size_t findSeparator(std::string_view text, std::size_t from) {
  // The search resumes one character on, so overlapping runs are tried too. In "======" the match
  // at 0 has no line end after it and the one at 1 does not start a line, so six signs separate
  // nothing.
  for (std::size_t at = text.find(separatorLine, from); at != std::string_view::npos;
       at = text.find(separatorLine, at + 1)) {
    const bool atLineStart = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
    const std::size_t end = at + separatorLine.size();
    if (atLineStart && (end == text.size() || lineEndLength(text, end) > 0)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> FuzzInput::takeLine() {
  if (rest_.empty()) return std::nullopt;
  const std::size_t end = std::min(rest_.find_first_of("\r\n"), rest_.size());
  const std::string_view line = rest_.substr(0, end);
  // The returned view points into the fuzzer's own bytes, so it outlives this cut. From "a\r\nb"
  // end is 1 and three characters go, leaving "b".
  rest_.remove_prefix(end + lineEndLength(rest_, end));
  return line;
}

std::optional<long long> FuzzInput::takeWholeNumber(long long minimum, long long maximum) {
  const auto line = takeLine();
  if (!line) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), value);
  // from_chars takes no leading blank or plus sign and reports overflow; having to reach the end
  // also refuses "12 km". The line is used up even when refused.
  if (error != std::errc() || end != line->data() + line->size()) return std::nullopt;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

std::vector<std::string_view> FuzzInput::takeFiles(std::size_t count) {
  std::vector<std::string_view> files;
  while (files.size() < count && !rest_.empty()) {
    // The last file wanted takes everything left, separators included. With count 2, "a\n=====\n"
    // gives only "a\n", as nothing remains for a second.
    const std::size_t at =
        files.size() + 1 < count ? findSeparator(rest_, 0) : std::string_view::npos;
    if (at == std::string_view::npos) {
      files.push_back(rest_);
      rest_ = {};
    } else {
      files.push_back(rest_.substr(0, at));
      const std::size_t end = at + separatorLine.size();
      rest_.remove_prefix(end + lineEndLength(rest_, end));
    }
  }
  return files;
}

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qelt-fuzz-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("qelt fuzz: cannot create a scratch directory");
    std::abort();
  }
  path_ = pattern + "/";
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::clear() const {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

std::string ScratchDir::write(std::string_view name, std::string_view content) const {
  const std::string path = path_ + std::string(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = fd >= 0;
  // write may take fewer bytes than asked, so the rest is offered again; empty content skips the
  // loop and leaves an empty file.
  for (std::size_t done = 0; written && done < content.size();) {
    const ssize_t got = ::write(fd, content.data() + done, content.size() - done);
    written = got > 0;
    if (written) done += static_cast<std::size_t>(got);
  }
  if (fd >= 0) ::close(fd);
  if (!written) {
    std::perror(("qelt fuzz: cannot write " + path).c_str());
    std::abort();
  }
  return path;
}

void ScratchDir::writeFiles(const std::vector<std::string_view>& names,
                            const std::vector<std::string_view>& files) const {
  // Names beyond the files given are not created, so a reader meets a missing file.
  for (std::size_t i = 0; i < files.size() && i < names.size(); ++i) write(names[i], files[i]);
}

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

void checkFailureReport(const FatalError& error) {
  const std::string_view message = error.what();
  check(!error.path().empty(), "a failure report names no file");
  check(!error.problem().empty(), "a failure report says nothing");
  check(message.find_first_of("\r\n") == std::string_view::npos,
        "a failure report runs over more than one line");
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "qelt fuzz: %s\n", what);
  std::abort();
}

void reportAndStop(const FatalError& error, const char* what) {
  std::fprintf(stderr, "qelt fuzz: %s\n", error.what());
  check(false, what);
  // check has already aborted here, but it is not declared noreturn as this function is.
  std::abort();
}

}  // namespace qelt::fuzz
