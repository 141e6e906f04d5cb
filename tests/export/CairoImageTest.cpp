// The picture files: the same bytes for the same drawing, wherever in the process it is drawn.
#include <gtest/gtest.h>

#include "commands/plots/CairoImage.h"

namespace qelt {
namespace {

// Paints the page black, fills a red box from (10, 10) to (110, 60) and sets text with its
// baseline at y = 90. The text brings font and glyph data into the output beside the plain shape.
void drawBoxAndText(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_rectangle(cr, 10, 10, 100, 50);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_move_to(cr, 20, 90);
  cairo_show_text(cr, "flow/capacity");
}

TEST(CairoImage, TheSameDrawingGivesTheSameBytesInEveryFormat) {
  for (ImageFormat format : {ImageFormat::svg, ImageFormat::pdf, ImageFormat::png}) {
    const std::string first = renderImage(format, drawBoxAndText, "first");
    // Other surfaces in between move cairo's process-wide counters on.
    renderImage(ImageFormat::svg, drawBoxAndText, "between");
    // The names "first" and "second" differ, so equal bytes also show that the name passed in
    // leaves no mark in the picture.
    EXPECT_EQ(renderImage(format, drawBoxAndText, "second"), first) << extensionOf(format);
  }
}

TEST(CairoImage, ThePdfHasNoCreationDate) {
  const std::string pdf = renderImage(ImageFormat::pdf, drawBoxAndText, "pdf");
  // Two renderings within the same second would carry the same date, so the comparison of bytes
  // above could miss one; its absence is therefore checked by itself.
  EXPECT_EQ(pdf.find("CreationDate"), std::string::npos);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
}

TEST(CairoImage, SvgIdsAreNumberedWithinTheFile) {
  // Numbers run per prefix in order of first appearance: surface17 becomes 1 and surface9 becomes
  // 2, while image40 starts its own count at 1. A reference takes the new number of its id, or it
  // would point at nothing; glyph ids stay as they are.
  EXPECT_EQ(
      renumberSvgIds("<g id=\"surface17\"><use xlink:href=\"#surface17\"/>"
                     "<image id=\"image40\"/><g id=\"surface9\"/><use xlink:href=\"#glyph0-1\"/>"),
      "<g id=\"surface1\"><use xlink:href=\"#surface1\"/>"
      "<image id=\"image1\"/><g id=\"surface2\"/><use xlink:href=\"#glyph0-1\"/>");
  EXPECT_EQ(renumberSvgIds("fill:url(#surface)"), "fill:url(#surface)") << "no digits, no id";
}

TEST(CairoImage, FormatsByExtension) {
  EXPECT_EQ(imageFormatNamed("svg"), ImageFormat::svg);
  EXPECT_EQ(imageFormatNamed("png"), ImageFormat::png);
  // The match is case-sensitive, and a format that is not a picture gives nullopt rather than an
  // error.
  EXPECT_EQ(imageFormatNamed("PNG"), std::nullopt);
  EXPECT_EQ(imageFormatNamed("geojson"), std::nullopt);
}

}  // namespace
}  // namespace qelt
