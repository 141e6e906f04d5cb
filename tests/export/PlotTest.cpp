// The plots: their bins, and files that are well-formed, the same on every run, of the page's
// size, with a curve in each series' colour.
#include <expat.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "backends/PngDecode.h"
#include "commands/plots/Plot.h"
#include "shell/Palette.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

CurvePlot receivedAgainstPenetration() {
  CurvePlot plot;
  plot.title = "Received messages against the share of probe vehicles";
  plot.x = {"share of probe vehicles", "%"};
  plot.y = {"received messages", "per km per minute"};
  // Both series share their four x values. Their order matters to the colour check further down,
  // which expects blue and red for two series.
  plot.series = {{"two stations", {1, 2, 5, 10}, {0.1, 0.2, 0.45, 0.7}},
                 {"three stations", {1, 2, 5, 10}, {0.15, 0.3, 0.7, 1.1}}};
  return plot;
}

HistogramPlot receivedPerLink() {
  HistogramPlot plot;
  plot.title = "Received messages per link";
  plot.value = {"received messages", "per km per minute"};
  // Fixed arithmetic instead of random numbers, so each call gives the same data: the remainders 0
  // to 36 spread 200 values from 0 to 1.8, with 0 to 14 occurring six times and the others five.
  for (int i = 0; i < 200; ++i) plot.values.push_back((i % 37) * 0.05);
  return plot;
}

bool isWellFormedXml(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  // The last argument marks this as the final piece of text, so expat also reports elements left
  // open at the end; without it a truncated document would pass.
  const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

// Builds the stroke attribute as it stands in the SVG text, so that a curve can be found by a
// plain search. It has to match cairo's number format character for character.
std::string svgColour(std::uint8_t paletteColour) {
  const Rgb rgb = standardPalette[paletteColour];
  char text[64];
  auto percent = [](std::uint8_t v) {
    // cairo's form: six decimals, trailing zeros and point dropped.
    char part[16];
    std::snprintf(part, sizeof part, "%f", v * 100.0 / 255);
    std::string digits = part;
    // The decimal point stops the stripping: 255 gives "100.000000", then "100." and at last
    // "100", not "1". In the same way 0 ends as "0", while 66.666667 keeps its digits.
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
    return digits + "%";
  };
  // The strings returned by percent are temporaries that live until the end of this statement, so
  // their c_str pointers stay valid during the call.
  std::snprintf(text, sizeof text, "stroke:rgb(%s,%s,%s)", percent(rgb.r).c_str(),
                percent(rgb.g).c_str(), percent(rgb.b).c_str());
  return text;
}

TEST(Plot, AxisTitlesCarryTheirUnits) {
  EXPECT_EQ(axisTitle({"share of probe vehicles", "%"}), "share of probe vehicles (%)");
  EXPECT_EQ(axisTitle({"number of links", ""}), "number of links");
}

TEST(Plot, HistogramBinsCoverTheValues) {
  struct Case {
    std::vector<double> values;
    int binCount;
    double lowest, width;
    std::vector<int> counts;
  };
  // A value on an inner border goes to the upper bin: three times 2 with bins from 1.5, 0.5 wide,
  // gives {0, 3}. An empty list still yields usable bins, from 0 with width 1 and zero counts.
  const Case cases[] = {
      {{0, 1, 2, 3, 4}, 4, 0, 1, {1, 1, 1, 2}},  // the largest value in the last bin
      {{2, 2, 2}, 2, 1.5, 0.5, {0, 3}},          // all equal: one unit about the value
      {{}, 3, 0, 1, {0, 0, 0}},
      {{-1, 1}, 2, -1, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    const HistogramBins bins = histogramBins(c.values, c.binCount);
    EXPECT_DOUBLE_EQ(bins.lowest, c.lowest);
    EXPECT_DOUBLE_EQ(bins.width, c.width);
    EXPECT_EQ(bins.counts, c.counts) << c.values.size() << " values";
  }
}

TEST(Plot, CurvesAndHistogramsAreWrittenTheSameEveryTime) {
  const CurvePlot curves = receivedAgainstPenetration();
  const HistogramPlot histogram = receivedPerLink();
  for (ImageFormat format : {ImageFormat::svg, ImageFormat::png}) {
    const auto drawCurves = [&](cairo_t* cr) { drawCurvePlot(cr, curves); };
    const auto drawBars = [&](cairo_t* cr) { drawHistogram(cr, histogram); };
    const std::string curveBytes = renderImage(format, drawCurves, "curves");
    const std::string barBytes = renderImage(format, drawBars, "bars");
    EXPECT_EQ(renderImage(format, drawCurves, "curves again"), curveBytes) << extensionOf(format);
    EXPECT_EQ(renderImage(format, drawBars, "bars again"), barBytes) << extensionOf(format);
    // Only the SVG is readable text; for the PNG the comparison of bytes is the whole check.
    if (format == ImageFormat::svg) {
      EXPECT_TRUE(isWellFormedXml(curveBytes));
      EXPECT_TRUE(isWellFormedXml(barBytes));
      for (std::uint8_t c : {colour::blue, colour::red})
        EXPECT_NE(curveBytes.find(svgColour(c)), std::string::npos)
            << "a curve in " << svgColour(c);
    }
  }
}

TEST(Plot, APngIsThePageAtFourPixelsAPoint) {
  test::TestDirectory dir;
  writeCurvePlot(dir.file("curves.png"), ImageFormat::png, receivedAgainstPenetration());
  const DecodedPng png = decodePng(dir.file("curves.png"));
  ASSERT_TRUE(png.ok) << png.error;
  // At four pixels a point, 2560 by 1920 pixels is a page of 640 by 480 points.
  EXPECT_EQ(png.width, 2560);
  EXPECT_EQ(png.height, 1920);
  // A pixel just inside the corner lies clear of the axes and text. A channel is at most 255, so
  // the sum reaches 765 only when the three are full.
  const Rgb corner = png.at(2, 2);
  EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255) << "a white page";
}

}  // namespace
}  // namespace qelt
