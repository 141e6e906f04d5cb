// The colour of a reported speed.
#include "messages/SpeedClassColour.h"

namespace qelt {

std::uint8_t speedClassColour(float speedKmh) {
  for (const SpeedClass& speedClass : speedClasses)
    if (speedKmh <= speedClass.upToKmh) return speedClass.colour;
  return speedClasses.back().colour;  // not a number
}

}  // namespace qelt
