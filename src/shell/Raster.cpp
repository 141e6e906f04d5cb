// The console's framebuffer: text cells, clipped graphics in world coordinates and flood fill.
#include "shell/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "shell/ConsoleFont.h"
#include "shell/Utf8.h"

namespace qelt {

namespace {

// Pixel coordinates are clamped to this magnitude before integer drawing, so that any world
// coordinate gives well-defined 64-bit arithmetic and a line far off the screen stays cheap.
constexpr double farPixel = 1 << 28;
// Larger circles are drawn with this pixel radius (it keeps the ellipse terms within 64 bits);
// no map draws anything near it.
constexpr double largestRadius = 1 << 14;

struct PixelPoint {
  int x, y;
};

int clampedRound(double v) {
  return static_cast<int>(std::clamp(std::floor(v + 0.5), -farPixel, farPixel));
}

// Floor division for a positive divisor.
long long floorDiv(long long n, long long d) {
  long long q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

PixelRect normalised(PixelRect r) {
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
  return r;
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool isEmpty(const PixelRect& r) {
  return r.x1 > r.x2 || r.y1 > r.y2;
}

// The character starting at text[at], advancing past it; a byte that does not start
// well-formed UTF-8 is the Latin-1 character of the same number.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
  if (const std::optional<char32_t> c = decodeUtf8(text, at)) return *c;
  return static_cast<unsigned char>(text[at++]);
}

// Scanline flood fill of the 4-connected area around the seed inside the clip rectangle: each
// popped seed grows into a whole span of its row, and one seed is pushed for every run of open
// pixels above and below it. The visited marks let the fill cross pixels that already hold the
// fill colour without going round in circles.
void floodFill(std::uint8_t* pixels, int width, const PixelRect& clip, PixelPoint seed,
               std::uint8_t paint, std::uint8_t border, FillScratch& scratch) {
  const std::size_t size = static_cast<std::size_t>(width) * (clip.y2 + 1);
  if (scratch.marks.size() < size) {
    scratch.marks.assign(size, 0);
    scratch.generation = 0;
  }
  if (++scratch.generation == 0) {  // the marks wrapped round: start them afresh
    std::fill(scratch.marks.begin(), scratch.marks.end(), 0u);
    scratch.generation = 1;
  }
  const std::uint32_t visited = scratch.generation;
  std::vector<std::pair<int, int>>& seeds = scratch.seeds;
  seeds.assign(1, {seed.x, seed.y});
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    std::uint8_t* row = pixels + static_cast<std::size_t>(sy) * width;
    std::uint32_t* seen = scratch.marks.data() + static_cast<std::size_t>(sy) * width;
    if (seen[sx] == visited || row[sx] == border) continue;
    int left = sx;
    int right = sx;
    while (left > clip.x1 && seen[left - 1] != visited && row[left - 1] != border) --left;
    while (right < clip.x2 && seen[right + 1] != visited && row[right + 1] != border) ++right;
    std::fill(seen + left, seen + right + 1, visited);
    std::fill(row + left, row + right + 1, paint);
    for (const int y : {sy - 1, sy + 1}) {
      if (y < clip.y1 || y > clip.y2) continue;
      const std::uint8_t* next = pixels + static_cast<std::size_t>(y) * width;
      const std::uint32_t* nextSeen = scratch.marks.data() + static_cast<std::size_t>(y) * width;
      bool inRun = false;
      for (int x = left; x <= right; ++x) {
        const bool open = nextSeen[x] != visited && next[x] != border;
        if (open && !inRun) seeds.emplace_back(x, y);
        inRun = open;
      }
    }
  }
}

}  // namespace

ModeLayout layoutOf(DisplayMode mode) {
  if (mode == DisplayMode::map) return {640, 480, 8, 16, 80, 30};
  return {640, 350, 8, 14, 80, 25};
}

Raster::Raster() {
  setMode(DisplayMode::menu);
}

void Raster::setMode(DisplayMode mode) {
  mode_ = mode;
  layout_ = layoutOf(mode);
  pixels_.assign(static_cast<std::size_t>(layout_.width) * layout_.height, 0);
  cells_.assign(static_cast<std::size_t>(layout_.columns) * layout_.rows, TextCell{});
  foreground_ = 15;
  background_ = 0;
  cursorRow_ = 1;
  cursorColumn_ = 1;
  clearViewport();
  window_.reset();
  lastPoint_ = {0, 0};
}

// Colours outside 0..15 keep their low four bits, so a stored index is always a palette entry.
void Raster::setForeground(std::uint8_t colour) {
  foreground_ = colour & 0x0F;
}
void Raster::setBackground(std::uint8_t colour) {
  background_ = colour & 0x0F;
}

std::uint8_t Raster::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= layout_.width || y >= layout_.height) return 0;
  return pixels_[static_cast<std::size_t>(y) * layout_.width + x];
}

