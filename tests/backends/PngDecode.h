// Test helper: a PNG file decoded with libpng into RGB, with its palette size.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/Palette.h"

namespace qelt {

// Reads a PNG with libpng's simplified API in two steps: first the header, which gives size and
// palette facts, then the pixels converted to RGB. On failure ok stays false and error holds
// libpng's message, so callers check ok before they look at pixels.
struct DecodedPng {
  bool ok = false;
  std::string error;
  int width = 0;
  int height = 0;
  bool hasPalette = false;
  int paletteEntries = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes per pixel, row after row

  Rgb at(int x, int y) const {
    // In an image 640 wide, (5, 5) is pixel 5 * 640 + 5 = 3205 and starts at byte 9615.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline DecodedPng decodePng(const std::string& path) {
  DecodedPng out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    out.error = image.message;
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // Must be read before format is overwritten below, which asks libpng for plain RGB and loses the
  // file's own layout.
  out.hasPalette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  out.paletteEntries = static_cast<int>(image.colormap_entries);
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    out.error = image.message;
    png_image_free(&image);
    return out;
  }
  out.ok = true;
  return out;
}

inline bool operator==(const Rgb& a, const Rgb& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return os << text;
}

}  // namespace qelt
