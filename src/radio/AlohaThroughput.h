// The analytical slotted-ALOHA throughput: per section link the probe messages of one slot that
// at least one of the link's three nearest base stations receives, despite noise and the
// messages of every link (a collided message may still be captured).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "messages/MessageDensity.h"
#include "messages/SectionTravelTimes.h"
#include "messages/TransmissionParams.h"
#include "network/RoadNetwork.h"
#include "radio/BaseStations.h"
#include "radio/RadioParams.h"
#include "shell/Console.h"

namespace qelt {

// The squared distances (km^2) from a link's midpoint to the stations in the first, second and
// third place of its list; 0 where the place holds no station.
struct StationDistances {
  float d1 = 0;
  float d2 = 0;
  float d3 = 0;
};

// The list of a midpoint (km) among the stations (km, holes already left out), by its rules:
// the first three stations ordered by distance (a second or third station at distance 0 counts
// as none there), then every further station at a distance other than 0 takes the first place
// whose distance is larger, replacing (not moving down) the distance held there.
StationDistances nearestStationDistances(float xm, float ym, std::span<const StationKm> stations);

// One link's received loads in messages per slot: by its first, second and third station and
// by at least one of them (Q).
struct AlohaLinkLoads {
  float b1 = 0;
  float b2 = 0;
  float b3 = 0;
  float received = 0;  // Q
};

// What the calculation works on: per link i = 1..m (index 0 unused) its list and its offered
// load G, the station constant K used for every station, and the number of stations placed
// (0: nothing is received).
struct AlohaInput {
  std::vector<StationDistances> distances;
  std::vector<float> offeredLoad;
  float stationConstant = 0;
  int stationCount = 0;
};

// The received loads of every link (1..m, index 0 zeros). For each link the sums over all links
// k = 1..m of G(k) times the vulnerability weights run in the order of k, in single precision,
// so the result is the same for any number of threads; links are shared out over `threads`
// threads and eight at a time. The weight of two lists whose distances at one place are both 0
// (a midpoint on a station, against itself) is z / (1 + z).
std::vector<AlohaLinkLoads> computeAlohaLoads(const AlohaInput& input, const RadioParams& params,
                                              int threads);

// The same formulas as one plain loop over the link pairs: the reference the fast form agrees
// with exactly.
std::vector<AlohaLinkLoads> computeAlohaLoadsPlain(const AlohaInput& input,
                                                   const RadioParams& params);

// Received messages per km per minute of a link: Q / Len * S * 60; 0 for a link of length 0.
float receivedDensity(float received, float lengthKm, float slotsPerSecond);

// One line of "thrtable.out": i, Veh, G, B1, B2, B3, Q, sqrt d1, sqrt d2, sqrt d3.
std::string throughputTableLine(int link, float vehicles, float offeredLoad,
                                const AlohaLinkLoads& loads, const StationDistances& distances);

// What thranal's calculation gives per section link i = 1..m (index 0 holds zeros).
struct AlohaThroughputResult {
  std::vector<float> vehicles;              // Veh, the mean number of vehicles on the link
  std::vector<float> offeredLoad;           // G, probe messages per slot
  std::vector<StationDistances> distances;  // squared distances (km^2) of the link's list
  std::vector<AlohaLinkLoads> loads;        // B1, B2, B3 and Q, messages per slot
  std::vector<float> receivedDensity;       // Q / Len * S * 60, messages per km per minute
  std::vector<int> legendClass;             // receivedLegendClass; grey for a link of length 0
};

// The calculation of thranal without a screen. `traffic` is "tijdflow.sec" (loadSectionTraffic
// of the sections' working directory); its end nodes give each link's midpoint among the nodes
// of `sections`, whose link lengths give the densities. The stations of `table` that are not
// holes all take the station constant K. A record naming a node `sections` does not hold is a
// FatalError naming `trafficPath`. The quadratic pass runs on `threads` threads with the same
// result for any number.
AlohaThroughputResult computeAlohaThroughput(
    const RoadNetwork& sections, const std::vector<LinkTraffic>& traffic,
    const std::string& trafficPath, const BaseStationTable& table, const MapProjection& projection,
    float stationConstant, const RadioParams& params, const TransmissionParams& transmission,
    const DistinctiveAmounts& limits, int threads);

// Writes "thrtable.out" at `path`: the penetration as a fraction, then throughputTableLine of
// every link (formed on `threads` threads).
void writeThroughputTable(const std::string& path, float penetration,
                          const AlohaThroughputResult& result, int threads);

// thranal's calculation step without a screen, on the sectioned network of `workDir`: reads
// "tijdflow.sec" there, computes (computeAlohaThroughput) and writes "thrtable.out" byte for
// byte as the program does.
AlohaThroughputResult runAlohaThroughput(const std::string& workDir, const RoadNetwork& sections,
                                         const BaseStationTable& table,
                                         const MapProjection& projection, float stationConstant,
                                         const RadioParams& params,
                                         const TransmissionParams& transmission,
                                         const DistinctiveAmounts& limits, int threads);

// The calculation step of thranal on the received-traffic map that is on the screen:
// runAlohaThroughput, then per link the progress, its received messages per km per minute and
// the link drawn in its class against `limits` (a link of length 0 grey). Holes of the table
// are skipped. Returns those densities per link (1..m).
std::vector<float> analyseAlohaThroughput(Console& console, const std::string& workDir,
                                          const RoadNetwork& sections,
                                          const BaseStationTable& table,
                                          const MapProjection& projection, float stationConstant,
                                          const RadioParams& params,
                                          const TransmissionParams& transmission,
                                          const DistinctiveAmounts& limits, int threads);

}  // namespace qelt
