/*
 * Finds a character by binary search in the font's sorted codes and returns a pointer into its
 * glyph bytes.
 */
#include "shell/ConsoleFont.h"

#include <algorithm>

namespace qelt {

namespace {

int glyphIndex(const fonts::FontTable& font, char32_t character) {
  const fonts::GlyphCode* end = font.codes + font.codeCount;
  const fonts::GlyphCode* found = std::lower_bound(
      font.codes, end, character,
      [](const fonts::GlyphCode& entry, char32_t code) { return entry.code < code; });
  if (found != end && found->code == character) return found->glyph;
  // The test for "?" ends the recursion: a font without it yields glyph 0.
  return character == U'?' ? 0 : glyphIndex(font, U'?');
}

}  // namespace

const std::uint8_t* glyphRows(int cellHeight, char32_t character) {
  const fonts::FontTable& font = cellHeight == 14 ? fonts::vga14Table : fonts::vga16Table;
  // At 16 rows per glyph, glyph 3 starts at byte 48.
  return font.glyphs + static_cast<std::size_t>(glyphIndex(font, character)) * font.height;
}

}  // namespace qelt
