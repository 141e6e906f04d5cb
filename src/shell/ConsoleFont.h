// Glyphs of the console's two cell sizes, taken at build time from Debian's Lat15 VGA fonts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qelt {

namespace fonts {
struct GlyphCode {
  std::uint32_t code;
  std::uint16_t glyph;
};
struct FontTable {
  int height;
  const std::uint8_t* glyphs;  // height bytes per glyph, most significant bit leftmost
  const GlyphCode* codes;      // sorted by code
  std::size_t codeCount;
};
extern const FontTable vga14Table;
extern const FontTable vga16Table;
}  // namespace fonts

// The rows of the glyph for a character in the font of the given cell height (14 or 16): one
// byte per pixel row, the most significant bit leftmost. Characters the font lacks show as "?".
const std::uint8_t* glyphRows(int cellHeight, char32_t character);

}  // namespace qelt
