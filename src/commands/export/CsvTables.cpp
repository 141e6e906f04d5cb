// The columns of each table, and the text of its rows.
#include "commands/export/CsvTables.h"

#include <charconv>

#include "messages/MessageDensity.h"
#include "messages/SpeedClassColour.h"
#include "radio/AlohaThroughput.h"
#include "radio/BaseStations.h"
#include "shell/DataWriter.h"

namespace qelt {

namespace {

// The text already holds its commas and line ends, so it goes out in one piece with the tight
// separator.
void writeCsv(const std::string& path, const CsvText& csv) {
  DataWriter writer(path);
  writer.writeText(csv.text(), Separator::tight);
  writer.close();
}

std::string count(int n, const char* what) {
  return std::to_string(n) + " " + what;
}

// Serves both the nodes and the section nodes. Element 0 of the list is not a node: numbering
// starts at 1 and the index is the node number. `outDir` must end in a separator, as the name is
// appended directly.
ExportedFile writeNodes(const std::vector<Node>& nodes, const ResultFiles& files,
                        const std::string& outDir, const char* name, const char* source) {
  std::vector<std::string_view> header{"node", "x (map units)", "y (map units)"};
  // The same condition guards the two km fields in the loop; header and rows must agree on it or
  // the columns shift.
  if (files.hasKmScale()) header.insert(header.end(), {"x (km)", "y (km)"});
  CsvText csv(header);
  const MapProjection projection = mapProjectionOf(files.control);
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    csv.add(static_cast<int>(i)).add(nodes[i].x).add(nodes[i].y);
    if (files.hasKmScale()) csv.add(projection.kmX(nodes[i].x)).add(projection.kmY(nodes[i].y));
    csv.endRow();
  }
  writeCsv(outDir + name, csv);
  return {name, count(csv.rowCount(), "nodes of ") + source};
}

// Link i of the network and record i of the assignment belong together, both counted from 1, so
// the traffic list must be as long as the link list.
ExportedFile writeLinks(const ResultFiles& files, const std::string& outDir) {
  std::vector<std::string_view> header{"link",
                                       "from node",
                                       "to node",
                                       "capacity (vehicles per hour)",
                                       "free-flow time (minutes)",
                                       "length (km)"};
  const auto& traffic = files.linkTraffic;
  if (traffic) {
    header.insert(header.end(),
                  {"travel time (minutes)", "flow (vehicles per hour)", "flow/capacity"});
  }
  CsvText csv(header);
  const auto& links = files.network.links;
  for (std::size_t i = 1; i < links.size(); ++i) {
    const Link& link = links[i];
    csv.add(static_cast<int>(i)).add(link.from).add(link.to).add(link.capacity).add(link.tMin);
    csv.add(link.lengthKm);
    if (traffic) {
      const LinkTraffic& record = (*traffic)[i];
      csv.add(record.travelTime).add(record.flow);
      // A link without capacity has no ratio. The empty field keeps the row as long as the header
      // and avoids a division by zero.
      if (link.capacity != 0) {
        csv.add(record.flow / link.capacity);
      } else {
        csv.addEmpty();
      }
    }
    csv.endRow();
  }
  writeCsv(outDir + "links.csv", csv);
  return {"links.csv", count(csv.rowCount(), "links of \"schakels\"") +
                           (traffic ? " with the assignment's \"tijdflow\"" : "")};
}

// Needs files.sections, which it uses unchecked; writeCsvTables calls it only when they are there.
// Each further group of columns depends on its own optional input, and the loop must test the same
// conditions in the same order as the header.
ExportedFile writeSectionLinks(const ResultFiles& files, const std::string& outDir) {
  const RoadNetwork& sections = *files.sections;
  const auto& table = files.sectionTable;
  const auto& traffic = files.sectionTraffic;
  // The density takes both inputs: travel time and flow give the vehicles on the link, and the
  // transmission data turn these into an offered load and then into messages per minute.
  const bool hasDensity = traffic && files.transmission;
  const auto& throughput = files.throughput;
  // The received messages come per slot, so converting them to minutes needs the slot rate of the
  // transmission data. Without it the received columns still appear, but not this one.
  const bool hasReceivedDensity = throughput && files.transmission;
  std::vector<std::string_view> header{"section link", "from node", "to node"};
  if (table) header.insert(header.end(), {"link", "sections of the link"});
  header.insert(header.end(), {"length (km)", "capacity (vehicles per hour)"});
  if (traffic) header.insert(header.end(), {"travel time (minutes)", "flow (vehicles per hour)"});
  if (hasDensity) {
    header.insert(header.end(), {"vehicles", "offered load (messages per slot)",
                                 "message density (messages per km per minute)"});
  }
  if (throughput) {
    header.insert(
        header.end(),
        {"received by station 1 (messages per slot)", "received by station 2 (messages per slot)",
         "received by station 3 (messages per slot)", "received (messages per slot)"});
    if (hasReceivedDensity) header.push_back("received messages per km per minute");
    header.insert(header.end(), {"distance to station 1 (km)", "distance to station 2 (km)",
                                 "distance to station 3 (km)"});
  }
  CsvText csv(header);
  for (std::size_t i = 1; i < sections.links.size(); ++i) {
    const Link& link = sections.links[i];
    csv.add(static_cast<int>(i)).add(link.from).add(link.to);
    if (table) csv.add((*table)[i].link).add((*table)[i].sectionCount);
    csv.add(link.lengthKm).add(link.capacity);
    if (traffic) csv.add((*traffic)[i].travelTime).add((*traffic)[i].flow);
    if (hasDensity) {
      // A chain in which each result feeds the next: vehicles, then the load they offer per slot,
      // then that load spread over the length of the link.
      const float vehicles = vehiclesOnLink((*traffic)[i].travelTime, (*traffic)[i].flow);
      const float load = offeredLoad(vehicles, *files.transmission);
      csv.add(vehicles).add(load).add(
          messageDensity(load, link.lengthKm, files.transmission->slotsPerSecond));
    }
    if (throughput) {
      // Indexed by the section link number like the other tables, with element 0 unused.
      const ThroughputRecord& record = throughput->links[i];
      csv.add(record.b1).add(record.b2).add(record.b3).add(record.received);
      if (hasReceivedDensity) {
        csv.add(
            receivedDensity(record.received, link.lengthKm, files.transmission->slotsPerSecond));
      }
      csv.add(record.distanceKm1).add(record.distanceKm2).add(record.distanceKm3);
    }
    csv.endRow();
  }
  writeCsv(outDir + "section-links.csv", csv);
  // Lists the sources in the order of their columns, under the same conditions that added them.
  std::string what = count(csv.rowCount(), "section links of \"schakels.sec\"");
  if (traffic) what += ", \"tijdflow.sec\"";
  if (hasDensity) what += ", message densities";
  if (throughput) what += ", \"thrtable.out\"";
  return {"section-links.csv", what};
}

// Used for the simulated and for the sorted messages, and keeps the order in which the records
// stand. Unlike nodes and links, the records start at element 0, so the loop takes them all.
ExportedFile writeMessages(const MessageList& messages, const ResultFiles& files,
                           const std::string& outDir, const char* name, const char* source) {
  std::vector<std::string_view> header{"vehicle", "minute", "x (map units)", "y (map units)"};
  if (files.hasKmScale()) header.insert(header.end(), {"x (km)", "y (km)"});
  header.insert(header.end(), {"speed (km/h)", "speed class (km/h)"});
  CsvText csv(header);
  const MapProjection projection = mapProjectionOf(files.control);
  for (const MessageRecord& record : messages.records) {
    csv.add(static_cast<int>(record.vehicle)).add(record.time).add(record.x).add(record.y);
    if (files.hasKmScale()) csv.add(projection.kmX(record.x)).add(projection.kmY(record.y));
    // The label is a temporary string, but add copies its characters before the statement ends.
    csv.add(record.speed).add(speedClassLabel(record.speed));
    csv.endRow();
  }
  writeCsv(outDir + name, csv);
  return {name, count(csv.rowCount(), "messages of ") + source};
}

}  // namespace

