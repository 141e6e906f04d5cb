// The travel times and flows of the assignment per link ("tijdflow") and per section link
// ("tijdflow.sec"), and the step that derives the second from the first.
#pragma once

#include <string>
#include <vector>

#include "network/RoadNetwork.h"

namespace qelt {

// One record of "tijdflow" or "tijdflow.sec": the end nodes as written (not used by the
// readers), the travel time in minutes and the flow in vehicles per hour.
struct LinkTraffic {
  float from = 0;
  float to = 0;
  float travelTime = 0;
  float flow = 0;
};

// "tijdflow" / "tijdflow.sec": the count, then one record of four values per link, returned at
// indexes 1..count (index 0 holds zeros). A missing or short file, or a travel time that is
// negative or not finite, is a FatalError naming it (and the link).
std::vector<LinkTraffic> loadLinkTraffic(const std::string& path);

// Writes the count and the records 1..size-1, four values per line with zone separators.
void writeLinkTraffic(const std::string& path, const std::vector<LinkTraffic>& traffic);

// "tijdflow.sec" of `workDir` with its count checked against the section links of
// "schakels.sec": a file left from another sectioning is a FatalError that says so.
std::vector<LinkTraffic> loadSectionTraffic(const std::string& workDir, int sectionLinkCount);

// Every section gets an equal share of its parent link's travel time and the parent's full
// flow: section j of `sections` (1-based, as loadSectionTable returns them) becomes
// (from, to, T(k) / ns, F(k)) with k its parent link in `parentLinks`. A parent link number
// outside 1..n, or a section count below 1, is a FatalError naming `sectionTablePath` and the
// line: the sections and the assignment then come from different versions of the network.
std::vector<LinkTraffic> sectionTravelTimes(const std::vector<LinkTraffic>& parentLinks,
                                            const std::vector<SectionRecord>& sections,
                                            const std::string& sectionTablePath);

// Reads "tijdflow", the count of "schakels.sec" and "schakels.tmp" in `workDir` and returns
// what "tijdflow.sec" is to hold (sectionTravelTimes); writes nothing.
std::vector<LinkTraffic> readSectionTravelTimes(const std::string& workDir);

// readSectionTravelTimes, then "tijdflow.sec" rewritten with the result.
void buildSectionTravelTimes(const std::string& workDir);

}  // namespace qelt
