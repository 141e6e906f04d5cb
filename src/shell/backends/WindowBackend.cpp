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
#include "shell/StopSignals.h"
#include "shell/Utf8.h"
#include "shell/backends/PngImage.h"

namespace qelt {

namespace {

constexpr int logicalWidth = 640;
constexpr int logicalHeight = 480;
constexpr int menuHeight = 350;
constexpr auto presentInterval = std::chrono::microseconds(1'000'000 / 60);
// refresh() may be called after every drawing call; the event queue is looked at less often.
constexpr auto pumpInterval = std::chrono::milliseconds(2);
// How long the title names a shot just saved.
constexpr auto shotTitleTime = std::chrono::seconds(2);
// The title keeps its hint this long after a pause, so that it does not flicker between the
// pauses of an animation.
constexpr auto animationTitleTime = std::chrono::milliseconds(300);

constexpr const char* plainTitle = "qelt";
constexpr const char* animationTitle = "qelt - press a key to skip the animation";

bool hasText(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

std::uint32_t argbOf(std::uint8_t colour) {
  const Rgb rgb = standardPalette[colour & 15];
  return 0xFF000000u | (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
}

// The largest whole multiple of 640 x 480 that fits the part of the display that windows may
// use, with room for the title bar that the window manager adds.
int initialScale() {
  constexpr int decorationHeight = 48;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // For 1920 x 1040 usable the width allows 3 and the height (1040 - 48) / 480 = 2, so the scale
  // is 2. A display smaller than one picture gives 0, which the next line raises to 1.
  const int scale =
      std::min(usable.w / logicalWidth, (usable.h - decorationHeight) / logicalHeight);
  return std::max(scale, 1);
}

// Keys that only change others; pressed alone they neither type nor end a pause.
bool isModifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Decodes UTF-8, taking a byte that is not UTF-8 as the Latin-1 character of that number.
std::u32string charactersOf(std::string_view text) {
  std::u32string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const auto c = decodeUtf8(text, at)) {
      out += *c;
    } else {
      // Moving on by one byte lets decoding resume at the next one, so no text is refused here,
      // unlike in a key script.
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
    // width must be at least 1, or start would never move. With width 10, "cannot open file" first
    // ends at 10; the last blank up to there is at 6, which gives "cannot" and then "open file". A
    // blank exactly at the limit also counts, so a word that just fits stays whole; a longer word
    // is cut at the width.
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
  // Only a trial start shows whether SDL can really use the display; it is undone at once and the
  // constructor starts the video system again.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

WindowBackend::WindowBackend(std::filesystem::path shotDirectory) {
  std::error_code error;
  // Made absolute now so that a later change of the working directory does not move the shots.
  shotDirectory_ = std::filesystem::absolute(shotDirectory, error);
  if (error) shotDirectory_ = std::move(shotDirectory);
  // Ctrl-C in the terminal should stop the program, not wait for it to look at its window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 logicalWidth, logicalHeight);
  }
  // Each step above runs only when the one before worked, so a null texture_ stands for a failure
  // of any of them. The destructor does not run for a constructor that throws, so everything is
  // released here. The message is copied first because the calls below may change it.
  if (texture_ == nullptr) {
    const std::string problem = SDL_GetError();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw NoDisplayError("SDL: " + problem);
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window_, logicalWidth, logicalHeight);
  shownTitle_ = plainTitle;
  // Printable characters arrive as text input events, which follow the keyboard layout; handleKey
  // queues only the named keys.
  SDL_StartTextInput();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

WindowBackend::~WindowBackend() {
  SDL_StopTextInput();
  // Textures go before their renderer, which would free them itself, and the renderer before its
  // window.
  if (stretched_ != nullptr) SDL_DestroyTexture(stretched_);
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Key WindowBackend::waitForKey(const Raster& screen, std::string_view) {
  // Once the window has been closed, each further call ends the input again instead of waiting on
  // a hidden window.
  if (closed_) close();
  endAnimation();
  pumpEvents(screen);
  // Shown regardless of the interval, since presentIfDue may have left out the last drawing and
  // the program draws nothing while it waits.
  present(screen);
  while (keys_.empty()) {
    throwIfStopped();
    SDL_Event event;
    // The timeout wakes the loop four times a second without any event, so that a stop signal is
    // noticed and the title of a saved shot runs out.
    if (SDL_WaitEventTimeout(&event, 250) != 0) handle(event, screen);
    updateTitle();
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<Key> WindowBackend::pollKey(const Raster& screen, std::string_view) {
  if (closed_) close();
  endAnimation();
  pumpEvents(screen);
  presentIfDue(screen);
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowBackend::refresh(const Raster& screen) {
  if (closed_) close();
  // Both steps are rate limited. A drawing left out here appears with the next present.
  pumpEventsIfDue(screen);
  presentIfDue(screen);
}

void WindowBackend::pause(const Raster& screen, long units) {
  if (closed_) close();
  // Once a key has skipped a pause, later pauses take no time either, until programStarted resets
  // the flag.
  if (pausesSkipped_ || units <= 0) {
    refresh(screen);
    return;
  }
  if (!animating_) {
    animating_ = true;
    updateTitle();
  }
  // From here on handle and handleKey take a key as the wish to skip, not as input.
  inPause_ = true;
  const Clock::time_point end = Clock::now() + units * pauseUnit;
  for (;;) {
    throwIfStopped();
    pumpEvents(screen);
    if (pausesSkipped_) break;
    presentIfDue(screen);
    const auto left = end - Clock::now();
    if (left <= Clock::duration::zero()) break;
    const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    // Waits at most 10 ms at a time, so that presents and stop signals stay on time, and stops 1
    // ms early: 25 ms left gives a wait of 10, 5 ms left a wait of 4. SDL waits in whole
    // milliseconds, so a rest below 2 ms is slept instead.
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
  if (pausesSkipped_) pumpEvents(screen);  // the text of the key that ended it, if it came
  inPause_ = false;
  lastPauseEnd_ = Clock::now();
  if (pausesSkipped_) endAnimation();
}

void WindowBackend::programStarted() {
  pausesSkipped_ = false;
  inPause_ = false;
  endAnimation();
}

void WindowBackend::showFatalReport(const Raster& screen, std::string_view report) {
  if (closed_) return;
  try {
    // Keys typed before the report was shown must not dismiss it unseen.
    pumpEvents(screen);
    keys_.clear();
    // An empty report_ means that there is none, so an empty text becomes a blank; present then
    // still draws the bar while waitForKey waits.
    report_ = report.empty() ? std::string(" ") : std::string(report);
    waitForKey(screen, "");
  } catch (const InputEnded&) {
    // Closing the window dismisses the report as a key does.
  } catch (const StopRequest&) {
    // So does a stop signal: the run ends with the error it reports.
  }
  report_.clear();
}

WindowBackend::Placement WindowBackend::placement() const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  Placement place;
  // For 1920 x 1080 the factor is min(3, 2) = 2, so the picture is 1280 x 960 at (320, 60). For
  // 500 x 400 it is 0 and the largest 4:3 picture is used instead: 500 x 375 at (0, 12).
  place.factor = std::min(width / logicalWidth, height / logicalHeight);
  if (place.factor >= 1) {
    place.width = logicalWidth * place.factor;
    place.height = logicalHeight * place.factor;
  } else {
    place.width = std::min(width, height * 4 / 3);
    place.height = place.width * 3 / 4;
  }
  place.x = (width - place.width) / 2;
  place.y = (height - place.height) / 2;
  return place;
}

void WindowBackend::present(const Raster& screen) {
  const ModeLayout& layout = screen.layout();
  const std::size_t count = static_cast<std::size_t>(layout.width) * layout.height;
  // Looked up anew for each present, so a change of the shown colours takes effect without any
  // pixel being redrawn.
  std::uint32_t shown[16];
  for (int i = 0; i < 16; ++i) shown[i] = argbOf(screen.shownColour(static_cast<std::uint8_t>(i)));
  frame_.resize(count);
  const std::uint8_t* pixels = screen.pixels().data();
  for (std::size_t i = 0; i < count; ++i) frame_[i] = shown[pixels[i] & 15];
  // Painted into frame_ only; the Raster keeps the program's screen, so the report vanishes once
  // report_ is cleared.
  if (!report_.empty()) drawReport(screen);

  // The texture is 640 x 480 and menu mode fills only its upper 350 rows, so area limits both the
  // upload and the copy.
  const SDL_Rect area{0, 0, layout.width, layout.height};
  SDL_UpdateTexture(texture_, &area, frame_.data(), layout.width * 4);
  const Placement place = placement();
  const SDL_Rect target{place.x, place.y, place.width, place.height};
  // Menu mode's 350 rows fill the same 4:3 picture as map mode's 480.
  const bool stretched =
      layout.height == menuHeight && place.factor >= 1 && stretchMenuPicture(place, area);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (stretched) {
    SDL_RenderCopy(renderer_, stretched_, nullptr, &target);
  } else {
    // Whole factors of map mode pixel for pixel; a window too small for any is only shrunk.
    const bool whole = layout.height == logicalHeight && place.factor >= 1;
    SDL_SetTextureScaleMode(texture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, texture_, &area, &target);
  }
  SDL_RenderPresent(renderer_);
  lastPresent_ = Clock::now();
}

bool WindowBackend::stretchMenuPicture(const Placement& place, const SDL_Rect& area) {
  const int width = logicalWidth * place.factor;
  // Rounded up to a whole multiple of 350: at factor 2 the 960 rows become 1050, so each menu
  // pixel is first a sharp block of 2 x 3. present then shrinks this to 960 rows with linear
  // scaling, which keeps rows even where direct copying would make some 2 and some 3 high.
  const int height = (place.height + menuHeight - 1) / menuHeight * menuHeight;
  // Kept between presents and made anew only when the size changes or the last attempt failed.
  if (stretched_ == nullptr || stretchedWidth_ != width || stretchedHeight_ != height) {
    if (stretched_ != nullptr) SDL_DestroyTexture(stretched_);
    stretched_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   width, height);
    stretchedWidth_ = width;
    stretchedHeight_ = height;
    if (stretched_ == nullptr) return false;
    SDL_SetTextureScaleMode(stretched_, SDL_ScaleModeLinear);
  }
  if (stretched_ == nullptr || SDL_SetRenderTarget(renderer_, stretched_) != 0) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, texture_, &area, nullptr);
  // Drawing must go back to the window, or present would clear and copy into this texture.
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

void WindowBackend::toggleFullScreen(const Raster& screen) {
  fullScreen_ = !fullScreen_;
  SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  present(screen);
}

void WindowBackend::updateTitle() {
  const Clock::time_point now = Clock::now();
  if (animating_ && !inPause_ && now - lastPauseEnd_ > animationTitleTime) animating_ = false;
  std::string title = plainTitle;
  // A saved shot takes precedence over the animation hint, which returns afterwards if the
  // animation still runs.
  if (now < shotTitleUntil_) {
    title = "qelt - saved " + shotName_;
  } else if (animating_) {
    title = animationTitle;
  }
  if (title == shownTitle_) return;
  SDL_SetWindowTitle(window_, title.c_str());
  shownTitle_ = std::move(title);
}

void WindowBackend::endAnimation() {
  animating_ = false;
  if (window_ != nullptr) updateTitle();
}

void WindowBackend::presentIfDue(const Raster& screen) {
  if (Clock::now() - lastPresent_ >= presentInterval) present(screen);
}

void WindowBackend::pumpEvents(const Raster& screen) {
  lastPump_ = Clock::now();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event, screen);
  updateTitle();
}

void WindowBackend::pumpEventsIfDue(const Raster& screen) {
  if (Clock::now() - lastPump_ >= pumpInterval) pumpEvents(screen);
}

void WindowBackend::handle(const SDL_Event& event, const Raster& screen) {
  switch (event.type) {
    case SDL_QUIT:
      // close() throws on each call, so control never runs on into the next case.
      close();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) close();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        present(screen);
      }
      break;
    case SDL_TEXTINPUT:
      if (inPause_ || dropText_) {
        // Text during a pause ends it (and is not typed), as does the text of a key that did.
        if (inPause_) pausesSkipped_ = true;
        // Only one text is dropped: the one that SDL sends after the key press that ended the
        // pause.
        dropText_ = false;
        break;
      }
      for (char32_t c : charactersOf(event.text.text)) keys_.push_back(Key::of(c));
      break;
    case SDL_KEYDOWN:
      handleKey(event.key, screen);
      break;
    default:
      break;
  }
}

void WindowBackend::handleKey(const SDL_KeyboardEvent& key, const Raster& screen) {
  const SDL_Keycode code = key.keysym.sym;
  const bool enter = code == SDLK_RETURN || code == SDLK_RETURN2 || code == SDLK_KP_ENTER;
  // The window's own keys: never a key of the program, never the end of a pause.
  if (code == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0)) {
    // A held key repeats; only its first press counts, or the window would switch back and forth.
    if (key.repeat == 0) toggleFullScreen(screen);
    return;
  }
  if (code == SDLK_F12) {
    if (key.repeat == 0) saveShot(screen);
    return;
  }
  if (isModifier(code)) return;
  // The key that ended a pause may have had no text, as with an arrow; without this the text of
  // the next key would be lost.
  dropText_ = false;
  if (inPause_) {
    pausesSkipped_ = true;
    dropText_ = true;
    return;
  }
  switch (code) {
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
    // Keys that print reach keys_ through SDL_TEXTINPUT; adding them here too would type them
    // twice.
    default:
      break;
  }
}

void WindowBackend::close() {
  // Hides the window once but throws each time. A script that runs out ends the input with 3 and a
  // message, closing the window with 0 and none.
  if (!closed_) {
    closed_ = true;
    SDL_HideWindow(window_);
  }
  throw InputEnded{0, ""};
}

void WindowBackend::saveShot(const Raster& screen) {
  std::filesystem::path path;
  std::filesystem::path large;
  // A number is taken only when both names are free, so a qelt-shot-0001-2x.png on its own already
  // moves the pair to 0002. Shots of earlier runs are kept that way.
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "qelt-shot-%04d", number);
    path = shotDirectory_ / (std::string(name) + ".png");
    large = shotDirectory_ / (std::string(name) + "-2x.png");
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error && !std::filesystem::exists(large, error) &&
        !error)
      break;
  }
  try {
    writePng(screen, path.string());
    writePng(screen, large.string(), 2);
    shotName_ = path.filename().string();
    shotTitleUntil_ = Clock::now() + shotTitleTime;
    updateTitle();
  } catch (const FatalError& failure) {
    // A shot that cannot be saved must not end the run.
    std::cerr << "qelt: " << failure.what() << '\n';
  }
}

void WindowBackend::drawReport(const Raster& screen) {
  const ModeLayout& layout = screen.layout();
  // Two cells stay free on either side; x0 below starts at column 2, counted from 0.
  std::vector<std::u32string> lines = wrapped(charactersOf(report_), layout.columns - 4);
  lines.push_back(U"");
  lines.push_back(U"Press a key to close.");
  // Adds a red row above and below the text. With 25 text rows and 3 lines the bar has 5 rows and
  // starts at row 10, counted from 0, and the text at row 11.
  const int barRows = static_cast<int>(lines.size()) + 2;
  const int firstRow = std::max(0, (layout.rows - barRows) / 2);
  const int top = firstRow * layout.cellHeight;
  // A report longer than the screen starts at row 0 and is cut at the lower edge, here for the bar
  // and in the loop for the lines, so no row past the end of frame_ is written.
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
          // Each glyph row is one byte with the leftmost pixel in the top bit: dx = 0 tests 0x80
          // and dx = 7 tests 0x01.
          if (rows[dy] & (0x80 >> dx)) {
            frame_[static_cast<std::size_t>(y0 + dy) * layout.width + x0 + dx] = white;
          }
        }
      }
    }
  }
}

}  // namespace qelt
