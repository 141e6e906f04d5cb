// What follows a printed or written item: a line end, blanks up to the next 14-column zone, or
// nothing.
#pragma once

namespace qelt {

enum class Separator { lineEnd, zone, tight };

inline constexpr int zoneWidth = 14;

// Where the item after a zone separator starts (0-based columns): at the first zone start the
// item from `itemStart` to `end` did not reach into; an empty item still takes its zone.
inline constexpr int nextZoneStart(int itemStart, int end) {
  int next = (end + zoneWidth - 1) / zoneWidth * zoneWidth;
  if (end == itemStart && end % zoneWidth == 0) next += zoneWidth;
  return next;
}

}  // namespace qelt
