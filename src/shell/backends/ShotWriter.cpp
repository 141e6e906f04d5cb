// Writing shots: the PNG of the screen and its text and colour grid.
#include "shell/backends/ShotWriter.h"

#include <cstdio>
#include <system_error>

#include "shell/FatalError.h"
#include "shell/Utf8.h"
#include "shell/backends/AtomicFile.h"
#include "shell/backends/PngImage.h"

namespace qelt {

namespace {

bool isControl(char32_t c) {
  // The control ranges of Unicode: 0x00 to 0x1F and 0x7F to 0x9F.
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

std::string shotText(const Raster& screen, std::string_view programName) {
  const ModeLayout& layout = screen.layout();
  std::string out;
  out.reserve(static_cast<std::size_t>(layout.rows) * (layout.columns + 1) * 3 + 64);
  out += programName;
  out += screen.mode() == DisplayMode::menu ? " menu\n" : " map\n";
  for (int row = 1; row <= layout.rows; ++row) {
    for (int column = 1; column <= layout.columns; ++column) {
      const char32_t c = screen.cell(row, column).character;
      if (c == 0) {
        out += ' ';
      } else {
        appendUtf8(out, isControl(c) ? U'?' : c);
      }
    }
    out += '\n';
  }
  out += '\n';
  constexpr char hexDigits[] = "0123456789abcdef";
  for (int row = 1; row <= layout.rows; ++row) {
    for (int column = 1; column <= layout.columns; ++column) {
      const TextCell& cell = screen.cell(row, column);
      // A printed blank and an empty cell look the same in the first grid; here the blank shows
      // its colour digit and the empty cell a ".".
      out += cell.character == 0 ? '.' : hexDigits[cell.colour & 15];
    }
    out += '\n';
  }
  return out;
}

ShotWriter::ShotWriter(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  // This check alone decides: create_directories reports no error for a directory that already
  // exists. Its error only chooses the message.
  if (!std::filesystem::is_directory(directory_)) {
    throw FatalError(directory_.string(),
                     error ? "cannot create the shot directory (" + error.message() + ")"
                           : std::string("is not a directory"));
  }
}

void ShotWriter::record(const Raster& screen, std::string_view programName) {
  char number[16];
  // Counted up before the writes, so a shot that fails still uses up its number. Files of the same
  // number from an earlier run are replaced.
  std::snprintf(number, sizeof number, "%04d", ++count_);
  const std::string base = (directory_ / number).string();
  // The PNG comes first, so when it fails no text file is written either.
  writePng(screen, base + ".png");
  writeFileAtomically(base + ".txt", shotText(screen, programName));
}

}  // namespace qelt
