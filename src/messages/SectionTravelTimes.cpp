// Travel times and flows per link and per section link.
#include "messages/SectionTravelTimes.h"

#include <algorithm>

#include "network/NetworkChecks.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

// Records are appended one by one; a count beyond the file's size fails at its end.
constexpr int reserveLimit = 1 << 20;

int readCount(DataReader& reader, const char* what) {
  // The count is read as a floating-point number and rounded. Zero is accepted and leads to a
  // table with nothing but its unused entry 0.
  const int count = nearestInteger(reader.readNumber());
  if (count < 0)
    throw FatalError(reader.path(), "line 1: the " + std::string(what) + " count " +
                                        std::to_string(count) + " is negative");
  return count;
}

}  // namespace

// The result is indexed by link number: entry 0 is a blank filler, so size() is one more than the
// number of links. The other functions here rely on this layout.
std::vector<LinkTraffic> loadLinkTraffic(const std::string& path) {
  DataReader reader(path);
  const int count = readCount(reader, "link");
  std::vector<LinkTraffic> traffic(1);
  traffic.reserve(static_cast<std::size_t>(std::min(count, reserveLimit)) + 1);
  for (int i = 1; i <= count; ++i) {
    LinkTraffic link;
    // The values must be read in this order, from, to, travel time, flow, which is also the order
    // writeLinkTraffic puts them in.
    link.from = reader.readNumber();
    link.to = reader.readNumber();
    link.travelTime = reader.readNumber();
    link.flow = reader.readNumber();
    // Checked before the link is kept, with its number and file passed along to identify it.
    checkTravelTime(link.travelTime, i, path);
    traffic.push_back(link);
  }
  return traffic;
}

void writeLinkTraffic(const std::string& path, const std::vector<LinkTraffic>& traffic) {
  DataWriter writer(path);
  // Entry 0 is not counted. The test for an empty vector keeps the unsigned size from wrapping
  // round to a huge count.
  writer.writeNumber(static_cast<double>(traffic.empty() ? 0 : traffic.size() - 1));
  for (std::size_t i = 1; i < traffic.size(); ++i) {
    writer.writeNumber(traffic[i].from, Separator::zone);
    writer.writeNumber(traffic[i].to, Separator::zone);
    writer.writeNumber(traffic[i].travelTime, Separator::zone);
    // The last value of a link goes without the zone separator that joins the three before it.
    writer.writeNumber(traffic[i].flow);
  }
  writer.close();
}

std::vector<LinkTraffic> loadSectionTraffic(const std::string& workDir, int sectionLinkCount) {
  const std::string path = dataFilePath(workDir, "tijdflow.sec");
  std::vector<LinkTraffic> traffic = loadLinkTraffic(path);
  const int count = static_cast<int>(traffic.size()) - 1;
  // Section links are looked up by number, so a file with 120 of them against 118 expected would
  // pair times with the wrong links; it is refused instead.
  if (count != sectionLinkCount)
    throw FatalError(path, "holds " + std::to_string(count) +
                               " section links but \"schakels.sec\" " +
                               std::to_string(sectionLinkCount) +
                               ": the sections changed since the analytical message model ran");
  return traffic;
}

// Section link j of the result comes from entry j of the sections, so both share one numbering.
// Any bad entry ends the run with an error and no partial result is returned.
std::vector<LinkTraffic> sectionTravelTimes(const std::vector<LinkTraffic>& parentLinks,
                                            const std::vector<SectionRecord>& sections,
                                            const std::string& sectionTablePath) {
  const int parentCount = static_cast<int>(parentLinks.size()) - 1;
  std::vector<LinkTraffic> result(1);
  result.reserve(sections.size());
  for (std::size_t j = 1; j < sections.size(); ++j) {
    const SectionRecord& section = sections[j];
    const std::string line = "line " + std::to_string(j);
    // Must come before parentLinks is indexed; link 0 would otherwise pick up the blank filler
    // entry.
    if (section.link < 1 || section.link > parentCount)
      throw FatalError(sectionTablePath,
                       line + ", field 3: link number " + std::to_string(section.link) +
                           " is not a link of \"tijdflow\" (1.." + std::to_string(parentCount) +
                           "): the sections and the assignment come from different versions "
                           "of the network");
    // Keeps the division below from a zero or negative divisor.
    if (section.sectionCount < 1)
      throw FatalError(sectionTablePath, line + ", field 4: section count " +
                                             std::to_string(section.sectionCount) + " is below 1");
    const LinkTraffic& parent = parentLinks[static_cast<std::size_t>(section.link)];
    // The travel time is split evenly, but the flow is passed on whole, since the same traffic
    // crosses every section. A link with time 6 and flow 900 in 3 sections gives each section time
    // 2 and flow 900.
    result.push_back({static_cast<float>(section.from), static_cast<float>(section.to),
                      parent.travelTime / static_cast<float>(section.sectionCount), parent.flow});
  }
  return result;
}

std::vector<LinkTraffic> readSectionTravelTimes(const std::string& workDir) {
  const std::vector<LinkTraffic> parentLinks = loadLinkTraffic(dataFilePath(workDir, "tijdflow"));
  int sectionLinkCount = 0;
  {
    // Only the leading count is taken from this file; the inner block closes the reader before the
    // section table is loaded.
    DataReader reader(dataFilePath(workDir, "schakels.sec"));
    sectionLinkCount = readCount(reader, "link");
  }
  const std::string sectionTablePath = dataFilePath(workDir, "schakels.tmp");
  const std::vector<SectionRecord> sections = loadSectionTable(sectionTablePath, sectionLinkCount);
  return sectionTravelTimes(parentLinks, sections, sectionTablePath);
}

void buildSectionTravelTimes(const std::string& workDir) {
  // The travel times are read and checked in full before writeLinkTraffic opens its file, so a
  // failure in the input leaves an existing "tijdflow.sec" as it was.
  writeLinkTraffic(dataFilePath(workDir, "tijdflow.sec"), readSectionTravelTimes(workDir));
}

}  // namespace qelt
