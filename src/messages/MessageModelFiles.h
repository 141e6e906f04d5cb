// The file step of the analytical message model, for msganal and for callers without a screen:
// "tijdflow.sec" built from the assignment's "tijdflow" and the section table, and the
// transmission parameters saved in record 1 of "transmit".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"
#include "network/RoadNetwork.h"

namespace qelt {

// What the model works on once its file step is done.
struct MessageModelInput {
  RoadNetwork sections;                     // "knopen.sec" and "schakels.sec" (16-bit values)
  std::vector<LinkTraffic> sectionTraffic;  // what "tijdflow.sec" holds now, 1-based
  TransmitRecords transmit;                 // "transmit" as read
};

// Reads "tijdflow", "schakels.sec" and "schakels.tmp" (readSectionTravelTimes), then
// "knopen.sec", "schakels.sec", the four values of "stuur.var" that msganal reads and
// "transmit"; only then writes "tijdflow.sec", so that a broken input is a FatalError naming it
// with every file as it was. `sectionTimesRead`, when given, is called after the first three
// files are read (msganal shows its input screen then).
MessageModelInput prepareMessageModel(const std::string& workDir,
                                      const std::function<void()>& sectionTimesRead = {});

// Record 1 of "transmit": the penetration in percent, the interval and the slot rate; the
// other records are written back as read.
void saveTransmissionParams(const std::string& workDir, const TransmissionParams& params);

}  // namespace qelt
