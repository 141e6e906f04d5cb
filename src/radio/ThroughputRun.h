// The program run that thranal and pollthr share around their calculation: propagation
// screens, transmission parameters, the probe-vehicle map, placement, the received-traffic
// legend, saving "transmit" and the demo loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "messages/MessageDensity.h"
#include "messages/TransmissionParams.h"
#include "network/RoadNetwork.h"
#include "radio/BaseStations.h"
#include "radio/RadioParams.h"
#include "shell/Launcher.h"

namespace qelt {

// Record 1 of "transmit" as the run uses it: an interval or slot rate of 0 or below (a newly
// imported network holds zeros) is replaced by its default, so that nothing divides by it.
TransmitRecord usableTransmitRecord(const TransmitRecord& record);

// The three values of the "current value" dialog, in the order it asks for them.
enum class TransmissionEntry { penetrationPercent, interval, slotsPerSecond };

// Why the dialog refuses a reply, or nullopt. It takes every reply (negative ones included):
// 0 keeps the current value instead.
std::optional<std::string> transmissionEntryRefusal(TransmissionEntry entry, float reply);

// Record 1 after the dialog: each reply of 0 keeps the value of `current`.
TransmitRecord keptTransmitRecord(const TransmitRecord& current, const TransmitRecord& replies);

// The "current value" dialog on the map screen: each value of `current` (record 1, penetration
// in percent) is shown on row 2 and asked on row 1; 0 or an empty reply keeps it. Returns the
// new parameters (penetration as a fraction).
TransmissionParams editTransmissionParams(Console& console, const TransmitRecord& current);

// The received-traffic legend with the program's title, repeated while the user changes the
// limits; the last screen stays for the calculation.
void showReceivedLegend(Console& console, RadioProgram program,
                        const TransmissionParams& transmission, DistinctiveAmounts& limits);

// Everything one pass hands to the calculation.
struct ThroughputPass {
  Console& console;
  const std::string& workDir;
  const RoadNetwork& sections;
  const MapProjection& projection;
  const RadioParams& radio;
  const TransmissionParams& transmission;
  BaseStationTable& table;
  const PlacementResult& placement;
  DistinctiveAmounts& limits;
  int threads;
};

// pollthr's coverage map, run between placement and the legend.
using CoverageStep = std::function<void(ThroughputPass&)>;
using CalculationStep = std::function<void(ThroughputPass&)>;

// The whole program: runs passes until the user declines another, then starts thrmenu
// (thranal) or mainmenu (pollthr). `coverage` may be empty.
[[noreturn]] void runThroughputProgram(ProgramContext& context, RadioProgram program,
                                       const CoverageStep& coverage,
                                       const CalculationStep& calculation);

}  // namespace qelt
