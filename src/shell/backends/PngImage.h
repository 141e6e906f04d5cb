// The screen as a PNG image: a 16-entry palette, one entry per palette index as it is shown.
#pragma once

#include <string>

#include "shell/Raster.h"

namespace qelt {

// The PNG file content of the screen at its mode's size (640 x 350 or 640 x 480), or at a whole
// multiple of it, each pixel a square of scale x scale. Palette entry
// i holds the colour shown for index i, so index 0 carries the current background colour.
// Encoded for speed: 4-bit indices, no row filters, fast compression. Throws FatalError when libpng
// fails.
std::string encodePng(const Raster& screen, int scale = 1);

// Writes encodePng(screen, scale) to `path` atomically; throws FatalError(path, problem) on
// failure.
void writePng(const Raster& screen, const std::string& path, int scale = 1);

}  // namespace qelt