const TextCell& Raster::cell(int row, int column) const {
  static const TextCell empty{};
  if (row < 1 || column < 1 || row > layout_.rows || column > layout_.columns) return empty;
  return cells_[static_cast<std::size_t>(row - 1) * layout_.columns + (column - 1)];
}

void Raster::moveCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, layout_.rows);
  cursorColumn_ = std::clamp(column, 1, layout_.columns);
}

void Raster::printText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const char32_t character = nextCharacter(text, at);
    // The scroll waits for a character so that a line end on the last row leaves the screen be.
    if (cursorRow_ > layout_.rows) {
      scrollUp();
      cursorRow_ = layout_.rows;
    }
    paintCell(cursorRow_, cursorColumn_, character);
    if (++cursorColumn_ > layout_.columns) {
      cursorColumn_ = 1;
      ++cursorRow_;
    }
  }
}

void Raster::newLine() {
  // A second line end below the last row makes the pending scroll happen now.
  if (cursorRow_ > layout_.rows) scrollUp();
  cursorRow_ = std::min(cursorRow_ + 1, layout_.rows + 1);
  cursorColumn_ = 1;
}

void Raster::setViewport(PixelRect corners, std::optional<std::uint8_t> fillColour,
                         std::optional<std::uint8_t> borderColour) {
  const PixelRect screen{0, 0, layout_.width - 1, layout_.height - 1};
  const PixelRect wanted = normalised(corners);
  clip_ = intersection(wanted, screen);
  hasViewport_ = true;
  if (fillColour) {
    fillRect(clip_, *fillColour);
    eraseCells(clip_);
  }
  if (borderColour && !isEmpty(clip_)) {
    // The border lies just outside the viewport, so only the screen clips it.
    const PixelRect f{clip_.x1 - 1, clip_.y1 - 1, clip_.x2 + 1, clip_.y2 + 1};
    for (const PixelRect& side :
         {PixelRect{f.x1, f.y1, f.x2, f.y1}, PixelRect{f.x1, f.y2, f.x2, f.y2},
          PixelRect{f.x1, f.y1, f.x1, f.y2}, PixelRect{f.x2, f.y1, f.x2, f.y2}}) {
      fillRect(side, *borderColour);
    }
  }
}

void Raster::clearViewport() {
  clip_ = {0, 0, layout_.width - 1, layout_.height - 1};
  hasViewport_ = false;
}

void Raster::setWorldWindow(WorldRect window) {
  window_ = window;
}
void Raster::clearWorldWindow() {
  window_.reset();
}

