// Rendering a drawing to the bytes of an SVG, PDF or PNG file.
#include "commands/plots/CairoImage.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cctype>
#include <map>
#include <memory>
#include <utility>

#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

// cairo hands over the file in pieces, in order, so each one is added to the end of the string
// behind `target`.
cairo_status_t appendBytes(void* target, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// cairo reports a failed creation through the status of the surface it returns, not through a null
// pointer, so the status has to be asked for.
void checkSurface(cairo_surface_t* surface, const std::string& what) {
  const cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw FatalError(what, std::string("cannot draw: ") + cairo_status_to_string(status));
}

void drawOn(cairo_surface_t* surface, double scale, const Drawing& drawing,
            const std::string& what) {
  checkSurface(surface, what);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  drawing(cr);
  // An error in a cairo context stays set and later calls do nothing, so one check after the whole
  // drawing is enough. The status is read before the context is destroyed, and the throw comes
  // after, so the context is released either way.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status != CAIRO_STATUS_SUCCESS)
    throw FatalError(what, std::string("cannot draw: ") + cairo_status_to_string(status));
}

// The prefixes of the ids cairo's SVG surface numbers from counters shared by the process.
constexpr std::string_view processWidePrefixes[] = {"surface", "image"};

}  // namespace

std::string_view extensionOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::svg:
      return "svg";
    case ImageFormat::pdf:
      return "pdf";
    case ImageFormat::png:
      return "png";
  }
  return "";
}

// Searches the extensions themselves, so names and extensions cannot drift apart. The comparison
// is exact: "SVG" finds nothing.
std::optional<ImageFormat> imageFormatNamed(std::string_view name) {
  for (ImageFormat format : {ImageFormat::svg, ImageFormat::pdf, ImageFormat::png})
    if (extensionOf(format) == name) return format;
  return std::nullopt;
}

// Numbers the ids of each prefix from 1 in order of first appearance, so the text does not depend
// on what the process drew before. The ids surface7, surface9 and again surface7 become surface1,
// surface2 and surface1, which keeps references and definitions together.
std::string renumberSvgIds(std::string_view svg) {
  std::map<std::pair<std::string_view, std::string_view>, int> numbers;
  std::map<std::string_view, int> used;
  std::string out;
  out.reserve(svg.size());
  std::size_t i = 0;
  while (i < svg.size()) {
    // An id is named after `id="` or `#`.
    const bool opensName = svg[i] == '#' || (svg.substr(i).starts_with("id=\""));
    // Skips the one character of `#` or the four of `id="`; the value is used only when a name
    // opens here.
    const std::size_t nameStart = svg[i] == '#' ? i + 1 : i + 4;
    bool replaced = false;
    if (opensName) {
      for (std::string_view prefix : processWidePrefixes) {
        if (!svg.substr(nameStart).starts_with(prefix)) continue;
        std::size_t digitsEnd = nameStart + prefix.size();
        while (digitsEnd < svg.size() && std::isdigit(static_cast<unsigned char>(svg[digitsEnd])))
          ++digitsEnd;
        const std::size_t digitsStart = nameStart + prefix.size();
        // A prefix without digits is not a numbered id and is copied unchanged.
        if (digitsEnd == digitsStart) continue;
        const auto key = std::pair{prefix, svg.substr(digitsStart, digitsEnd - digitsStart)};
        auto [at, isNew] = numbers.try_emplace(key, 0);
        // The 0 put in by try_emplace only holds the place until a new id gets the next number of
        // its prefix.
        if (isNew) at->second = ++used[prefix];
        out.append(svg.substr(i, nameStart - i));
        out.append(prefix);
        out.append(std::to_string(at->second));
        i = digitsEnd;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(svg[i++]);
  }
  return out;
}

std::string renderImage(ImageFormat format, const Drawing& drawing, const std::string& what) {
  // Declared before the surfaces so that it outlives them: a surface can still write to it while
  // being destroyed, also after a throw.
  std::string bytes;
  switch (format) {
    case ImageFormat::svg: {
      Surface surface(
          cairo_svg_surface_create_for_stream(appendBytes, &bytes, pageWidth, pageHeight));
      drawOn(surface.get(), 1, drawing, what);
      // The stream is complete only once the surface is finished, so the last status check and the
      // use of the bytes have to follow it.
      cairo_surface_finish(surface.get());
      checkSurface(surface.get(), what);
      return renumberSvgIds(bytes);
    }
    case ImageFormat::pdf: {
      Surface surface(
          cairo_pdf_surface_create_for_stream(appendBytes, &bytes, pageWidth, pageHeight));
      // cairo dates a PDF at its creation unless told otherwise; an empty date leaves it out.
      cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
      drawOn(surface.get(), 1, drawing, what);
      cairo_surface_finish(surface.get());
      checkSurface(surface.get(), what);
      return bytes;
    }
    case ImageFormat::png: {
      // This format has no transparency and the surface starts out black, so the drawing has to
      // paint its own background. The size is cut to whole pixels.
      Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                 static_cast<int>(pageWidth * pngPixelsPerPoint),
                                                 static_cast<int>(pageHeight * pngPixelsPerPoint)));
      // The scale lets the same drawing, laid out in points, fill the larger pixel surface.
      drawOn(surface.get(), pngPixelsPerPoint, drawing, what);
      const cairo_status_t status =
          cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes);
      if (status != CAIRO_STATUS_SUCCESS)
        throw FatalError(what, std::string("cannot write: ") + cairo_status_to_string(status));
      return bytes;
    }
  }
  return bytes;
}

void writeImage(const std::string& path, ImageFormat format, const Drawing& drawing) {
  // Rendering is finished before a writer for the path exists, so a drawing that fails throws
  // first, with the path in its message.
  const std::string bytes = renderImage(format, drawing, path);
  DataWriter writer(path);
  writer.writeText(bytes, Separator::tight);
  writer.close();
}

}  // namespace qelt
