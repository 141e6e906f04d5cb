// The SDL2 window: presenting the screen, reading keys, F12 shots and the fatal report.
#include "shell/backends/WindowBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "shell/ConsoleFont.h"
#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/Utf8.h"
#include "shell/backends/PngImage.h"

namespace qelt {

namespace {

constexpr int logicalWidth = 640;
constexpr int logicalHeight = 480;
constexpr auto presentInterval = std::chrono::microseconds(1'000'000 / 60);
// refresh() may be called after every drawing call; the event queue is looked at less often.
constexpr auto pumpInterval = std::chrono::milliseconds(2);

bool hasText(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

std::uint32_t argbOf(std::uint8_t colour) {
  const Rgb rgb = standardPalette[colour & 15];
  return 0xFF000000u | (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
}

// The largest whole multiple of 640 x 480 that fits the desktop with room to spare.
int initialScale() {
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  const int scale = std::min(desktop.w * 9 / 10 / logicalWidth, desktop.h * 8 / 10 / logicalHeight);
  return std::max(scale, 1);
}

// Decodes UTF-8, taking a byte that is not UTF-8 as the Latin-1 character of that number.
std::u32string charactersOf(std::string_view text) {
  std::u32string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const auto c = decodeUtf8(text, at)) {
      out += *c;
    } else {
      out += static_cast<unsigned char>(text[at++]);
    }
  }
  return out;
}

// Breaks a text into lines of at most `width` characters, at blanks where there are any.
std::vector<std::u32string> wrapped(const std::u32string& text, std::size_t width) {
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(start + width, text.size());
    if (end < text.size()) {
      const std::size_t blank = text.rfind(U' ', end);
      if (blank != std::u32string::npos && blank > start) end = blank;
    }
    lines.push_back(text.substr(start, end - start));
    start = end;
    while (start < text.size() && text[start] == U' ') ++start;
  }
  return lines;
}

}  // namespace

bool WindowBackend::displayAvailable() {
  if (!hasText("SDL_VIDEODRIVER") && !hasText("DISPLAY") && !hasText("WAYLAND_DISPLAY")) {
    return false;
  }
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

WindowBackend::WindowBackend(std::filesystem::path shotDirectory)
    : shotDirectory_(std::move(shotDirectory)) {
  // Ctrl-C in the terminal should stop the program, not wait for it to look at its window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw NoDisplayError(std::string("SDL: ") + SDL_GetError());
  }
  const int scale = initialScale();
  window_ = SDL_CreateWindow("qelt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             logicalWidth * scale, logicalHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ != nullptr) {
    SDL_RenderSetLogicalSize(renderer_, logicalWidth, logicalHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 logicalWidth, logicalHeight);
  }
  if (texture_ == nullptr) {
    const std::string problem = SDL_GetError();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw NoDisplayError("SDL: " + problem);
  }
  SDL_StartTextInput();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

WindowBackend::~WindowBackend() {
  SDL_StopTextInput();
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Key WindowBackend::waitForKey(const Raster& screen, std::string_view) {
  if (closed_) close();
  pumpEvents(screen);
  present(screen);
  while (keys_.empty()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 250) != 0) handle(event, screen);
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<Key> WindowBackend::pollKey(const Raster& screen, std::string_view) {
  if (closed_) close();
  pumpEvents(screen);
  presentIfDue(screen);
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowBackend::refresh(const Raster& screen) {
  if (closed_) close();
  pumpEventsIfDue(screen);
  presentIfDue(screen);
}

void WindowBackend::pause(const Raster& screen, long units) {
  if (closed_) close();
  const Clock::time_point end = Clock::now() + units * pauseUnit;
  for (;;) {
    pumpEvents(screen);
    presentIfDue(screen);
    const auto left = end - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    if (leftMs >= 2) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(leftMs - 1, 10))) !=
          0) {
        handle(event, screen);
      }
    } else {
      std::this_thread::sleep_for(left);
    }
  }
}

void WindowBackend::showFatalReport(const Raster& screen, std::string_view report) {
  if (closed_) return;
  try {
    // Keys typed before the report was shown must not dismiss it unseen.
    pumpEvents(screen);
    keys_.clear();
    report_ = report.empty() ? std::string(" ") : std::string(report);
    waitForKey(screen, "");
  } catch (const InputEnded&) {
    // Closing the window dismisses the report as a key does.
  }
  report_.clear();
}

