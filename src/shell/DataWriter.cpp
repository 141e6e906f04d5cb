// Writing the suite's data files through a temporary file renamed over the target at close: a
// program stopped half-way leaves the earlier version of the file, not the lines written so far.
#include "shell/DataWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/FatalError.h"
#include "shell/NumberForm.h"

namespace qelt {

namespace {

// Output is collected in memory and handed to the file in chunks of this size.
constexpr std::size_t chunkSize = std::size_t{1} << 16;

// The mode a plain new file gets: read and write for everyone, less the process's umask. The
// umask is read once; reading it means setting it, which must not race with other threads.
mode_t newFileMode() {
  static const mode_t mode = [] {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

[[noreturn]] void failWrite(const std::string& path, int error) {
  throw FatalError(path, std::string("cannot write: ") + std::strerror(error));
}

// Writes all of `data` to `fd`, or returns the errno of the failure.
int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// The directory part of a path (ending with "/", or empty) and the name after it.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The six characters mkostemp puts in place of "XXXXXX".
constexpr std::size_t uniqueLength = 6;

bool isTemporaryOf(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + uniqueLength || !entry.starts_with(prefix)) return false;
  for (char c : entry.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

void removeStaleTemporaries(const std::string& path) {
  const auto [directory, name] = splitPath(path);
  const std::string prefix = "." + name + ".tmp";
  DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
  if (entries == nullptr) return;  // the writer's own creation reports what is wrong
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries))
    if (isTemporaryOf(entry->d_name, prefix)) stale.push_back(directory + entry->d_name);
  ::closedir(entries);
  for (const std::string& file : stale) ::unlink(file.c_str());
}

bool isWriterTemporaryName(std::string_view entry) {
  constexpr std::string_view suffix = ".tmp";
  if (entry.size() < 2 + suffix.size() + uniqueLength || entry.front() != '.') return false;
  const std::size_t suffixAt = entry.size() - uniqueLength - suffix.size();
  return entry.substr(suffixAt, suffix.size()) == suffix &&
         isTemporaryOf(entry, entry.substr(0, suffixAt + suffix.size()));
}

DataWriter::DataWriter(std::string path) : path_(std::move(path)) {
  const auto [directory, name] = splitPath(path_);
  temporaryPath_ = directory + "." + name + ".tmpXXXXXX";
  std::vector<char> pattern(temporaryPath_.begin(), temporaryPath_.end());
  pattern.push_back('\0');
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) failWrite(path_, errno);
  temporaryPath_.assign(pattern.data());
  if (::fchmod(fd_, newFileMode()) != 0) {
    int error = errno;
    discard();
    failWrite(path_, error);
  }
  buffer_.reserve(chunkSize + 64);
}

DataWriter::~DataWriter() {
  discard();
}

void DataWriter::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporaryPath_.c_str());
}

void DataWriter::writeNumber(double value, Separator after) {
  itemStart_ = column_;
  put(formatNumber(value));
  separate(after);
}

void DataWriter::writeText(std::string_view text, Separator after) {
  itemStart_ = column_;
  put(text);
  separate(after);
}

void DataWriter::put(std::string_view characters) {
  if (fd_ < 0) throw FatalError(path_, "cannot write: the file is already closed");
  buffer_.append(characters);
  std::size_t lineStart = characters.size();
  while (lineStart > 0 && characters[lineStart - 1] != '\r' && characters[lineStart - 1] != '\n')
    --lineStart;
  column_ = lineStart == 0 ? column_ + static_cast<int>(characters.size())
                           : static_cast<int>(characters.size() - lineStart);
  if (buffer_.size() >= chunkSize) flush();
}

void DataWriter::separate(Separator after) {
  switch (after) {
    case Separator::lineEnd:
      put("\r\n");
      break;
    case Separator::zone: {
      const int nextZone = nextZoneStart(itemStart_, column_);
      put(std::string(static_cast<std::size_t>(nextZone - column_), ' '));
      break;
    }
    case Separator::tight:
      break;
  }
}

void DataWriter::flush() {
  if (int error = writeAll(fd_, buffer_.data(), buffer_.size())) {
    discard();
    failWrite(path_, error);
  }
  buffer_.clear();
}

void DataWriter::close() {
  if (fd_ < 0) throw FatalError(path_, "cannot write: the file is already closed");
  flush();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    int error = errno;
    ::unlink(temporaryPath_.c_str());
    failWrite(path_, error);
  }
}

}  // namespace qelt
