// The speed classes of the message maps and their colours.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "shell/Palette.h"

namespace qelt {

// Speeds above the previous class's limit up to and including upToKmh have this colour.
struct SpeedClass {
  float upToKmh;
  std::uint8_t colour;
};

// The classes in rising order; the last one has no upper limit. 30 to 40 and 40 to 50 km/h
// share yellow.
inline constexpr std::array<SpeedClass, 8> speedClasses{{
    {10, colour::blue},
    {20, colour::red},
    {30, colour::lightRed},
    {40, colour::yellow},
    {50, colour::yellow},
    {90, colour::lightGreen},
    {100, colour::lightCyan},
    {std::numeric_limits<float>::infinity(), colour::lightBlue},
}};

// The colour of a message that reports `speedKmh`: blue up to 10 km/h, light blue above 100.
std::uint8_t speedClassColour(float speedKmh);

}  // namespace qelt