void Raster::clearScreen() {
  fillRect(clip_, 0);
  eraseCells(clip_);
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Raster::toPixel(WorldPoint at, int& x, int& y) const {
  // Not-a-number lands far off the screen, where nothing is drawn.
  if (!mapToPixel(at, x, y)) x = y = static_cast<int>(-farPixel);
}

bool Raster::mapToPixel(WorldPoint at, int& x, int& y) const {
  double px = at.x + clip_.x1;
  double py = at.y + clip_.y1;
  if (window_) {
    // A window of zero width or height maps everything onto the viewport's left or top edge.
    const WorldRect& w = *window_;
    const double sx = w.x2 != w.x1 ? (clip_.x2 - clip_.x1) / (w.x2 - w.x1) : 0.0;
    const double sy = w.y2 != w.y1 ? (clip_.y2 - clip_.y1) / (w.y2 - w.y1) : 0.0;
    px = clip_.x1 + (at.x - w.x1) * sx;
    py = clip_.y1 + (at.y - w.y1) * sy;
  }
  if (std::isnan(px) || std::isnan(py)) return false;
  x = clampedRound(px);
  y = clampedRound(py);
  return true;
}

void Raster::point(WorldPoint at, std::optional<std::uint8_t> colour) {
  lastPoint_ = at;
  int x, y;
  if (mapToPixel(at, x, y)) putPixel(x, y, colour.value_or(foreground_));
}

void Raster::line(WorldPoint from, WorldPoint to, std::optional<std::uint8_t> colour,
                  bool outlineBox) {
  const std::uint8_t c = colour.value_or(foreground_);
  lastPoint_ = to;
  int x0, y0, x1, y1;
  if (!mapToPixel(from, x0, y0) || !mapToPixel(to, x1, y1)) return;
  if (outlineBox) {
    const PixelRect box = normalised({x0, y0, x1, y1});
    drawSegment(box.x1, box.y1, box.x2, box.y1, c);
    drawSegment(box.x1, box.y2, box.x2, box.y2, c);
    drawSegment(box.x1, box.y1, box.x1, box.y2, c);
    drawSegment(box.x2, box.y1, box.x2, box.y2, c);
  } else {
    drawSegment(x0, y0, x1, y1, c);
  }
}

void Raster::lineTo(WorldPoint to, std::optional<std::uint8_t> colour, bool outlineBox) {
  line(lastPoint_, to, colour, outlineBox);
}

void Raster::filledBox(WorldPoint corner1, WorldPoint corner2, std::optional<std::uint8_t> colour) {
  const std::uint8_t c = colour.value_or(foreground_);
  lastPoint_ = corner2;
  int x0, y0, x1, y1;
  if (!mapToPixel(corner1, x0, y0) || !mapToPixel(corner2, x1, y1)) return;
  fillRect(intersection(normalised({x0, y0, x1, y1}), clip_), c);
}

void Raster::circle(WorldPoint centre, double radius, std::optional<std::uint8_t> colour) {
  const std::uint8_t c = colour.value_or(foreground_);
  lastPoint_ = centre;
  int cx, cy;
  if (!mapToPixel(centre, cx, cy)) return;
  // Pixels per world x unit, as mapToPixel scales x.
  double scale = 1.0;
  if (window_) {
    const WorldRect& w = *window_;
    scale = w.x2 != w.x1 ? (clip_.x2 - clip_.x1) / (w.x2 - w.x1) : 0.0;
  }
  // The display shows both modes at 4:3, so a menu-mode pixel is taller than it is wide.
  const double aspect = (4.0 * layout_.height) / (3.0 * layout_.width);  // exactly 1 in map mode
  const double rx = std::fabs(radius * scale);
  if (std::isnan(rx)) return;
  const long long a = static_cast<long long>(std::floor(std::min(rx, largestRadius) + 0.5));
  const long long b =
      static_cast<long long>(std::floor(std::min(rx * aspect, largestRadius) + 0.5));
  if (cx + a < clip_.x1 || cx - a > clip_.x2 || cy + b < clip_.y1 || cy - b > clip_.y2) return;
  drawEllipse(cx, cy, static_cast<int>(a), static_cast<int>(b), c);
}

void Raster::fill(WorldPoint seed, std::uint8_t fillColour,
                  std::optional<std::uint8_t> borderColour) {
  int sx, sy;
  if (!mapToPixel(seed, sx, sy)) return;
  const std::uint8_t paint = fillColour & 0x0F;
  const std::uint8_t border = borderColour.value_or(fillColour) & 0x0F;
  if (!insideClip(sx, sy) || pixel(sx, sy) == border) return;

  floodFill(pixels_.data(), layout_.width, clip_, {sx, sy}, paint, border, fillScratch_);
}

// Fills the part of the area that lies on the screen.
void Raster::fillRect(const PixelRect& area, std::uint8_t colour) {
  const PixelRect r = intersection(area, {0, 0, layout_.width - 1, layout_.height - 1});
  if (isEmpty(r)) return;
  for (int y = r.y1; y <= r.y2; ++y) {
    std::fill_n(&pixels_[static_cast<std::size_t>(y) * layout_.width + r.x1], r.x2 - r.x1 + 1,
                static_cast<std::uint8_t>(colour & 0x0F));
  }
}

void Raster::putPixel(int x, int y, std::uint8_t colour) {
  if (!insideClip(x, y)) return;
  pixels_[static_cast<std::size_t>(y) * layout_.width + x] = colour & 0x0F;
}

// Bresenham's line: each step along the longer axis takes the pixel nearest the true line
// (halves rounded up). The ends are ordered first, so a line has the same pixels both ways, and
// only the steps that can reach the clip rectangle are walked.
void Raster::drawSegment(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  // In the steep case the roles of x and y swap: "major" runs along y.
  int major0 = steep ? y0 : x0, minor0 = steep ? x0 : y0;
  int major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
  if (major0 > major1) {
    std::swap(major0, major1);
    std::swap(minor0, minor1);
  }
  const int first = std::max(major0, steep ? clip_.y1 : clip_.x1);
  const int last = std::min(major1, steep ? clip_.y2 : clip_.x2);
  const long long minorLow = steep ? clip_.x1 : clip_.y1;
  const long long minorHigh = steep ? clip_.x2 : clip_.y2;
  if (first > last) return;
  if (major0 == major1) {
    putPixel(x0, y0, colour);
    return;
  }
  // minor(t) = minor0 + floor((2 t dMinor + dMajor) / (2 dMajor)), kept as quotient and remainder.
  const long long dMajor = major1 - major0;
  const long long dMinor = minor1 - minor0;
  const long long denominator = 2 * dMajor;
  const long long numerator = 2 * (first - major0) * dMinor + dMajor;
  long long minor = minor0 + floorDiv(numerator, denominator);
  long long remainder = numerator - floorDiv(numerator, denominator) * denominator;
  // Locals, so that the byte stores cannot make the compiler reload the members every step.
  std::uint8_t* const data = pixels_.data();
  const std::size_t majorStride = steep ? layout_.width : 1;
  const std::size_t minorStride = steep ? 1 : layout_.width;
  const std::uint8_t c = colour & 0x0F;
  for (int major = first; major <= last; ++major) {
    if (minor >= minorLow && minor <= minorHigh) {
      data[major * majorStride + static_cast<std::size_t>(minor) * minorStride] = c;
    }
    // Without branches: which way the remainder carries follows no pattern the CPU can guess.
    remainder += 2 * dMinor;
    const bool up = remainder >= denominator;
    const bool down = remainder < 0;
    minor += int{up} - int{down};
    remainder += (up ? -denominator : 0) + (down ? denominator : 0);
  }
}

// Midpoint ellipse with integer half-axes a (x) and b (y): region 1 steps x while the slope is
// shallow, region 2 steps y; each pixel is mirrored into the four quadrants.
void Raster::drawEllipse(int cx, int cy, int a, int b, std::uint8_t colour) {
  const auto plot4 = [&](long long x, long long y) {
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    putPixel(cx + px, cy + py, colour);
    putPixel(cx - px, cy + py, colour);
    putPixel(cx + px, cy - py, colour);
    putPixel(cx - px, cy - py, colour);
  };
  if (a == 0 || b == 0) {
    // A flat ellipse is a line; the general walk would leave out its middle.
    drawSegment(cx - a, cy - b, cx + a, cy + b, colour);
    return;
  }
  const long long a2 = static_cast<long long>(a) * a;
  const long long b2 = static_cast<long long>(b) * b;
  long long x = 0;
  long long y = b;
  // Decision values are kept times 4 to stay in integers.
  long long d = 4 * b2 - 4 * a2 * b + a2;
  while (b2 * x < a2 * y) {
    plot4(x, y);
    if (d >= 0) {
      --y;
      d -= 8 * a2 * y;
    }
    ++x;
    d += 4 * b2 * (2 * x + 1);
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    plot4(x, y);
    if (d <= 0) {
      ++x;
      d += 8 * b2 * x;
    }
    --y;
    d += 4 * a2 * (1 - 2 * y);
  }
}

void Raster::paintCell(int row, int column, char32_t character) {
  const std::uint8_t* rows = glyphRows(layout_.cellHeight, character);
  const int x0 = (column - 1) * layout_.cellWidth;
  const int y0 = (row - 1) * layout_.cellHeight;
  for (int r = 0; r < layout_.cellHeight; ++r) {
    std::uint8_t* out = &pixels_[static_cast<std::size_t>(y0 + r) * layout_.width + x0];
    for (int bit = 0; bit < layout_.cellWidth; ++bit) {
      out[bit] = (rows[r] & (0x80 >> bit)) ? foreground_ : 0;
    }
  }
  cells_[static_cast<std::size_t>(row - 1) * layout_.columns + (column - 1)] = {character,
                                                                                foreground_};
}

void Raster::scrollUp() {
  const std::size_t rowPixels = static_cast<std::size_t>(layout_.cellHeight) * layout_.width;
  std::move(pixels_.begin() + rowPixels, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - rowPixels, pixels_.end(), std::uint8_t{0});
  const std::size_t columns = layout_.columns;
  std::move(cells_.begin() + columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns, cells_.end(), TextCell{});
}

// Empties the text cells that lie wholly inside the area.
void Raster::eraseCells(const PixelRect& area) {
  const int w = layout_.cellWidth;
  const int h = layout_.cellHeight;
  // First and last cells (0-based) whose pixels fit between the area's edges.
  const int firstColumn = (area.x1 + w - 1) / w;
  const int lastColumn = (area.x2 + 1) / w - 1;
  const int firstRow = (area.y1 + h - 1) / h;
  const int lastRow = (area.y2 + 1) / h - 1;
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      cells_[static_cast<std::size_t>(r) * layout_.columns + c] = TextCell{};
    }
  }
}

bool Raster::insideClip(int x, int y) const {
  return x >= clip_.x1 && x <= clip_.x2 && y >= clip_.y1 && y <= clip_.y2;
}

}  // namespace qelt
