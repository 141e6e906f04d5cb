// The plots drawn by PLplot through its external-cairo driver, so that the page and its file
// are ours (CairoImage.h) and PLplot only draws.
#include "commands/plots/Plot.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "shell/Palette.h"

namespace qelt {

namespace {

// PLplot keeps its state in globals: one plot at a time.
std::mutex plplotMutex;

// PLplot's colour map 0 entries used here.
constexpr int backgroundEntry = 0;
// Entry 1 is used for whatever is not a series colour: frame, labels, legend text and bar
// outlines.
constexpr int inkEntry = 1;
// The series colours follow the page and the ink in the map: the nine of them fill entries 2 to
// 10. A longer list must still fit in the map, which has 16 entries unless PLplot is told
// otherwise.
constexpr int firstSeriesEntry = 2;
// The series colours: palette colours that read well on white, in the order series take them.
constexpr std::uint8_t seriesColours[] = {colour::blue,     colour::red,       colour::green,
                                          colour::magenta,  colour::brown,     colour::cyan,
                                          colour::darkGrey, colour::lightBlue, colour::lightRed};
// The curve styles and the colour loop of PlplotPage both take their number from here, so adding a
// colour to the array is enough.
constexpr int seriesColourCount = static_cast<int>(std::size(seriesColours));

// Where the plot box lies on the page, as fractions of it; the curves leave room for the legend.
constexpr PLFLT boxLeft = 0.11, boxBottom = 0.12, boxTop = 0.9;
constexpr PLFLT curveBoxRight = 0.72, histogramBoxRight = 0.95;

// The ends start inverted, so the first finite value sets both, and `low <= high` holds only once
// something has been added.
struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void add(double v) {
    // One infinite value would give an axis without end, so values that are not finite leave the
    // range alone.
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // Widened by 5 % on each side; an empty or single-valued range becomes one about its value.
  Range padded() const {
    if (!(low <= high)) return {0, 1};
    // A window of zero width cannot be scaled, so a lone 3 becomes 2.5 to 3.5. The last case turns
    // 10 to 30, with a margin of 1, into 9 to 31.
    if (low == high) return {low - 0.5, high + 0.5};
    const double margin = (high - low) * 0.05;
    return {low - margin, high + margin};
  }
};

// Starts PLplot on the page of `cr`; ends it when it goes.
class PlplotPage {
 public:
  // The lock is taken before the first PLplot call and held for the life of the object, so a
  // caller must finish its ranges and bins from plain data and do all PLplot drawing while the
  // page exists.
  explicit PlplotPage(cairo_t* cr) : lock_(plplotMutex) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_restore(cr);
    // The device, page size and background must be set before plinit, which starts the stream with
    // them. The cairo context can be handed over only afterwards, through PLESC_DEVINIT, because
    // the driver must be running to receive it.
    plsdev("extcairo");
    plspage(0, 0, static_cast<PLINT>(pageWidth), static_cast<PLINT>(pageHeight), 0, 0);
    plscolbg(255, 255, 255);
    plinit();
    pl_cmd(PLESC_DEVINIT, cr);
    plscol0(backgroundEntry, 255, 255, 255);
    plscol0(inkEntry, 0, 0, 0);
    for (int k = 0; k < seriesColourCount; ++k) {
      const Rgb rgb = standardPalette[seriesColours[k]];
      plscol0(firstSeriesEntry + k, rgb.r, rgb.g, rgb.b);
    }
    // Advancing to the first subpage has to come before any viewport is set. In plschr the 0 keeps
    // the default character height and 0.85 scales it.
    pladv(0);
    plschr(0, 0.85);
  }
  // Members are destroyed after this body, so plend still runs under the lock.
  ~PlplotPage() { plend(); }
  PlplotPage(const PlplotPage&) = delete;
  PlplotPage& operator=(const PlplotPage&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

// The viewport comes first because plwind maps data coordinates onto the current one. Both stay in
// force after the call, and the curves or bars are then drawn in data coordinates.
void drawFrame(PLFLT boxRight, const Range& x, const Range& y, const std::string& title,
               const PlotAxis& xAxis, const PlotAxis& yAxis) {
  plvpor(boxLeft, boxRight, boxBottom, boxTop);
  plwind(x.low, x.high, y.low, y.high);
  plcol0(inkEntry);
  plwidth(0.6);
  // Both axes get two edges, numbers, ticks and subticks; the v sets the numbers of the y axis
  // upright. The zeros let PLplot choose the tick spacing.
  plbox("bcnst", 0, 0, "bcnstv", 0, 0);
  pllab(axisTitle(xAxis).c_str(), axisTitle(yAxis).c_str(), title.c_str());
}

}  // namespace

std::string axisTitle(const PlotAxis& axis) {
  return axis.unit.empty() ? axis.label : axis.label + " (" + axis.unit + ")";
}

// Goes over the values twice, first for their range and then to count them. There is at least one
// bin even for a zero or negative binCount, and values that are not finite are left out of both
// passes.
HistogramBins histogramBins(const std::vector<double>& values, int binCount) {
  HistogramBins bins;
  bins.counts.assign(static_cast<std::size_t>(std::max(1, binCount)), 0);
  Range range;
  for (double v : values) range.add(v);
  // Without a finite value the counts stay zero and the bins keep their default start and width.
  if (!(range.low <= range.high)) return bins;
  // Equal values would give a width of zero and a division by it. Instead the bins together span
  // 1: for the value 7 and 20 bins they start at 6.5, each 0.05 wide.
  if (range.low == range.high) {
    bins.lowest = range.low - 0.5;
    bins.width = 1.0 / static_cast<double>(bins.counts.size());
  } else {
    bins.lowest = range.low;
    bins.width = (range.high - range.low) / static_cast<double>(bins.counts.size());
  }
  const auto last = static_cast<long>(bins.counts.size()) - 1;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    // The largest value lands one past the end: with 0 to 10 in 5 bins of width 2, the value 10
    // gives 5 and is clamped to bin 4.
    const long bin = std::clamp(static_cast<long>((v - bins.lowest) / bins.width), 0L, last);
    ++bins.counts[static_cast<std::size_t>(bin)];
  }
  return bins;
}

void drawCurvePlot(cairo_t* cr, const CurvePlot& plot) {
  Range x, y;
  for (const PlotSeries& series : plot.series) {
    for (double v : series.x) x.add(v);
    for (double v : series.y) y.add(v);
  }
  PlplotPage page(cr);
  drawFrame(curveBoxRight, x.padded(), y.padded(), plot.title, plot.x, plot.y);

  const int count = static_cast<int>(plot.series.size());
  std::vector<PLINT> options(plot.series.size(), PL_LEGEND_LINE | PL_LEGEND_SYMBOL);
  std::vector<PLINT> colours, styles, symbolNumbers(plot.series.size(), 1);
  std::vector<PLFLT> widths(plot.series.size(), 1.2), symbolScales(plot.series.size(), 0.7);
  std::vector<const char*> names, symbols(plot.series.size(), "#(728)");
  plwidth(1.2);
  for (int k = 0; k < count; ++k) {
    const PlotSeries& series = plot.series[static_cast<std::size_t>(k)];
    // The tenth series (k = 9) takes the first colour again, with line style 2 instead of 1;
    // colour and style together repeat after 72 series.
    const PLINT entry = firstSeriesEntry + k % seriesColourCount;
    colours.push_back(entry);
    styles.push_back(1 + (k / seriesColourCount) % 8);  // dashes once the colours repeat
    names.push_back(series.name.c_str());
    // The shorter list sets the number of points, so neither array is read past its end.
    const auto n = static_cast<PLINT>(std::min(series.x.size(), series.y.size()));
    plcol0(entry);
    pllsty(styles.back());
    // A series with a single point has no line and shows only its symbol.
    if (n > 1) plline(n, series.x.data(), series.y.data());
    pllsty(1);
    plschr(0, 0.6);
    if (n > 0) plstring(n, series.x.data(), series.y.data(), "#(728)");
    plschr(0, 0.85);
  }
  // With no series the frame stands alone, and pllegend is not called with empty arrays.
  if (count == 0) return;
  std::vector<PLINT> textColours(plot.series.size(), inkEntry);
  PLFLT legendWidth = 0, legendHeight = 0;
  // The arrays run parallel, one entry per series. The null pointers belong to colour boxes, which
  // no entry asks for.
  pllegend(&legendWidth, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_RIGHT | PL_POSITION_TOP | PL_POSITION_OUTSIDE, 0.02, 0.0, 0.06,
           backgroundEntry, inkEntry, 1, 0, 0, count, options.data(), 0.8, 0.8, 2.0, 0.0,
           textColours.data(), names.data(), nullptr, nullptr, nullptr, nullptr, colours.data(),
           styles.data(), widths.data(), colours.data(), symbolScales.data(), symbolNumbers.data(),
           symbols.data());
}

void drawHistogram(cairo_t* cr, const HistogramPlot& plot) {
  const HistogramBins bins = histogramBins(plot.values, plot.binCount);
  const double highest = bins.lowest + bins.width * static_cast<double>(bins.counts.size());
  const int most =
      bins.counts.empty() ? 0 : *std::max_element(bins.counts.begin(), bins.counts.end());
  PlplotPage page(cr);
  // The count axis starts at 0 and leaves 5 % above the tallest bar, so 40 gives 42; the minimum
  // of 1 keeps it from collapsing when every bin is empty.
  drawFrame(histogramBoxRight, Range{bins.lowest, highest}, Range{0, std::max(1.0, most * 1.05)},
            plot.title, plot.value, plot.count);
  for (std::size_t b = 0; b < bins.counts.size(); ++b) {
    if (bins.counts[b] == 0) continue;
    const double left = bins.lowest + bins.width * static_cast<double>(b);
    // The corners run from bottom left over the top to bottom right. plfill closes the shape
    // itself, while plline leaves the base undrawn, where the axis already lies.
    PLFLT xs[] = {left, left, left + bins.width, left + bins.width};
    PLFLT ys[] = {0, static_cast<double>(bins.counts[b]), static_cast<double>(bins.counts[b]), 0};
    plcol0(firstSeriesEntry);
    plpsty(0);
    plfill(4, xs, ys);
    plcol0(inkEntry);
    plwidth(0.5);
    plline(4, xs, ys);
  }
}

void writeCurvePlot(const std::string& path, ImageFormat format, const CurvePlot& plot) {
  writeImage(path, format, [&](cairo_t* cr) { drawCurvePlot(cr, plot); });
}

void writeHistogram(const std::string& path, ImageFormat format, const HistogramPlot& plot) {
  writeImage(path, format, [&](cairo_t* cr) { drawHistogram(cr, plot); });
}

}  // namespace qelt
