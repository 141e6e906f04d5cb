// Writing a network in the import layout: NAME ".net" and NAME ".hbt".
#pragma once

#include "network/RoadNetwork.h"

namespace qelt {

class DataWriter;

// N and the N positions, an empty second section (Z = 0), L and the L link records, then eight
// control numbers: three zeros and the five values of "stuur.var".
void writeNetFile(DataWriter& net, const RoadNetwork& network, const ControlValues& control);

// The leading number, then each origin's row from a new line, ten numbers to a line.
void writeHbtFile(DataWriter& hbt, const OdMatrix& demand);

}  // namespace qelt