// Writes the names through add and endRow, so the header gets the same commas and line end as the
// rows. endRow has counted it as a row, hence the reset: the counts shown to the user are of data
// rows.
CsvText::CsvText(const std::vector<std::string_view>& header) {
  for (std::string_view name : header) add(name);
  endRow();
  rows_ = 0;
}

// Called at the start of every field. It puts a comma before each field but the first of a row, so
// three fields get two commas and none trails at the end.
void CsvText::separate() {
  if (rowStarted_) text_.push_back(',');
  rowStarted_ = true;
}

CsvText& CsvText::add(float value) {
  separate();
  char digits[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, 0.1f
  // as "0.1", and uses a point whatever the locale. 32 characters are enough for any float. No
  // terminator is written, so the end comes from result.ptr.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, result.ptr);
  return *this;
}

CsvText& CsvText::add(int value) {
  separate();
  // The longest int, -2147483648, takes 11 characters.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, result.ptr);
  return *this;
}

// The text goes in unquoted, so it must not hold a comma, a double quote or a line break. The
// header names and speed labels in this file hold none.
CsvText& CsvText::add(std::string_view text) {
  separate();
  text_.append(text);
  return *this;
}

// Marks the field as begun without writing a value: after "7" the row reads "7,", and the next
// field adds its own comma.
CsvText& CsvText::addEmpty() {
  separate();
  return *this;
}

// CSV files conventionally end their lines with CR LF. Clearing the flag lets the next row begin
// without a comma.
void CsvText::endRow() {
  text_.append("\r\n");
  rowStarted_ = false;
  ++rows_;
}

// Finds the first class whose upper bound is not below the speed, so the classes must stand in
// rising order. With bounds 50, 80 and 120, for example, 45 gives "<=50", 80 gives "50-80" and 100
// gives ">80". A speed above the last bound gets an empty label.
std::string speedClassLabel(float speedKmh) {
  if (speedKmh != speedKmh) return "";  // not a number: no class
  // Appended piece by piece: g++ 12 warns falsely of an overlap in "<=" + std::to_string().
  std::string label;
  float below = 0;
  for (const SpeedClass& speedClass : speedClasses) {
    if (speedKmh <= speedClass.upToKmh) {
      // Still 0 only in the first class, as long as that class has a bound above 0.
      if (below == 0) {
        label = "<=";
        label += std::to_string(static_cast<int>(speedClass.upToKmh));
      } else if (speedClass.upToKmh == speedClasses.back().upToKmh) {
        // The last class is shown as open: only the bound below it is printed.
        label = ">";
        label += std::to_string(static_cast<int>(below));
      } else {
        label = std::to_string(static_cast<int>(below));
        label += '-';
        label += std::to_string(static_cast<int>(speedClass.upToKmh));
      }
      return label;
    }
    // The upper bound of a class that was passed over is the lower bound of the next.
    below = speedClass.upToKmh;
  }
  return label;
}

// Returns the files in the order written. Nodes and links are always there; the section and
// message tables follow only if their data were read, and each optional is tested before it is
// dereferenced.
std::vector<ExportedFile> writeCsvTables(const ResultFiles& files, const std::string& outDir) {
  std::vector<ExportedFile> written;
  written.push_back(writeNodes(files.network.nodes, files, outDir, "nodes.csv", "\"knopen\""));
  written.push_back(writeLinks(files, outDir));
  if (files.sections) {
    written.push_back(
        writeNodes(files.sections->nodes, files, outDir, "section-nodes.csv", "\"knopen.sec\""));
    written.push_back(writeSectionLinks(files, outDir));
  }
  if (files.simulatedMessages) {
    written.push_back(
        writeMessages(*files.simulatedMessages, files, outDir, "messages.csv", "\"wfS.xy\""));
  }
  if (files.sortedMessages) {
    written.push_back(writeMessages(*files.sortedMessages, files, outDir, "sorted-messages.csv",
                                    "\"sorts\" in time order"));
  }
  return written;
}

}  // namespace qelt
