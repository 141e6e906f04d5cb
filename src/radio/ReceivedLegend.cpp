// The received-traffic legend classes.
#include "radio/ReceivedLegend.h"

#include "shell/Palette.h"

namespace qelt {

// Leaves the comparison with the limits to distinctiveColour and only turns the colour it returns
// into a class number, with noLegendClass for other colours.
int receivedLegendClass(float density, const DistinctiveAmounts& limits) {
  switch (distinctiveColour(density, limits)) {
    case colour::red:
      return 1;
    case colour::green:
      return 2;
    case colour::blue:
      return 3;
    case colour::lightGrey:
      return greyLegendClass;
    default:
      return noLegendClass;
  }
}

}  // namespace qelt