void WindowBackend::present(const Raster& screen) {
  const ModeLayout& layout = screen.layout();
  const std::size_t count = static_cast<std::size_t>(layout.width) * layout.height;
  std::uint32_t shown[16];
  for (int i = 0; i < 16; ++i) shown[i] = argbOf(screen.shownColour(static_cast<std::uint8_t>(i)));
  frame_.resize(count);
  const std::uint8_t* pixels = screen.pixels().data();
  for (std::size_t i = 0; i < count; ++i) frame_[i] = shown[pixels[i] & 15];
  if (!report_.empty()) drawReport(screen);

  const SDL_Rect area{0, 0, layout.width, layout.height};
  SDL_UpdateTexture(texture_, &area, frame_.data(), layout.width * 4);
  SDL_RenderClear(renderer_);
  // Menu mode's 350 rows fill the same 4:3 picture as map mode's 480.
  SDL_RenderCopy(renderer_, texture_, &area, nullptr);
  SDL_RenderPresent(renderer_);
  lastPresent_ = Clock::now();
}

void WindowBackend::presentIfDue(const Raster& screen) {
  if (Clock::now() - lastPresent_ >= presentInterval) present(screen);
}

void WindowBackend::pumpEvents(const Raster& screen) {
  lastPump_ = Clock::now();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event, screen);
}

void WindowBackend::pumpEventsIfDue(const Raster& screen) {
  if (Clock::now() - lastPump_ >= pumpInterval) pumpEvents(screen);
}

void WindowBackend::handle(const SDL_Event& event, const Raster& screen) {
  switch (event.type) {
    case SDL_QUIT:
      close();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) close();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        present(screen);
      }
      break;
    case SDL_TEXTINPUT:
      for (char32_t c : charactersOf(event.text.text)) keys_.push_back(Key::of(c));
      break;
    case SDL_KEYDOWN:
      switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
          keys_.push_back(Key::named(Key::Kind::enter));
          break;
        case SDLK_ESCAPE:
          keys_.push_back(Key::named(Key::Kind::escape));
          break;
        case SDLK_BACKSPACE:
          keys_.push_back(Key::named(Key::Kind::backspace));
          break;
        case SDLK_UP:
          keys_.push_back(Key::named(Key::Kind::up));
          break;
        case SDLK_DOWN:
          keys_.push_back(Key::named(Key::Kind::down));
          break;
        case SDLK_LEFT:
          keys_.push_back(Key::named(Key::Kind::left));
          break;
        case SDLK_RIGHT:
          keys_.push_back(Key::named(Key::Kind::right));
          break;
        case SDLK_F12:
          if (event.key.repeat == 0) saveShot(screen);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void WindowBackend::close() {
  if (!closed_) {
    closed_ = true;
    SDL_HideWindow(window_);
  }
  throw InputEnded{0, ""};
}

void WindowBackend::saveShot(const Raster& screen) {
  std::filesystem::path path;
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "qelt-shot-%04d.png", number);
    path = shotDirectory_ / name;
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) break;
  }
  try {
    writePng(screen, path.string());
    SDL_SetWindowTitle(window_, ("qelt - saved " + path.filename().string()).c_str());
  } catch (const FatalError& failure) {
    // A shot that cannot be saved must not end the run.
    std::cerr << "qelt: " << failure.what() << '\n';
  }
}

void WindowBackend::drawReport(const Raster& screen) {
  const ModeLayout& layout = screen.layout();
  std::vector<std::u32string> lines = wrapped(charactersOf(report_), layout.columns - 4);
  lines.push_back(U"");
  lines.push_back(U"Press a key to close.");
  const int barRows = static_cast<int>(lines.size()) + 2;
  const int firstRow = std::max(0, (layout.rows - barRows) / 2);
  const int top = firstRow * layout.cellHeight;
  const int bottom = std::min(layout.height, (firstRow + barRows) * layout.cellHeight);
  std::fill(frame_.begin() + static_cast<std::ptrdiff_t>(top) * layout.width,
            frame_.begin() + static_cast<std::ptrdiff_t>(bottom) * layout.width,
            argbOf(colour::red));
  const std::uint32_t white = argbOf(colour::white);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const int y0 = (firstRow + 1 + static_cast<int>(line)) * layout.cellHeight;
    if (y0 + layout.cellHeight > layout.height) break;
    for (std::size_t i = 0; i < lines[line].size(); ++i) {
      const int x0 = (2 + static_cast<int>(i)) * layout.cellWidth;
      const std::uint8_t* rows = glyphRows(layout.cellHeight, lines[line][i]);
      for (int dy = 0; dy < layout.cellHeight; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
          if (rows[dy] & (0x80 >> dx)) {
            frame_[static_cast<std::size_t>(y0 + dy) * layout.width + x0 + dx] = white;
          }
        }
      }
    }
  }
}

}  // namespace qelt
