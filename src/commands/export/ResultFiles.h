// What a network's working directory holds for the export: the network and every result file
// present, each checked against the network it claims to describe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "messages/MessageRecord.h"
#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"
#include "network/GeoReference.h"
#include "network/RoadNetwork.h"

namespace qelt {

// One line of "thrtable.out" (the fields of throughputTableLine): the vehicles and offered load
// of the link, what its first, second and third station receive and what at least one of them
// receives (messages per slot), and the distances to those stations (km, 0 for none).
struct ThroughputRecord {
  float vehicles = 0;
  float offeredLoad = 0;
  float b1 = 0, b2 = 0, b3 = 0;
  float received = 0;
  float distanceKm1 = 0, distanceKm2 = 0, distanceKm3 = 0;
};

// "thrtable.out": the penetration rate as a fraction, then the links 1..m (index 0 zeros).
struct ThroughputTable {
  float penetration = 0;
  std::vector<ThroughputRecord> links = std::vector<ThroughputRecord>(1);
};

// The records of "wfS.xy" or "sorts" up to their end line, at 0..n-1.
struct MessageList {
  float messageLength = 0;  // the header line, minutes
  std::vector<MessageRecord> records;
};

// Everything the export takes from a working directory. The network ("knopen", "schakels" as
// reals, "stuur.var") is always there; each result is there when its file is present, readable
// and written for the current network; otherwise `notes` holds a line saying why it is left out.
struct ResultFiles {
  std::string workDir;
  std::string networkName;  // the working directory's own name
  RoadNetwork network;
  ControlValues control;
  std::optional<RoadNetwork> sections;                     // "knopen.sec", "schakels.sec"
  std::optional<std::vector<SectionRecord>> sectionTable;  // "schakels.tmp", 1..L'
  std::optional<std::vector<LinkTraffic>> linkTraffic;     // "tijdflow", 1..L
  std::optional<std::vector<LinkTraffic>> sectionTraffic;  // "tijdflow.sec", 1..L'
  // Record 1 of "transmit", when its interval and slot rate allow a message density.
  std::optional<TransmissionParams> transmission;
  std::optional<ThroughputTable> throughput;     // "thrtable.out", 1..L'
  std::optional<MessageList> simulatedMessages;  // "wfS.xy"
  std::optional<MessageList> sortedMessages;     // "sorts"
  std::optional<GeoReference> geoReference;      // "lonlat"
  std::vector<std::string> notes;

  // Whether the map units can be turned into km ("stuur.var" gives a positive scale).
  bool hasKmScale() const { return control.mapUnitsPerKm > 0; }
};

// Reads the working directory `workDir` (a directory text ending with "/"). A missing or broken
// "knopen", "schakels" or "stuur.var" is a FatalError naming the file; a result file that cannot
// be read, or that holds another number of records than the network it belongs to has links
// (one written for an earlier sectioning or another version of the network), is left out with
// its note.
ResultFiles readResultFiles(const std::string& workDir);

// "thrtable.out" at `path`, fields wider than their pattern ("%1000") included: a FatalError
// naming it when it cannot be read or a line lacks a field.
ThroughputTable loadThroughputTable(const std::string& path);

// "wfS.xy" or "sorts" at `path`: the header, then records of five values up to the end line
// (five equal whole values, as the writers end them: 0 for "wfS.xy", 9999 for "sorts") or the
// end of the file. Vehicles are read as the nearest 32-bit integers, the other values as reals.
MessageList loadMessageList(const std::string& path, float endValue);

}  // namespace qelt
