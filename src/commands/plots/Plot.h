// Plots of results: curves of a value against a parameter, one per named series, and
// histograms, drawn by PLplot on a cairo page (CairoImage.h).
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "commands/plots/CairoImage.h"

namespace qelt {

// An axis: what it shows and its unit ("share of probe vehicles", "%"); an empty unit for a
// count or a ratio.
struct PlotAxis {
  std::string label;
  std::string unit;
};

// One named curve: y(i) against x(i), in the order given.
struct PlotSeries {
  std::string name;
  std::vector<double> x;
  std::vector<double> y;
};

struct CurvePlot {
  std::string title;
  PlotAxis x;
  PlotAxis y;
  std::vector<PlotSeries> series;
};

struct HistogramPlot {
  std::string title;
  PlotAxis value;                         // the quantity counted along x
  PlotAxis count{"number of links", ""};  // what a bar counts
  std::vector<double> values;
  int binCount = 20;
};

// The label of an axis as it is printed: "label (unit)", or the label alone.
std::string axisTitle(const PlotAxis& axis);

// The bins of a histogram: binCount equal bins from the smallest to the largest value (one bin
// of width 1 about the value when all are equal); the largest value falls in the last bin.
struct HistogramBins {
  double lowest = 0;
  double width = 1;
  std::vector<int> counts;
};
HistogramBins histogramBins(const std::vector<double>& values, int binCount);

// Draw on the page of a cairo context (CairoImage.h): a white page, axes with their titles and
// units, the title above, and for the curves a legend of the series beside the plot. Series
// take the standard palette's colours in turn. Plots may be drawn from several threads; they
// are drawn one at a time.
void drawCurvePlot(cairo_t* cr, const CurvePlot& plot);
void drawHistogram(cairo_t* cr, const HistogramPlot& plot);

void writeCurvePlot(const std::string& path, ImageFormat format, const CurvePlot& plot);
void writeHistogram(const std::string& path, ImageFormat format, const HistogramPlot& plot);

}  // namespace qelt
