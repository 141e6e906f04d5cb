/*
 * Keeps the program's screen in one Raster, `screen_`, which text and graphics calls change and
 * then hand to the backend through refresh. Since refresh checks for a stop signal first, any
 * drawing call can end the program by an exception. The prompted entries share readEntry, which
 * returns only text that the parser for that kind of entry has accepted; the ask methods rely on
 * this when they parse the text again and use the result unchecked. A recorder, if given, gets the
 * screen at each wait for input.
 */
#include "shell/Console.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "shell/NumberForm.h"
#include "shell/StopSignals.h"
#include "shell/Utf8.h"

namespace qelt {

namespace {

constexpr std::string_view refusalMessage = "?Redo from start";
// Counted in UTF-8 bytes and tested before a character is added, so the last character may take an
// entry slightly past it.
constexpr std::size_t longestEntry = 255;

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A typed number: optional sign, digits with an optional point, an optional "E" or "D" exponent.
std::optional<double> parseTypedNumber(std::string_view typed) {
  std::string_view text = trimBlanks(typed);
  // A blank entry counts as the number 0, which callers use as "no reply".
  if (text.empty()) return 0.0;
  std::string normal(text);
  std::size_t at = 0;
  if (normal[at] == '+' || normal[at] == '-') ++at;
  std::size_t digits = 0;
  while (at < normal.size() && std::isdigit(static_cast<unsigned char>(normal[at]))) ++at, ++digits;
  if (at < normal.size() && normal[at] == '.') {
    ++at;
    while (at < normal.size() && std::isdigit(static_cast<unsigned char>(normal[at])))
      ++at, ++digits;
  }
  // "5." and ".5" pass, while a lone sign or point is refused.
  if (digits == 0) return std::nullopt;
  if (at < normal.size() &&
      (normal[at] == 'E' || normal[at] == 'e' || normal[at] == 'D' || normal[at] == 'd')) {
    // std::from_chars knows only "e" as the exponent letter, so "1D3" is rewritten to "1e3" and
    // gives 1000.
    normal[at++] = 'e';
    if (at < normal.size() && (normal[at] == '+' || normal[at] == '-')) ++at;
    std::size_t exponentDigits = 0;
    while (at < normal.size() && std::isdigit(static_cast<unsigned char>(normal[at])))
      ++at, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (at != normal.size()) return std::nullopt;
  // std::from_chars takes a leading minus but no plus, so a plus is stepped over.
  const char* begin = normal.data() + (normal[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [end, error] = std::from_chars(begin, normal.data() + normal.size(), value);
  if (error != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
  // Numbers are kept in single precision. The limit is checked before the cast, as a double beyond
  // the float range must not be converted.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<double>(static_cast<float>(value));
}

std::optional<std::int32_t> parseTypedLong(std::string_view typed) {
  const std::optional<double> value = parseTypedNumber(typed);
  if (!value) return std::nullopt;
  const double rounded = std::nearbyint(*value);  // halves to even
  // 2.5 gives 2 and 3.5 gives 4. The range is tested while the value is still a double, because
  // casting one that does not fit is undefined.
  if (rounded < std::numeric_limits<std::int32_t>::min() ||
      rounded > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

// A typed text: blanks around it removed; a quoted entry without its quotes; a comma outside
// quotes would make two items, which an entry of one text refuses.
std::optional<std::string> parseTypedText(std::string_view typed) {
  std::string_view text = trimBlanks(typed);
  if (!text.empty() && text.front() == '"') {
    const auto closing = text.find('"', 1);
    // A quote left open takes the rest of the entry, commas included.
    if (closing == std::string_view::npos) return std::string(text.substr(1));
    // Only blanks may follow the closing quote; `"a" b` is refused.
    if (!trimBlanks(text.substr(closing + 1)).empty()) return std::nullopt;
    return std::string(text.substr(1, closing - 1));
  }
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(text);
}

// UTF-8 continuation bytes have the form 10xxxxxx. They are removed up to and including the byte
// that leads them: for "é" (C3 A9) both bytes go, for "e" just one.
void dropLastUtf8Character(std::string& text) {
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((last & 0xC0) != 0x80) break;
  }
}

}  // namespace

Console::Console(ConsoleBackend& backend, ScreenRecorder* recorder)
    : backend_(backend), recorder_(recorder) {}

void Console::setMode(DisplayMode mode) {
  screen_.setMode(mode);
  refresh();
}

void Console::setColour(std::uint8_t foreground) {
  // Only the low four bits count, so 17 selects colour 1.
  screen_.setForeground(foreground & 15);
}

void Console::setColour(std::uint8_t foreground, std::uint8_t background) {
  screen_.setForeground(foreground & 15);
  screen_.setBackground(background & 15);
  refresh();
}

void Console::clearScreen() {
  screen_.clearScreen();
  refresh();
}

void Console::moveCursor(int row, int column) {
  screen_.moveCursor(row, column);
}

void Console::printText(std::string_view text, Separator after) {
  // Must be noted before printing moves the cursor, since separate needs the start of the item to
  // find the next zone.
  itemStartColumn_ = screen_.cursorColumn();
  screen_.printText(text);
  separate(after);
  refresh();
}

void Console::printAt(int row, int column, std::string_view text, Separator after) {
  moveCursor(row, column);
  printText(text, after);
}

void Console::printNumber(double value, Separator after) {
  printText(formatNumber(value), after);
}

void Console::printFormatted(std::string_view pattern, std::initializer_list<double> values,
                             Separator after) {
  printText(formatPattern(pattern, std::span<const double>(values.begin(), values.size())), after);
}

void Console::separate(Separator after) {
  switch (after) {
    case Separator::lineEnd:
      screen_.newLine();
      break;
    case Separator::zone: {
      const int column = screen_.cursorColumn();
      // nextZoneStart counts columns from 0 and the screen from 1, hence the shifts. A zone that
      // would start beyond the last column becomes a new line.
      const int next = nextZoneStart(itemStartColumn_ - 1, column - 1) + 1;
      if (next > screen_.layout().columns) {
        screen_.newLine();
      } else {
        screen_.printText(std::string(next - column, ' '));
      }
      break;
    }
    case Separator::tight:
      break;
  }
}

double Console::askNumber(std::string_view prompt, bool questionMark) {
  return *parseTypedNumber(readEntry(prompt, questionMark, EntryKind::number));
}

std::int32_t Console::askLong(std::string_view prompt, bool questionMark) {
  return *parseTypedLong(readEntry(prompt, questionMark, EntryKind::longNumber));
}

std::string Console::askText(std::string_view prompt, bool questionMark) {
  return *parseTypedText(readEntry(prompt, questionMark, EntryKind::text));
}

void Console::waitForEnter(std::string_view prompt, bool questionMark) {
  readEntry(prompt, questionMark, EntryKind::ignored);
}

// Prints the prompt, then takes keys up to Enter, echoing them; an entry that the kind refuses
// shows a short message in its place and is typed again.
std::string Console::readEntry(std::string_view prompt, bool questionMark, EntryKind kind) {
  // Taken before the prompt is printed, while the cursor still marks where the entry was asked
  // for.
  std::string waitingFor = "an entry at row " + std::to_string(screen_.cursorRow()) + ", column " +
                           std::to_string(screen_.cursorColumn());
  screen_.printText(prompt);
  if (questionMark) screen_.printText("? ");
  // A full copy of the screen with the prompt and no typed text. Backspace and refusals go back to
  // it, which also undoes any wrapping or scrolling the typed text caused.
  const Raster atPrompt = screen_;
  if (!trimBlanks(prompt).empty())
    waitingFor += " after \"" + std::string(trimBlanks(prompt)) + "\"";

  bool showingRefusal = false;
  for (;;) {
    // Starts empty after a refusal too, so Enter pressed straight after the message is an empty
    // entry and is accepted.
    std::string typed;
    recordWait();
    for (;;) {
      throwIfStopped();
      const Key key = backend_.waitForKey(screen_, waitingFor);
      if (showingRefusal) {
        // The message stays until the next key, which starts the entry again.
        screen_ = atPrompt;
        showingRefusal = false;
      }
      if (key.kind == Key::Kind::enter) break;
      if (key.kind == Key::Kind::backspace) {
        if (!typed.empty()) {
          dropLastUtf8Character(typed);
          // The entry is not erased in place: the saved screen is put back and the shortened text
          // printed again.
          screen_ = atPrompt;
          screen_.printText(typed);
        }
      } else if (key.kind == Key::Kind::character && key.character >= 32 &&
                 typed.size() < longestEntry) {
        std::string character;
        appendUtf8(character, key.character);
        typed += character;
        screen_.printText(character);
      }
    }
    // These tests must use the same parsers as the ask methods, which dereference the result
    // without a check.
    const bool accepted = kind == EntryKind::ignored ||
                          (kind == EntryKind::number && parseTypedNumber(typed)) ||
                          (kind == EntryKind::longNumber && parseTypedLong(typed)) ||
                          (kind == EntryKind::text && parseTypedText(typed));
    if (accepted) {
      screen_.newLine();
      refresh();
      return typed;
    }
    screen_ = atPrompt;
    screen_.printText(refusalMessage);
    showingRefusal = true;
  }
}

std::string Console::keyPressed() {
  throwIfStopped();
  // Does not record the screen, because a poll is not a wait; waitForKey does.
  const std::optional<Key> key = backend_.pollKey(screen_, "a key");
  return key ? keyQueryText(*key) : std::string();
}

std::string Console::waitForKey() {
  recordWait();
  throwIfStopped();
  return keyQueryText(backend_.waitForKey(screen_, "a key"));
}

void Console::setViewport(PixelRect corners, std::optional<std::uint8_t> fillColour,
                          std::optional<std::uint8_t> borderColour) {
  screen_.setViewport(corners, fillColour, borderColour);
  refresh();
}

void Console::clearViewport() {
  screen_.clearViewport();
}

void Console::setWorldWindow(WorldRect window) {
  screen_.setWorldWindow(window);
}

void Console::point(WorldPoint at, std::optional<std::uint8_t> colour) {
  screen_.point(at, colour);
  refresh();
}

void Console::line(WorldPoint from, WorldPoint to, std::optional<std::uint8_t> colour,
                   bool outlineBox) {
  screen_.line(from, to, colour, outlineBox);
  refresh();
}

void Console::lineTo(WorldPoint to, std::optional<std::uint8_t> colour, bool outlineBox) {
  screen_.lineTo(to, colour, outlineBox);
  refresh();
}

void Console::circle(WorldPoint centre, double radius, std::optional<std::uint8_t> colour) {
  screen_.circle(centre, radius, colour);
  refresh();
}

void Console::fill(WorldPoint seed, std::uint8_t fillColour,
                   std::optional<std::uint8_t> borderColour) {
  screen_.fill(seed, fillColour, borderColour);
  refresh();
}

void Console::shortPause(long units) {
  throwIfStopped();
  backend_.pause(screen_, units);
}

void Console::refresh() {
  // Checked on every refresh, so a long series of drawing calls can be stopped between two shapes.
  throwIfStopped();
  backend_.refresh(screen_);
}

void Console::recordWait() {
  if (recorder_) recorder_->record(screen_, programName_);
}

void Console::recordFinalScreen() {
  recordWait();
}

}  // namespace qelt
