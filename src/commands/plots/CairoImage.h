// Pictures drawn with cairo, written as SVG, PDF or PNG with nothing in them that changes from
// one run to the next.
#pragma once

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qelt {

enum class ImageFormat { svg, pdf, png };

// The file name extension of a format, without the point ("svg").
std::string_view extensionOf(ImageFormat format);
// The format an extension names ("svg", "pdf", "png"), or none.
std::optional<ImageFormat> imageFormatNamed(std::string_view name);

// Every picture is drawn on a page of the screen's size in points; a PNG holds it at
// pngPixelsPerPoint pixels per point (2560 x 1920).
inline constexpr double pageWidth = 640;
inline constexpr double pageHeight = 480;
inline constexpr double pngPixelsPerPoint = 4;

// Draws on a cairo context whose user space is the page, (0, 0) at the top left, in points.
using Drawing = std::function<void(cairo_t*)>;

// The bytes of the picture in `format`. The PDF carries no creation date; the SVG's element
// ids are numbered within the file (cairo numbers them over the whole process); the PNG holds
// no time. A failing cairo surface is a FatalError naming `what`.
std::string renderImage(ImageFormat format, const Drawing& drawing, const std::string& what);

// Writes the picture to `path` (through a temporary file renamed at the end).
void writeImage(const std::string& path, ImageFormat format, const Drawing& drawing);

// The SVG text with the ids cairo draws from its process-wide counters ("surface17",
// "image4") renumbered from 1 in their order in the text, references included.
std::string renumberSvgIds(std::string_view svg);

}  // namespace qelt
