// What follows a printed or written item: a line end, blanks up to the next 14-column zone, or
// nothing.
#pragma once

namespace qelt {

enum class Separator { lineEnd, zone, tight };

inline constexpr int zoneWidth = 14;

}  // namespace qelt
