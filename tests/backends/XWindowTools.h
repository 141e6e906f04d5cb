// Test helper: looking at and closing X windows from outside, as a user or window manager would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/Palette.h"

namespace qelt {

// What the X server shows in a window.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// True when the X server `display` accepts a connection.
bool acceptsConnections(const std::string& display);

// The window's picture, or nothing when the window cannot be read.
std::optional<WindowPicture> capture(const std::string& display, unsigned long window);

// Asks the window to close, as a window manager does when its close button is pressed.
bool requestClose(const std::string& display, unsigned long window);

}  // namespace qelt
