// Laying the network out on the page, and the parts of a map page around it.
#include "commands/export/MapPage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/Palette.h"

namespace qelt {

namespace {

// The box is widened by this many map units on each side, so that bands and offset lines at
// the edge stay inside the map area.
constexpr float boxMargin = 4;

constexpr double legendLeft = 12;
constexpr double legendBoxWidth = 34;
constexpr double legendBoxHeight = 16;
constexpr double legendBoxGap = 8;

void text(cairo_t* cr, double x, double y, double size, const std::string& line) {
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, line.c_str());
}

// The longest of 1, 2 or 5 times a power of ten km that fits in `maxKm`.
double roundKm(double maxKm) {
  // For 37 km the power is 10: 50 is too long and 20 fits. `maxKm` must be positive for the
  // logarithm. The return after the loop is reached only if rounding puts the power just above
  // `maxKm`.
  const double power = std::pow(10.0, std::floor(std::log10(maxKm)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= maxKm) return step * power;
  return power;
}

std::string kmText(double km) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g km", km);
  return buffer;
}

void drawScaleBar(cairo_t* cr, const MapFrame& frame) {
  // The bar takes at most a quarter of the map area's width, 120 points. At 10 points per km that
  // is 12 km, so the bar stands for 10 km and is 100 points long.
  const double km = roundKm((mapAreaRight - mapAreaLeft) / 4 / frame.pointsPerKm());
  const double length = km * frame.pointsPerKm();
  const double y = mapAreaBottom + 22;
  setPaletteColour(cr, colour::white);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, mapAreaLeft, y - 4);
  cairo_line_to(cr, mapAreaLeft, y);
  cairo_line_to(cr, mapAreaLeft + length, y);
  cairo_line_to(cr, mapAreaLeft + length, y - 4);
  cairo_stroke(cr);
  text(cr, mapAreaLeft + length + 6, y + 3, 9, kmText(km));
}

void drawLegend(cairo_t* cr, const MapDecorations& decorations) {
  double y = 70;
  setPaletteColour(cr, colour::lightGrey);
  for (const std::string& line : decorations.legendTitle) {
    text(cr, legendLeft, y, 9, line);
    y += 12;
  }
  y += 6;
  cairo_set_line_width(cr, 0.5);
  for (const LegendClass& legendClass : decorations.classes) {
    cairo_rectangle(cr, legendLeft, y, legendBoxWidth, legendBoxHeight);
    setPaletteColour(cr, legendClass.colour);
    cairo_fill_preserve(cr);
    setPaletteColour(cr, colour::white);
    cairo_stroke(cr);
    y += legendBoxHeight + legendBoxGap;
    // `y` is already the top of the next box. With that at 124 the gap's middle is 120 and the
    // baseline 123, so the limit stands level with the border between two classes. The last box
    // has none.
    if (!legendClass.lowerLimit.empty()) {
      setPaletteColour(cr, colour::lightGrey);
      text(cr, legendLeft + legendBoxWidth + 6, y - legendBoxGap / 2 + 3, 9,
           legendClass.lowerLimit);
    }
  }
  y += 8;
  setPaletteColour(cr, colour::lightGrey);
  for (const std::string& line : decorations.legendNotes) {
    text(cr, legendLeft, y, 7.5, line);
    y += 10;
  }
}

}  // namespace

MapFrame::MapFrame(const std::vector<Node>& nodes, const MapProjection& projection)
    : projection_(projection) {
  float left = std::numeric_limits<float>::infinity(), right = -left;
  float top = left, bottom = -left;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    left = std::min(left, nodes[i].x);
    right = std::max(right, nodes[i].x);
    top = std::min(top, nodes[i].y);
    bottom = std::max(bottom, nodes[i].y);
  }
  // Without nodes the limits are still infinite and the wrong way round. A box at 0 then gets its
  // size from the margin, which keeps the divisions below from dividing by zero.
  if (!(left <= right)) left = right = top = bottom = 0;
  kmLeft_ = projection.kmX(left - boxMargin);
  kmTop_ = projection.kmY(top - boxMargin);
  const double kmWidth = projection.kmX(right + boxMargin) - kmLeft_;
  const double kmHeight = projection.kmY(bottom + boxMargin) - kmTop_;
  const double areaWidth = mapAreaRight - mapAreaLeft;
  const double areaHeight = mapAreaBottom - mapAreaTop;
  // The tighter direction sets the scale. A box of 40 x 20 km in 480 x 390 points allows 12 and
  // 19.5, so 12 is taken; the height fills 240 points, and half of the 150 left over puts the
  // origin at 50 + 75 = 125.
  pointsPerKm_ = std::min(areaWidth / kmWidth, areaHeight / kmHeight);
  origin_ = {mapAreaLeft + (areaWidth - kmWidth * pointsPerKm_) / 2,
             mapAreaTop + (areaHeight - kmHeight * pointsPerKm_) / 2};
}

PagePoint MapFrame::toPage(MapPoint at) const {
  return {origin_.x + (projection_.kmX(at.x) - kmLeft_) * pointsPerKm_,
          origin_.y + (projection_.kmY(at.y) - kmTop_) * pointsPerKm_};
}

void setPaletteColour(cairo_t* cr, std::uint8_t colour) {
  const Rgb rgb = standardPalette[colour];
  cairo_set_source_rgb(cr, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
}

void drawMapDecorations(cairo_t* cr, const MapFrame& frame, const MapDecorations& decorations) {
  // Painting covers the whole page, so this has to run before the network is drawn. The font face
  // set next also serves the legend and the scale bar.
  setPaletteColour(cr, colour::black);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  setPaletteColour(cr, colour::white);
  text(cr, legendLeft, 24, 14, decorations.title);
  setPaletteColour(cr, colour::lightGrey);
  text(cr, legendLeft, 40, 9, decorations.subtitle);
  drawLegend(cr, decorations);
  drawScaleBar(cr, frame);
}

}  // namespace qelt
