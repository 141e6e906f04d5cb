// The 16 standard PC colours by number, and the RGB values the displays show for them.
#pragma once

#include <array>
#include <cstdint>

namespace qelt {

namespace colour {
// Each number is an index into standardPalette and a sum of bits: 1 blue, 2 green, 4 red, 8
// bright. Cyan is 1 + 2 = 3, and lightCyan 3 + 8 = 11.
inline constexpr std::uint8_t black = 0;
inline constexpr std::uint8_t blue = 1;
inline constexpr std::uint8_t green = 2;
inline constexpr std::uint8_t cyan = 3;
inline constexpr std::uint8_t red = 4;
inline constexpr std::uint8_t magenta = 5;
// The exception to the bit pattern: red + green at full strength would be a dark yellow, so the
// table halves green to 0x55.
inline constexpr std::uint8_t brown = 6;
inline constexpr std::uint8_t lightGrey = 7;
inline constexpr std::uint8_t darkGrey = 8;
inline constexpr std::uint8_t lightBlue = 9;
inline constexpr std::uint8_t lightGreen = 10;
inline constexpr std::uint8_t lightCyan = 11;
inline constexpr std::uint8_t lightRed = 12;
inline constexpr std::uint8_t lightMagenta = 13;
inline constexpr std::uint8_t yellow = 14;
inline constexpr std::uint8_t white = 15;
}  // namespace colour

// Table rows fill the channels by position, so changing their order here would swap colours
// without a compile error.
struct Rgb {
  std::uint8_t r, g, b;
};

// The VGA text-mode palette.
inline constexpr std::array<Rgb, 16> standardPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

}  // namespace qelt
