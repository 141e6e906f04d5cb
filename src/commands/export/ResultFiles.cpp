// Reading the working directory for the export, file by file, with the checks that keep a result
// off the links it was not computed for.
#include "commands/export/ResultFiles.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "network/GeoReference.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

bool present(const std::string& workDir, const char* name) {
  std::error_code error;
  return std::filesystem::is_regular_file(dataFilePath(workDir, name), error);
}

// Gives, for example, "tijdflow: 40 records, but "schakels" has 42 links: written for another
// version of the network; left out".
std::string countMismatch(const char* file, int records, const char* owner, int links,
                          const char* meaning) {
  return std::string(file) + ": " + std::to_string(records) + " records, but \"" + owner +
         "\" has " + std::to_string(links) + " links: written for " + meaning + "; left out";
}

// Runs `load` for an optional result file; a file that cannot be read becomes a note.
template <typename Load>
auto readOptional(ResultFiles& files, const char* name, Load load)
    -> std::optional<decltype(load())> {
  // An absent file is normal and leaves no note; one that is present but broken does. Only
  // FatalError is turned into a note.
  if (!present(files.workDir, name)) return std::nullopt;
  try {
    return load();
  } catch (const FatalError& error) {
    files.notes.push_back(std::string(name) + ": cannot be read (" + error.problem() +
                          "); left out");
    return std::nullopt;
  }
}

// A path ending in "/" has an empty file name, so the last folder is taken from its parent path:
// "/data/town/" gives "town".
std::string directoryName(const std::string& workDir) {
  std::filesystem::path path(workDir);
  if (!path.has_filename()) path = path.parent_path();
  return path.filename().string();
}

}  // namespace

// "thrtable.out" is written through number patterns: a value wider than its pattern keeps all its
// digits behind a "%" (link numbers from 1000 on, say), which the data files' reader refuses.
// The table is read by its blank-separated fields, each with that mark dropped.
ThroughputTable loadThroughputTable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw FatalError(path, "file not found");
  ThroughputTable table;
  std::string line;
  int lineNumber = 0;
  // Splits the current `line` into exactly `wanted` numbers, or throws with the line number.
  auto fieldsOf = [&](std::size_t wanted) {
    std::vector<float> values;
    std::istringstream fields(line);
    std::string field;
    while (fields >> field) {
      if (field.front() == '%') field.erase(0, 1);
      char* end = nullptr;
      const float value = std::strtof(field.c_str(), &end);
      // A lone "%" is empty by now, and strtof would stop at its end without complaint, hence the
      // test for an empty field. The test of `*end` refuses trailing characters, as in "12x", and
      // isfinite refuses "nan", "inf" and a value too large for a float.
      if (field.empty() || *end != '\0' || !std::isfinite(value))
        throw FatalError(
            path, "line " + std::to_string(lineNumber) + ": \"" + field + "\" is not a number");
      values.push_back(value);
    }
    if (values.size() != wanted)
      throw FatalError(path, "line " + std::to_string(lineNumber) + ": " +
                                 std::to_string(values.size()) + " fields, not " +
                                 std::to_string(wanted));
    return values;
  };
  while (std::getline(file, line)) {
    ++lineNumber;
    // The CR of a CR LF line end has to go first, or a blank line would not pass the test for
    // blanks below and would be refused as having 0 fields.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1) {
      table.penetration = fieldsOf(1)[0];
      continue;
    }
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    // The link number v[0] is checked as a number but not kept: the rows are matched to the
    // section links by their order.
    const std::vector<float> v = fieldsOf(10);  // the link number first
    table.links.push_back({v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
  }
  if (lineNumber == 0) throw FatalError(path, "the file is empty");
  return table;
}

// Reads the message length, then records of five numbers up to an end line or the end of the file.
// `endValue` differs by file: 0 for the simulated messages, 9999 for the sorted ones.
MessageList loadMessageList(const std::string& path, float endValue) {
  DataReader reader(path);
  MessageList list;
  list.messageLength = reader.readNumber();
  while (!reader.atEnd()) {
    MessageRecord record;
    record.vehicle = reader.readLong();
    record.time = reader.readNumber();
    record.x = reader.readNumber();
    record.y = reader.readNumber();
    record.speed = reader.readNumber();
    // All five numbers must equal the end value, so a genuine record with, say, time 0 does not
    // end the list.
    const bool isEndLine = static_cast<float>(record.vehicle) == endValue &&
                           record.time == endValue && record.x == endValue &&
                           record.y == endValue && record.speed == endValue;
    if (isEndLine) break;
    list.records.push_back(record);
  }
  return list;
}

// The network and "stuur.var" are required, and a FatalError from reading them goes on to the
// caller. The result files after them are optional: a broken or mismatched one is dropped with a
// note, so the rest can still be exported.
ResultFiles readResultFiles(const std::string& workDir) {
  ResultFiles files;
  files.workDir = workDir;
  files.networkName = directoryName(workDir);
  files.network = loadRoadNetwork(workDir, ValueForm::real);
  files.control =
      loadControlValues(dataFilePath(workDir, "stuur.var"), ControlValuesRead::firstFour);
  const int linkCount = files.network.linkCount();
  if (!files.hasKmScale()) {
    files.notes.push_back(
        "stuur.var: no positive map scale, so no km: the maps and the km columns are left out");
  }

  // Both files of the sectioning are needed, and the results per section link are read only inside
  // this branch, as they mean nothing without it. A broken sectioning is an error and not a note.
  if (present(workDir, "knopen.sec") && present(workDir, "schakels.sec")) {
    files.sections = loadSectionedNetwork(workDir, ValueForm::real);
    const int sectionCount = files.sections->linkCount();
    files.sectionTable = readOptional(files, "schakels.tmp", [&] {
      return loadSectionTable(dataFilePath(workDir, "schakels.tmp"), sectionCount);
    });
    auto traffic = readOptional(files, "tijdflow.sec", [&] {
      return loadLinkTraffic(dataFilePath(workDir, "tijdflow.sec"));
    });
    // Element 0 is unused, so the records number one less than the size. The GeoJSON writer
    // indexes the traffic by link number, and this check keeps those indices in range.
    if (traffic && static_cast<int>(traffic->size()) - 1 != sectionCount) {
      files.notes.push_back(countMismatch("tijdflow.sec", static_cast<int>(traffic->size()) - 1,
                                          "schakels.sec", sectionCount, "an earlier sectioning"));
      traffic.reset();
    }
    files.sectionTraffic = std::move(traffic);
    auto throughput = readOptional(files, "thrtable.out", [&] {
      return loadThroughputTable(dataFilePath(workDir, "thrtable.out"));
    });
    if (throughput && static_cast<int>(throughput->links.size()) - 1 != sectionCount) {
      files.notes.push_back(countMismatch("thrtable.out",
                                          static_cast<int>(throughput->links.size()) - 1,
                                          "schakels.sec", sectionCount, "an earlier sectioning"));
      throughput.reset();
    }
    files.throughput = std::move(throughput);
  }

  auto traffic = readOptional(files, "tijdflow",
                              [&] { return loadLinkTraffic(dataFilePath(workDir, "tijdflow")); });
  if (traffic && static_cast<int>(traffic->size()) - 1 != linkCount) {
    files.notes.push_back(countMismatch("tijdflow", static_cast<int>(traffic->size()) - 1,
                                        "schakels", linkCount, "another version of the network"));
    traffic.reset();
  }
  files.linkTraffic = std::move(traffic);

  const auto records =
      readOptional(files, "transmit", [&] { return readTransmitRecords(workDir); });
  if (records) {
    const TransmissionParams params = transmissionParamsOf((*records)[0]);
    // Parameters that are not positive are treated as missing. The note is only given where there
    // are results that densities could have been worked out from, so this comes after the section
    // results are read.
    if (params.interval > 0 && params.slotsPerSecond > 0) {
      files.transmission = params;
    } else if (files.sectionTraffic || files.throughput) {
      files.notes.push_back(
          "transmit: record 1 holds no positive interval and slot rate (no message model has "
          "saved its parameters yet): no message densities");
    }
  }

  files.simulatedMessages = readOptional(
      files, "wfs.xy", [&] { return loadMessageList(dataFilePath(workDir, "wfS.xy"), 0); });
  files.sortedMessages = readOptional(
      files, "sorts", [&] { return loadMessageList(dataFilePath(workDir, "sorts"), 9999); });
  if (auto reference = readOptional(files, geoReferenceFileName, [&] {
        return readGeoReference(dataFilePath(workDir, geoReferenceFileName));
      }))
    files.geoReference = *reference;
  return files;
}

}  // namespace qelt
