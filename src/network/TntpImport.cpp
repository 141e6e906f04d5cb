// Reading, conversion and writing of TNTP networks.
#include "network/TntpImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>

#include "network/ImportFiles.h"
#include "network/ImportNetwork.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace fs = std::filesystem;

namespace {

// Great-circle distances and projected positions share this radius, and the geo reference carries
// it along, so all three describe the same sphere.
constexpr double earthRadiusKm = 6371.0088;
constexpr double degree = 3.14159265358979323846 / 180;
// At a scale of 10 map units per km, one km takes 10 units across but 7 units down.
constexpr double yFactor = 0.7;  // the map's vertical squeeze

// The map area the ground is fitted into.
constexpr double mapLeft = 80;
// With mapLeft this gives a width of 550 units for the ground to fill.
constexpr double mapRight = 630;
constexpr double mapTop = 30;
// Map y grows downwards, so the southern edge of the ground lies towards this value; the usable
// height is 280 units.
constexpr double mapBottom = 310;

constexpr int nameWidth = 8;  // "filebib" lines start with the name padded to this

// ---- Text of the TNTP files

struct TextLine {
  // Kept with the text because blank and comment lines are skipped later, while a report must
  // still name the line as an editor counts it.
  int number = 0;  // 1-based
  std::string text;
};

// A TNTP file, which must be a regular file: a device such as /dev/zero would be read without end,
// and a FIFO would wait for a writer.
void checkRegularFile(const std::string& path) {
  // With an error_code, status() reports a failure in its result instead of throwing. A path whose
  // status cannot be determined therefore also ends as "file not found" below.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) throw FatalError(path, "file not found");
  if (fs::is_directory(status)) throw FatalError(path, "cannot read: it is a directory");
  if (!fs::is_regular_file(status))
    throw FatalError(path, "cannot read: it is not a regular file (a device, a FIFO or a socket)");
}

// Splits the file at "\n" and strips a "\r" before it, so files with either line ending give the
// same text. An empty file gives no lines at all, which the callers allow for when they name a
// last line.
std::vector<TextLine> readLines(const std::string& path) {
  checkRegularFile(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FatalError(path, "cannot read the file");
  std::vector<TextLine> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Editors on some systems begin a UTF-8 file with a byte-order mark.
    if (number == 0 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // The number is raised before it is stored, so the first line is 1. The moved-from string is
    // refilled by the next getline.
    lines.push_back({++number, std::move(text)});
  }
  // Reaching the end of the file also stops the loop but sets only the end and fail bits; bad()
  // singles out a real read error, which would otherwise pass for a shorter file.
  if (in.bad()) throw FatalError(path, "cannot read the file");
  return lines;
}

// "\n" is absent because readLines has already split the text there.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's characters, so it may be used only as long as the line it
// came from is held.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line without its comment ("~" to the end of the line).
std::string_view withoutComment(std::string_view text) {
  // Without a "~", find gives npos and substr keeps the whole line.
  return trimmed(text.substr(0, text.find('~')));
}

// The blank-separated values of a record, up to its ";".
std::vector<std::string_view> recordValues(std::string_view text) {
  // Anything after the first ";" is dropped: "1 2 900 ; 5" holds three values.
  text = text.substr(0, text.find(';'));
  std::vector<std::string_view> values;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) values.push_back(text.substr(start, i - start));
  }
  return values;
}

// Accepts a text only when all of it is one finite number: "12abc", an empty text, "inf" and "nan"
// are refused. The text must already be trimmed, since from_chars skips no blanks. `value` may
// have been changed even when the result is false.
bool parseNumber(std::string_view text, double& value) {
  // from_chars does not take a leading "+", which number files may carry.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // from_chars ignores the locale, so the decimal sign is a point on every system.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string lineText(int line) {
  return "line " + std::to_string(line);
}

// The text as a report quotes it: shortened, with control characters shown as "?", so that a
// binary file still gives a one-line report.
std::string inQuotes(std::string_view text) {
  // Counted in bytes: a text of 45 bytes is cut to its first 40, followed by "...".
  constexpr std::size_t longestQuote = 40;
  std::string quoted(text.substr(0, longestQuote));
  for (char& c : quoted) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and letters in
    // UTF-8 would turn into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (text.size() > longestQuote) quoted += "...";
  return "\"" + quoted + "\"";
}

// A number, or the failure naming the line and what the value is (`what`: "value 3").
double numberAt(const std::string& path, int line, const std::string& what, std::string_view text) {
  double value = 0;
  if (!parseNumber(text, value))
    throw FatalError(path,
                     lineText(line) + ", " + what + ": " + inQuotes(text) + " is not a number");
  return value;
}

// The index counts from 0, the report from 1: index 2 is "value 3".
std::string valueNumber(std::size_t index) {
  return "value " + std::to_string(index + 1);
}

// The bound of 2e9 lies below the largest 32-bit int (2,147,483,647), so callers may cast a value
// that passes to int without overflow. "3.0" passes, "3.5" does not.
bool isWhole(double value) {
  return value == std::floor(value) && std::fabs(value) < 2e9;
}

// Ten significant digits without trailing zeros: node 12 appears as "12", not "12.000000", and a
// coordinate keeps enough digits to be found again in its file.
std::string shown(double value) {
  std::ostringstream out;
  out.precision(10);
  out << value;
  return out.str();
}

// ---- Metadata

struct MetadataValue {
  std::string text;
  // The line of the tag, so that a value refused later can still be reported where it stands.
  int line = 0;
};

// The tags keep the order of the file and may include names that no reader asks for; such tags are
// accepted and ignored.
struct Metadata {
  std::vector<std::pair<std::string, MetadataValue>> tags;  // tag text in upper case
  int endLine = 0;                                          // the line of <END OF METADATA>
  std::size_t bodyStart = 0;                                // index of the first line after it

  // `tag` must be given in upper case, as the names are stored. When a tag occurs twice, the first
  // one counts. The pointer leads into `tags` and is valid only while this object lives unchanged.
  const MetadataValue* find(std::string_view tag) const {
    for (const auto& [name, value] : tags)
      if (name == tag) return &value;
    return nullptr;
  }
};

// Changes just the letters a to z, independent of the locale; bytes of other characters stay as
// they are.
std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// Collects "<NAME> value" lines up to <END OF METADATA>, skipping those that are empty once the
// comment is gone. The first other line ends the reading with a failure, so a file without
// metadata is refused at its first record rather than at its end.
Metadata readMetadata(const std::string& path, const std::vector<TextLine>& lines) {
  Metadata metadata;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = withoutComment(lines[i].text);
    if (text.empty()) continue;
    const std::size_t close = text.find('>');
    if (text.front() != '<' || close == std::string_view::npos) {
      throw FatalError(path, lineText(lines[i].number) +
                                 ": not a metadata line \"<NAME> value\", and no <END OF "
                                 "METADATA> came before it");
    }
    // The text between the brackets: "<number of links> 76" is stored as the tag "NUMBER OF LINKS"
    // with the value "76".
    std::string tag = upperCase(trimmed(text.substr(1, close - 1)));
    if (tag == "END OF METADATA") {
      metadata.endLine = lines[i].number;
      // May equal lines.size() when nothing follows; the loops over the body then run zero times.
      metadata.bodyStart = i + 1;
      return metadata;
    }
    metadata.tags.push_back(
        {std::move(tag), {std::string(trimmed(text.substr(close + 1))), lines[i].number}});
  }
  const int last = lines.empty() ? 1 : lines.back().number;
  throw FatalError(path, lineText(last) +
                             ": the file ends without <END OF METADATA> (its "
                             "metadata section is missing or unfinished)");
}

// A count the metadata must state.
int metadataCount(const std::string& path, const Metadata& metadata, const std::string& tag) {
  // A missing tag is reported at the end of the metadata, the last place where it could have
  // stood; a bad value is reported at its own line.
  const MetadataValue* value = metadata.find(tag);
  if (value == nullptr) {
    throw FatalError(path,
                     lineText(metadata.endLine) + ": no <" + tag + "> before <END OF METADATA>");
  }
  double count = 0;
  // "24" and "24.0" both give 24, while "2.5", "-1" and "24 nodes" are refused. Zero is a count
  // here; callers that need more check it themselves.
  if (!parseNumber(value->text, count) || !isWhole(count) || count < 0) {
    throw FatalError(path, lineText(value->line) + ": <" + tag + "> " + inQuotes(value->text) +
                               " is not a count");
  }
  return static_cast<int>(count);
}

// ---- Conversion helpers

double roundedToMillionths(double value) {
  // 1.23456789 becomes 1.234568. Ties go to the even digit in the default rounding mode.
  return std::nearbyint(value * 1e6) / 1e6;
}

// Keeps four significant digits and never rounds up by more than the tiny allowance below. For
// 12.3456 the logarithm's floor is 1, the unit 0.01, and 1234 units give 12.34. The value must be
// positive, or the logarithm has no usable result.
double roundedDownToFourDigits(double value) {
  const double unit = std::pow(10.0, std::floor(std::log10(value)) - 3);
  // The small addend keeps a value that already has four digits: if 12.34 / 0.01 came out just
  // below 1234, floor alone would give 12.33.
  return std::floor(value / unit + 1e-9) * unit;
}

double distance(const PlanePoint& a, const PlanePoint& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Takes a copy because nth_element reorders its range. For an even count it gives the upper of the
// two middle values, so 1, 2, 3, 4 gives 3; an empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  return values[middle];
}

// The limits themselves are allowed. Passing says only that a point could be a longitude and
// latitude; small planar coordinates pass as well.
bool isLonLat(const PlanePoint& p) {
  return p.x >= -180 && p.x <= 180 && p.y >= -90 && p.y <= 90;
}

// The smallest box around the coordinates of nodes 1..N.
struct CoordinateBox {
  double west = 0, east = 0, south = 0, north = 0;
};

// Index 0 is an unused slot, so the box starts from node 1; taking slot 0 in would stretch the box
// to (0, 0). Without nodes the box is all zero.
CoordinateBox boundingBox(const TntpNodes& nodes) {
  const std::vector<PlanePoint>& points = nodes.coordinates;
  if (points.size() < 2) return {};
  CoordinateBox box{points[1].x, points[1].x, points[1].y, points[1].y};
  for (std::size_t i = 2; i < points.size(); ++i) {
    box.west = std::min(box.west, points[i].x);
    box.east = std::max(box.east, points[i].x);
    box.south = std::min(box.south, points[i].y);
    box.north = std::max(box.north, points[i].y);
  }
  return box;
}

// The great-circle distance in km between two points given as longitude and latitude.
double greatCircleKm(const PlanePoint& a, const PlanePoint& b) {
  // The haversine formula, which stays accurate for the short distances between neighbouring
  // nodes, where the arc cosine form loses its digits.
  const double sinLat = std::sin((b.y - a.y) * degree / 2);
  const double sinLon = std::sin((b.x - a.x) * degree / 2);
  const double h =
      sinLat * sinLat + std::cos(a.y * degree) * std::cos(b.y * degree) * sinLon * sinLon;
  // Rounding may lift the root slightly above 1 for opposite points, and asin would then give NaN.
  return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

// Planar coordinates of a small area mostly start near zero; longitudes and latitudes of a road
// network lie far from (0, 0) compared with the extent of the network.
constexpr double lonLatDistanceFactor = 10;

// Link lengths in a given unit agree with the coordinates read as degrees when the median of
// length / great-circle distance lies within this factor of 1 (roads are rarely straight).
constexpr double lengthAgreementFactor = 1.5;

std::string coordinateChoice() {
  return "give --lonlat for longitude and latitude, or the kilometres per coordinate unit "
         "(--unit-km) for planar coordinates";
}

// Refuses coordinates within the range of longitude and latitude that could as well be planar
// coordinates of a small area, or whose link lengths contradict them as degrees.
void checkDetectedLonLat(const TntpNodes& nodes, const TntpNetwork& network,
                         const TntpConversionOptions& options) {
  // Two independent tests follow: where the box lies compared with its size, then whether the
  // lengths in the network file fit the coordinates. Only detected coordinates come here; an
  // explicit choice by the user is not questioned.
  const CoordinateBox box = boundingBox(nodes);
  const double side = std::max(box.east - box.west, box.north - box.south);
  // The gap between the box and the zero axis, or 0 when the box reaches across it.
  const double offX = box.west > 0 ? box.west : (box.east < 0 ? -box.east : 0);
  const double offY = box.south > 0 ? box.south : (box.north < 0 ? -box.north : 0);
  // A box of x 0..5 and y 0..3 has distance 0 and side 5, and 0 < 50 refuses it. Longitudes
  // 13.2..13.6 with latitudes 52.3..52.6 lie about 54 from zero with a side of 0.4, and 54 is not
  // below 4, so they pass.
  if (std::hypot(offX, offY) < lonLatDistanceFactor * side) {
    throw FatalError(nodes.path, "the coordinates (x " + shown(box.west) + ".." + shown(box.east) +
                                     ", y " + shown(box.south) + ".." + shown(box.north) +
                                     ") may be planar ones of a small area as well as "
                                     "longitudes and latitudes; " +
                                     coordinateChoice());
  }

  // Without a length unit the lengths cannot be compared with km, and the first test alone
  // decides.
  const double kmPerLength = kilometresPer(options.lengthUnit);
  if (kmPerLength == 0) return;
  std::vector<double> ratios;
  for (const TntpLink& link : network.links) {
    if (!(link.length > 0)) continue;  // zone connectors and the like carry no length
    const double straight = greatCircleKm(nodes.coordinates[static_cast<std::size_t>(link.from)],
                                          nodes.coordinates[static_cast<std::size_t>(link.to)]);
    // Nodes on one spot have no distance to divide by.
    if (straight > 0) ratios.push_back(link.length * kmPerLength / straight);
  }
  // No link had both a length and a distance, so there is nothing to contradict the coordinates.
  if (ratios.empty()) return;
  const double ratio = median(ratios);
  // The median ratio may lie between about 0.667 and 1.5. The median keeps a few odd links from
  // deciding.
  if (ratio > lengthAgreementFactor || ratio < 1 / lengthAgreementFactor) {
    throw FatalError(nodes.path, "the link lengths of " +
                                     fs::path(network.path).filename().string() + " are " +
                                     shown(std::round(ratio * 1000) / 1000) +
                                     " times the great-circle distances between their nodes "
                                     "(the median), so the coordinates are hardly longitudes "
                                     "and latitudes; " +
                                     coordinateChoice());
  }
}

// The node positions on the ground from the node file, and how they were read.
std::vector<PlanePoint> groundPositions(const TntpNodes& nodes, const TntpNetwork& network,
                                        const TntpConversionOptions& options,
                                        TntpConversion& conversion) {
  // One more than the number of nodes, because slot 0 is unused.
  const std::size_t n = nodes.coordinates.size();
  // The first node that cannot be a longitude and latitude; 0 stands for none, which is free
  // because nodes start at 1.
  std::size_t firstOutside = 0;
  for (std::size_t i = 1; i < n && firstOutside == 0; ++i)
    if (!isLonLat(nodes.coordinates[i])) firstOutside = i;

  // A given scale in km per unit already says that the coordinates are planar, so nothing is
  // detected then.
  const bool detect =
      options.coordinates == TntpCoordinates::detect && !(options.kmPerCoordinate > 0);
  // An explicit lonLat wins even over a given scale. Everything else that is not detected as
  // longitude and latitude goes on to the planar branch.
  const bool lonLat =
      options.coordinates == TntpCoordinates::lonLat || (detect && firstOutside == 0);
  std::vector<PlanePoint> ground(n);
  if (lonLat) {
    // Reached only with an explicit lonLat, since detection requires firstOutside to be 0.
    if (firstOutside != 0) {
      const PlanePoint& p = nodes.coordinates[firstOutside];
      throw FatalError(nodes.path, lineText(nodes.lines[firstOutside]) + ": " + shown(p.x) + ", " +
                                       shown(p.y) +
                                       " is no longitude (-180..180) and latitude (-90..90)");
    }
    if (detect) checkDetectedLonLat(nodes, network, options);
    const CoordinateBox box = boundingBox(nodes);
    conversion.centre = {(box.west + box.east) / 2, (box.south + box.north) / 2};
    // The km of one degree of longitude at the middle latitude. A degree of latitude is about
    // 111.2 km; at latitude 60 the cosine is 0.5 and a degree of longitude about 55.6 km. One
    // scale for the whole network keeps straight lines straight.
    const double xScale = earthRadiusKm * degree * std::cos(conversion.centre.y * degree);
    for (std::size_t i = 1; i < n; ++i) {
      // Positions are km east and north of the centre of the box, so they may be negative;
      // fitToMap measures from the south-west corner and does not mind.
      ground[i] = {(nodes.coordinates[i].x - conversion.centre.x) * xScale,
                   (nodes.coordinates[i].y - conversion.centre.y) * earthRadiusKm * degree};
    }
    conversion.layout = TntpLayout::lonLat;
    // The map's km origin is the south-west corner of the ground (fitToMap).
    conversion.geoReference = GeoReference{conversion.centre.y, box.west, box.south, earthRadiusKm};
    return ground;
  }
  // The negated comparison also refuses a NaN scale.
  if (!(options.kmPerCoordinate > 0)) {
    const std::size_t shownNode = firstOutside != 0 ? firstOutside : 1;
    const PlanePoint& p = nodes.coordinates[shownNode];
    throw FatalError(nodes.path, lineText(nodes.lines[shownNode]) + ": " + shown(p.x) + ", " +
                                     shown(p.y) +
                                     " is no longitude and latitude; give the kilometres per "
                                     "coordinate unit (--unit-km) for planar coordinates");
  }
  for (std::size_t i = 1; i < n; ++i) {
    // The origin of the coordinates is kept, since distances do not depend on it and fitToMap
    // subtracts the western and southern edges.
    ground[i] = {nodes.coordinates[i].x * options.kmPerCoordinate,
                 nodes.coordinates[i].y * options.kmPerCoordinate};
  }
  conversion.layout = TntpLayout::planar;
  return ground;
}

// ---- Writing

std::string padded(std::string_view name) {
  // A longer name is left whole rather than cut.
  std::string text(name);
  if (text.size() < nameWidth) text.resize(nameWidth, ' ');
  return text;
}

// Ignores case and surrounding blanks, so "Town" is the same name as the padded "TOWN    ".
bool sameName(std::string_view a, std::string_view b) {
  return upperCase(trimmed(a)) == upperCase(trimmed(b));
}

// Keeps the bytes as they are, line endings included, so that the list can be written back
// unchanged. An empty file gives an empty string.
std::string wholeFile(const std::string& path) {
  checkRegularFile(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FatalError(path, "cannot read the file");
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The refusals of importTntp that concern the home and the import directory.
void checkNameIsFree(const TntpImportRequest& request, const std::string& filebib,
                     const std::string& netFile, const std::string& hbtFile) {
  // Passed to each exists() so that a failing query gives false instead of an exception.
  std::error_code error;
  if (fs::exists(filebib, error)) {
    DataReader list(filebib);
    while (!list.atEnd()) {
      const std::string field = list.readText();
      // A field starts with the padded name and goes on with other text, so only its first eight
      // characters are compared.
      if (sameName(std::string_view(field).substr(0, nameWidth), request.name)) {
        throw FatalError(
            filebib, "already lists a network " + inQuotes(request.name) + "; choose another name");
      }
    }
  }
  const std::string variant = request.home + "variant";
  if (fs::exists(variant, error)) {
    // A network that is already imported is looked for here, because "variant" is a separate list
    // from "filebib".
    for (const NetworkEntry& entry : readNetworkList(variant).entries) {
      if (sameName(entry.name, request.name)) {
        throw FatalError(
            variant, "already holds a network " + inQuotes(request.name) + "; choose another name");
      }
    }
  }
  for (const std::string& file : {netFile, hbtFile}) {
    if (fs::exists(file, error))
      throw FatalError(file, "already exists; choose another name or remove the file");
  }
  const std::string workDir = request.home + request.name;
  if (fs::exists(workDir, error)) {
    throw FatalError(workDir,
                     "already exists, so netsel could not import a network of that "
                     "name; choose another name");
  }
}

}  // namespace

// ---- Readers

TntpNetwork readTntpNetwork(const std::string& path) {
  // Reads the metadata first, since its counts bound every record after it, then one link a line.
  // Every refusal names a line, and a network is returned only when its link count matches the
  // stated one.
  const std::vector<TextLine> lines = readLines(path);
  const Metadata metadata = readMetadata(path, lines);
  TntpNetwork network;
  network.path = path;
  network.nodeCount = metadataCount(path, metadata, "NUMBER OF NODES");
  const int linkCount = metadataCount(path, metadata, "NUMBER OF LINKS");
  // An absent tag is allowed and leaves the default, while a present but malformed one is refused.
  if (metadata.find("NUMBER OF ZONES") != nullptr)
    network.zoneCount = metadataCount(path, metadata, "NUMBER OF ZONES");
  if (network.nodeCount < 1) {
    throw FatalError(path, lineText(metadata.find("NUMBER OF NODES")->line) +
                               ": <NUMBER OF NODES> is 0; a network needs nodes");
  }
  // Zones are numbered among the nodes, from 1 up, so there cannot be more of them. The tag must
  // be present here, as its count has been compared.
  if (network.zoneCount > network.nodeCount) {
    throw FatalError(path, lineText(metadata.find("NUMBER OF ZONES")->line) + ": " +
                               std::to_string(network.zoneCount) + " zones, more than the " +
                               std::to_string(network.nodeCount) + " nodes");
  }
  // One link a line: the lines bound what is set aside, not the stated count.
  network.links.reserve(
      std::min(static_cast<std::size_t>(linkCount), lines.size() - metadata.bodyStart));

  const std::string nodeRange = " (the nodes are 1.." + std::to_string(network.nodeCount) + ")";
  for (std::size_t i = metadata.bodyStart; i < lines.size(); ++i) {
    const int line = lines[i].number;
    const std::vector<std::string_view> values = recordValues(withoutComment(lines[i].text));
    if (values.empty()) continue;
    // Checked before the record is parsed, so surplus lines are reported as such even if their
    // contents are malformed.
    if (static_cast<int>(network.links.size()) == linkCount) {
      throw FatalError(path, lineText(line) + ": more links than the " + std::to_string(linkCount) +
                                 " of <NUMBER OF LINKS>");
    }
    if (values.size() < 5) {
      throw FatalError(path, lineText(line) +
                                 ": a link record needs at least five values "
                                 "(from, to, capacity, length, free-flow time), "
                                 "not " +
                                 std::to_string(values.size()));
    }
    std::vector<double> numbers;
    // Every value of the record must be a number, including those past the fifth that are not
    // used, so a shifted or damaged line does not slip through.
    for (std::size_t v = 0; v < values.size(); ++v)
      numbers.push_back(numberAt(path, line, valueNumber(v), values[v]));

    TntpLink link;
    link.line = line;
    // The first round sets link.from from value 1, the second link.to from value 2. The range
    // check comes before the cast to int.
    for (int end = 0; end < 2; ++end) {
      const double node = numbers[static_cast<std::size_t>(end)];
      if (!isWhole(node) || node < 1 || node > network.nodeCount) {
        throw FatalError(path, lineText(line) + ": link " + (end == 0 ? "from" : "to") +
                                   " unknown node " + shown(node) + nodeRange);
      }
      (end == 0 ? link.from : link.to) = static_cast<int>(node);
    }
    // fitToMap separates the two ends of a link on the map, which has no meaning for a single
    // node.
    if (link.from == link.to) {
      throw FatalError(
          path, lineText(line) + ": link from node " + std::to_string(link.from) + " to itself");
    }
    link.capacity = numbers[2];
    link.length = numbers[3];
    link.freeFlowTime = numbers[4];
    // The tenth value, which shorter records may omit; the values between the fifth and the tenth
    // are checked but not kept.
    link.linkType = numbers.size() >= 10 ? numbers[9] : 0;
    const char* names[] = {"capacity", "length", "free-flow time"};
    // Zero passes: convertTntp derives a length or a time that is 0 from other data. names[v - 2]
    // matches value v to its word.
    for (int v = 2; v <= 4; ++v) {
      if (numbers[static_cast<std::size_t>(v)] < 0) {
        throw FatalError(path, lineText(line) + ", value " + std::to_string(v + 1) +
                                   ": a negative " + names[v - 2]);
      }
    }
    network.links.push_back(link);
  }
  if (static_cast<int>(network.links.size()) < linkCount) {
    const int last = lines.empty() ? 1 : lines.back().number;
    throw FatalError(path, lineText(last) + ": the file ends after " +
                               std::to_string(network.links.size()) +
                               " links; <NUMBER OF "
                               "LINKS> says " +
                               std::to_string(linkCount));
  }
  // Nodes beyond the ends of all links lie on no link. The trips, the positions and the layout
  // take room in the square of the nodes, so the count must be one the links bear out.
  const long long linkEnds = 2LL * linkCount;
  // Three links have six ends and so can touch at most six nodes; a count of 7 is refused. The
  // product is formed in long long because twice a count near 2e9 does not fit an int.
  if (network.nodeCount > linkEnds) {
    throw FatalError(path, lineText(metadata.find("NUMBER OF NODES")->line) +
                               ": <NUMBER OF NODES> " + std::to_string(network.nodeCount) +
                               " is more than the " + std::to_string(linkEnds) + " ends of the " +
                               std::to_string(linkCount) + " links: some nodes lie on no link");
  }
  return network;
}

// Fills a square matrix from "Origin" lines and the entries that follow them. Pairs that the file
// leaves out keep 0 trips. The stated total is stored as it is and not compared here.
TntpTrips readTntpTrips(const std::string& path, const TntpNetwork& network) {
  const std::vector<TextLine> lines = readLines(path);
  const Metadata metadata = readMetadata(path, lines);
  TntpTrips trips;
  trips.path = path;
  trips.zoneCount = metadataCount(path, metadata, "NUMBER OF ZONES");
  const int zoneLine = metadata.find("NUMBER OF ZONES")->line;
  if (trips.zoneCount > network.nodeCount) {
    throw FatalError(path, lineText(zoneLine) + ": " + std::to_string(trips.zoneCount) +
                               " zones, more than the " + std::to_string(network.nodeCount) +
                               " nodes of the network");
  }
  // A network count of 0 skips this comparison, which leaves the trip file's own count in charge.
  if (network.zoneCount != 0 && trips.zoneCount != network.zoneCount) {
    throw FatalError(path, lineText(zoneLine) + ": " + std::to_string(trips.zoneCount) +
                               " zones, but the network has " + std::to_string(network.zoneCount));
  }
  if (const MetadataValue* total = metadata.find("TOTAL OD FLOW")) {
    if (!parseNumber(total->text, trips.statedTotal)) {
      throw FatalError(path, lineText(total->line) + ": <TOTAL OD FLOW> " + inQuotes(total->text) +
                                 " is not a number");
    }
  }
  const auto z = static_cast<std::size_t>(trips.zoneCount);
  // Row by row, one row for each origin: with 3 zones, the trips from zone 2 to zone 3 are at
  // index 1 * 3 + 2 = 5.
  trips.trips.assign(z * z, 0.0);
  // Kept apart from the trips because an entry of 0 trips is also an entry, and a second one for
  // the pair must still be refused.
  std::vector<bool> given(z * z, false);

  const std::string zoneRange = " (the zones are 1.." + std::to_string(trips.zoneCount) + ")";
  // Turns the text of a zone into its checked number. `what` is "from" or "to" and picks the
  // wording of both reports.
  auto zoneAt = [&](int line, std::string_view text, const char* what) {
    const double zone =
        numberAt(path, line, std::string_view(what) == "from" ? "origin" : "destination", text);
    if (!isWhole(zone) || zone < 1 || zone > trips.zoneCount) {
      throw FatalError(
          path, lineText(line) + ": trip " + what + " unknown zone " + shown(zone) + zoneRange);
    }
    return static_cast<int>(zone);
  };

  // 0 until the first "Origin" line. It then holds over any number of lines until the next one.
  int origin = 0;
  for (std::size_t i = metadata.bodyStart; i < lines.size(); ++i) {
    const int line = lines[i].number;
    std::string_view text = withoutComment(lines[i].text);
    if (text.empty()) continue;
    // The first six characters decide, in any case; substr gives the whole text when it is
    // shorter, so short lines are no problem.
    if (upperCase(text.substr(0, 6)) == "ORIGIN") {
      text = trimmed(text.substr(6));
      // The number ends at a blank or ";", and what follows is read as entries: "Origin 1  2 :
      // 100; 3 : 50;" sets origin 1 and leaves "2 : 100; 3 : 50;".
      std::size_t end = 0;
      while (end < text.size() && !isBlank(text[end]) && text[end] != ';') ++end;
      origin = zoneAt(line, text.substr(0, end), "from");
      text = trimmed(text.substr(end));
    }
    while (!text.empty()) {
      const std::size_t semicolon = text.find(';');
      const std::string_view entry = trimmed(text.substr(0, semicolon));
      // An entry may end with the line instead of ";". The rest is then set empty, which ends the
      // loop; npos + 1 would wrap to 0 and read the same entry forever.
      text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
      // Doubled semicolons and blanks after the last one leave empty entries.
      if (entry.empty()) continue;
      if (origin == 0)
        throw FatalError(path, lineText(line) + ": trips before the first \"Origin\" line");
      const std::size_t colon = entry.find(':');
      if (colon == std::string_view::npos) {
        throw FatalError(path, lineText(line) + ": " + inQuotes(entry) +
                                   " is not a trip entry \"destination : trips\"");
      }
      const int destination = zoneAt(line, trimmed(entry.substr(0, colon)), "to");
      const double count = numberAt(path, line, "trips to zone " + std::to_string(destination),
                                    trimmed(entry.substr(colon + 1)));
      if (count < 0) {
        throw FatalError(path, lineText(line) + ": a negative number of trips to zone " +
                                   std::to_string(destination));
      }
      const std::size_t index =
          static_cast<std::size_t>(origin - 1) * z + static_cast<std::size_t>(destination - 1);
      // Adding up or overwriting would both hide a mistake in the file, so a repeated pair is
      // refused.
      if (given[index]) {
        throw FatalError(path, lineText(line) + ": a second entry of the trips from zone " +
                                   std::to_string(origin) + " to zone " +
                                   std::to_string(destination));
      }
      given[index] = true;
      trips.trips[index] = count;
    }
  }
  return trips;
}

// Takes the positions in any order and accepts the file only when each node 1..nodeCount has
// exactly one. The result is indexed by node number, with slot 0 unused.
TntpNodes readTntpNodes(const std::string& path, int nodeCount) {
  const std::vector<TextLine> lines = readLines(path);
  // At most one position a line: a count beyond the lines is refused before the positions of
  // all its nodes are held.
  if (static_cast<std::size_t>(nodeCount) > lines.size()) {
    const int last = lines.empty() ? 1 : lines.back().number;
    throw FatalError(path, lineText(last) + ": the file ends after " +
                               std::to_string(lines.size()) +
                               " lines, too few for the positions of the " +
                               std::to_string(nodeCount) + " nodes of the network");
  }
  TntpNodes nodes;
  nodes.path = path;
  nodes.coordinates.assign(static_cast<std::size_t>(nodeCount) + 1, PlanePoint{});
  // Holds the line each position came from, for later reports, and doubles as the mark of which
  // nodes have been read: lines start at 1, so 0 means none yet.
  nodes.lines.assign(static_cast<std::size_t>(nodeCount) + 1, 0);
  bool first = true;
  for (const TextLine& textLine : lines) {
    const int line = textLine.number;
    const std::vector<std::string_view> values = recordValues(withoutComment(textLine.text));
    if (values.empty()) continue;
    double ignored = 0;
    // A first record such as "Node X Y ;" is a heading because its first value is no number. The
    // same text further down is an error, as `first` is cleared after one record.
    const bool header = first && !parseNumber(values[0], ignored);
    first = false;
    if (header) continue;
    if (values.size() < 3) {
      throw FatalError(path, lineText(line) +
                                 ": a node record needs three values (node, x, y), "
                                 "not " +
                                 std::to_string(values.size()));
    }
    const double node = numberAt(path, line, "value 1", values[0]);
    if (!isWhole(node) || node < 1 || node > nodeCount) {
      throw FatalError(path, lineText(line) + ": node " + shown(node) +
                                 " is not a node of the network (1.." + std::to_string(nodeCount) +
                                 ")");
    }
    const auto index = static_cast<std::size_t>(node);
    if (nodes.lines[index] != 0) {
      throw FatalError(path, lineText(line) + ": a second position of node " + shown(node) +
                                 " (the first is on line " + std::to_string(nodes.lines[index]) +
                                 ")");
    }
    nodes.coordinates[index] = {numberAt(path, line, "value 2", values[1]),
                                numberAt(path, line, "value 3", values[2])};
    nodes.lines[index] = line;
  }
  // Duplicates and unknown nodes were refused above, so a gap is all that can remain; the lowest
  // missing node is reported.
  for (int i = 1; i <= nodeCount; ++i) {
    if (nodes.lines[static_cast<std::size_t>(i)] == 0) {
      const int last = lines.empty() ? 1 : lines.back().number;
      throw FatalError(
          path, lineText(last) + ": the file ends without a position of node " + std::to_string(i));
    }
  }
  return nodes;
}

// Gives 0 for no unit, which the callers read as "lengths unusable" rather than as a factor.
double kilometresPer(TntpLengthUnit unit) {
  switch (unit) {
    case TntpLengthUnit::km:
      return 1;
    case TntpLengthUnit::m:
      return 0.001;
    case TntpLengthUnit::mi:
      return 1.609344;
    case TntpLengthUnit::ft:
      return 0.0003048;
    case TntpLengthUnit::none:
      break;
  }
  return 0;
}

// ---- Conversion

MapFit fitToMap(const std::vector<PlanePoint>& groundKm, const std::vector<Link>& links) {
  // Finds the largest scale at which the ground fits the map area in both directions, centres it
  // there, and rounds the nodes to whole units. Ground of 55 x 20 km allows 550 / 55 = 10 across
  // and 280 / (0.7 * 20) = 20 down, so the scale is 10.
  const std::size_t n = groundKm.size();
  MapFit fit;
  fit.nodes.assign(n, Node{});
  // Slot 0 alone means there are no nodes; groundKm[1] below needs at least one.
  if (n <= 1) return fit;

  double west = groundKm[1].x, east = west, south = groundKm[1].y, north = south;
  for (std::size_t i = 2; i < n; ++i) {
    west = std::min(west, groundKm[i].x);
    east = std::max(east, groundKm[i].x);
    south = std::min(south, groundKm[i].y);
    north = std::max(north, groundKm[i].y);
  }
  const double width = east - west;
  const double height = north - south;
  const double areaWidth = mapRight - mapLeft;
  const double areaHeight = mapBottom - mapTop;
  double s = std::numeric_limits<double>::infinity();
  // An extent of almost zero sets no limit, so nodes on a line are scaled by their other
  // direction.
  if (width > 1e-9) s = std::min(s, areaWidth / width);
  if (height > 1e-9) s = std::min(s, areaHeight / (yFactor * height));
  if (!std::isfinite(s)) s = 100;  // all nodes on one spot: any scale
  // Rounding down keeps the ground inside the area; rounding to the nearest could push it over the
  // edge.
  s = roundedDownToFourDigits(s);
  // The map position of the western edge, with the spare width split evenly on both sides.
  const double x0 = std::nearbyint((mapLeft + (areaWidth - width * s) / 2) * 100) / 100;
  // The map position of the southern edge. In the example above, the ground is 140 units high,
  // half of the spare 140 is 70, and y0 is 310 - 70 = 240, with the northern edge at 100.
  const double y0 =
      std::nearbyint((mapBottom - (areaHeight - yFactor * height * s) / 2) * 100) / 100;
  fit.control = {0, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(s), 0};

  std::vector<PlanePoint> exact(n);
  for (std::size_t i = 1; i < n; ++i) {
    // y falls as the ground goes north. The unrounded positions are kept to tell in which
    // direction a node may be moved.
    exact[i] = {x0 + s * (groundKm[i].x - west), y0 - yFactor * s * (groundKm[i].y - south)};
    fit.nodes[i] = {static_cast<float>(std::nearbyint(exact[i].x)),
                    static_cast<float>(std::nearbyint(exact[i].y))};
  }

  // Moving a node may put it onto a further node; a few passes settle that.
  std::vector<bool> moved(n, false);
  for (int pass = 0; pass < 8; ++pass) {
    bool changed = false;
    for (std::size_t l = 1; l < links.size(); ++l) {
      // The node with the higher number is the one that moves, whichever way the link runs, so two
      // opposite links between the same nodes agree.
      const auto low = static_cast<std::size_t>(std::min(links[l].from, links[l].to));
      const auto high = static_cast<std::size_t>(std::max(links[l].from, links[l].to));
      if (low < 1 || high >= n || low == high) continue;
      // Coordinates are whole numbers here, which float holds exactly, so comparing with != is
      // reliable. Nodes that share a spot without a link between them are left there.
      if (fit.nodes[low].x != fit.nodes[high].x || fit.nodes[low].y != fit.nodes[high].y) continue;
      const double dx = exact[high].x - exact[low].x;
      const double dy = exact[high].y - exact[low].y;
      // Moves one unit along the larger true difference. Ends at (100.2, 50.1) and (100.4, 50.2)
      // both round to (100, 50); dx is 0.2 and dy 0.1, so the second goes to (101, 50).
      if (std::fabs(dx) >= std::fabs(dy)) {
        fit.nodes[high].x += dx < 0 ? -1.0f : 1.0f;
      } else {
        fit.nodes[high].y += dy < 0 ? -1.0f : 1.0f;
      }
      // A flag rather than a counter, so a node moved in several passes counts once.
      moved[high] = true;
      changed = true;
    }
    if (!changed) break;
  }
  fit.movedNodes = static_cast<int>(std::count(moved.begin(), moved.end(), true));
  return fit;
}

TntpConversion convertTntp(const TntpNetwork& network, const TntpTrips& trips,
                           const TntpNodes* nodes, const TntpConversionOptions& options) {
  // Settles the lengths first, because the layout without a node file needs them, then the times,
  // which may derive from lengths, and the map positions last. The counters in the result record
  // how many values came from which source.
  TntpConversion conversion;
  const int n = network.nodeCount;
  const auto linkCount = network.links.size();
  const double kmPerLength = kilometresPer(options.lengthUnit);
  // Without a positive time unit, minutesOf gives 0 for every link, and all times are derived from
  // lengths.
  const bool usesTimes = options.minutesPerTimeUnit > 0;
  auto minutesOf = [&](const TntpLink& link) {
    return usesTimes ? link.freeFlowTime * options.minutesPerTimeUnit : 0.0;
  };

  if (nodes != nullptr) conversion.groundKm = groundPositions(*nodes, network, options, conversion);

  // Lengths in km where they are known before the layout; NaN where the layout decides.
  std::vector<double> lengths(linkCount, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t l = 0; l < linkCount; ++l) {
    const TntpLink& link = network.links[l];
    // The sources in order of preference: the file's own length, the distance between known
    // positions, the free-flow time at the default speed. A length of 0 counts as not given.
    if (kmPerLength > 0 && link.length > 0) {
      lengths[l] = link.length * kmPerLength;
      ++conversion.lengthsFromFile;
    } else if (nodes != nullptr) {
      lengths[l] = distance(conversion.groundKm[static_cast<std::size_t>(link.from)],
                            conversion.groundKm[static_cast<std::size_t>(link.to)]);
      ++conversion.lengthsFromGround;
    } else if (minutesOf(link) > 0) {
      // Six minutes give a tenth of defaultSpeedKmh in km. The time itself is used unchanged
      // further down.
      lengths[l] = minutesOf(link) / 60 * defaultSpeedKmh;
      ++conversion.lengthsFromTimes;
    }
  }

  if (nodes == nullptr) {
    std::vector<double> known;
    for (double length : lengths)
      if (length > 0) known.push_back(length);
    // Links of unknown length get the typical length of the others for the layout, or 1 km when no
    // length is known.
    const double stand = known.empty() ? 1.0 : median(known);
    std::vector<LayoutEdge> edges;
    edges.reserve(linkCount);
    for (std::size_t l = 0; l < linkCount; ++l) {
      const double length = lengths[l] > 0 ? lengths[l] : stand;
      edges.push_back({network.links[l].from, network.links[l].to, length});
    }
    conversion.groundKm = forceDirectedLayout(n, edges);
    conversion.layout = TntpLayout::forceDirected;
    for (std::size_t l = 0; l < linkCount; ++l) {
      if (!std::isnan(lengths[l])) continue;
      lengths[l] = distance(conversion.groundKm[static_cast<std::size_t>(network.links[l].from)],
                            conversion.groundKm[static_cast<std::size_t>(network.links[l].to)]);
      ++conversion.lengthsFromGround;
    }
  }

  RoadNetwork& road = conversion.network;
  // Links are counted from 1 and slot 0 stays empty, hence l + 1 below and the loop from 1 in
  // fitToMap.
  road.links.resize(linkCount + 1);
  for (std::size_t l = 0; l < linkCount; ++l) {
    const TntpLink& source = network.links[l];
    Link& link = road.links[l + 1];
    link.from = source.from;
    link.to = source.to;
    link.value3 = static_cast<float>(source.linkType);
    // Rounded before the comparison, so a value that rounds to the maximum itself is not counted
    // as clamped.
    double capacity = std::nearbyint(source.capacity);
    if (capacity > maxCapacity) {
      capacity = maxCapacity;
      ++conversion.clampedCapacities;
    }
    link.capacity = static_cast<float>(capacity);
    double minutes = minutesOf(source);
    // The inverse of the length from time above, at the same speed, so either can stand in for the
    // other.
    if (!(minutes > 0)) {
      minutes = lengths[l] / defaultSpeedKmh * 60;
      ++conversion.timesFromLengths;
    }
    link.tMin = static_cast<float>(roundedToMillionths(minutes));
    link.lengthKm = static_cast<float>(roundedToMillionths(lengths[l]));
  }

  MapFit fit = fitToMap(conversion.groundKm, road.links);
  // The nodes are moved out of `fit`; its other members remain usable.
  road.nodes = std::move(fit.nodes);
  conversion.control = fit.control;
  conversion.movedNodes = fit.movedNodes;

  conversion.zoneCount = trips.zoneCount;
  conversion.statedTotal = trips.statedTotal;
  ZoneDemand& demand = conversion.demand;
  demand.leadingNumber = 1;
  demand.nodeCount = n;
  demand.zoneCount = trips.zoneCount;
  const auto zones = static_cast<std::size_t>(trips.zoneCount);
  demand.trips.assign(zones * zones, 0.0f);
  for (int origin = 1; origin <= trips.zoneCount; ++origin) {
    for (int destination = 1; destination <= trips.zoneCount; ++destination) {
      const double count = trips.at(origin, destination);
      demand.trips[static_cast<std::size_t>(origin - 1) * zones +
                   static_cast<std::size_t>(destination - 1)] = static_cast<float>(count);
      // Summed in double before the narrowing to float, so the total does not gather the rounding
      // of the single entries.
      conversion.totalTrips += count;
    }
  }
  return conversion;
}

// ---- The import

TntpImportResult importTntp(const TntpImportRequest& request) {
  // The order below matters: the checks on name and files come before the long reading, and
  // nothing is written until all input has been read and converted. A refused import thus leaves
  // the directories as they were.
  if (!isPlainName(request.name) || request.name.back() == ' ') {
    throw FatalError(request.name,
                     "is not a plain network name (one to eight letters, digits, "
                     "\"_\" or \"-\")");
  }
  WorkDirs dirs;
  // Fills in the import directory, which every path below is built from, so it must come first.
  readSettings(dirs, request.home + "instel");
  const std::string fileDir = dirs.import + "file";
  TntpImportResult result;
  result.netFile = dataFilePath(fileDir + directorySeparator, request.name + ".net");
  result.hbtFile = dataFilePath(fileDir + directorySeparator, request.name + ".hbt");
  result.filebib = request.home + "filebib";
  const std::string referenceFile =
      dataFilePath(fileDir + directorySeparator, request.name + geoReferenceExtension);
  checkNameIsFree(request, result.filebib, result.netFile, result.hbtFile);

  const TntpNetwork network = readTntpNetwork(request.netPath);
  const TntpTrips trips = readTntpTrips(request.tripsPath, network);
  // Stays empty without a node file; convertTntp is then given a null pointer and lays the network
  // out itself.
  TntpNodes nodes;
  if (!request.nodesPath.empty()) nodes = readTntpNodes(request.nodesPath, network.nodeCount);
  result.conversion =
      convertTntp(network, trips, request.nodesPath.empty() ? nullptr : &nodes, request.options);

  std::error_code error;
  if (!fs::is_directory(fileDir, error)) {
    fs::create_directories(fileDir, error);
    if (error) throw FatalError(fileDir, "cannot create the directory: " + error.message());
  }
  std::string listed;
  // The old list is read whole because "filebib" is written anew, the old text followed by the new
  // entry.
  if (fs::exists(result.filebib, error)) listed = wholeFile(result.filebib);
  // Without this a last line that lacks its line end would run together with the new entry.
  if (!listed.empty() && listed.back() != '\n') listed += "\r\n";

  DataWriter net(result.netFile);
  writeNetFile(net, result.conversion.network, result.conversion.control);
  DataWriter hbt(result.hbtFile);
  writeHbtFile(hbt, result.conversion.demand);
  DataWriter filebib(result.filebib);
  filebib.writeText(listed, Separator::tight);
  // The name fills eight characters, so "Town" gives four blanks, then " NET". This is the width
  // checkNameIsFree compares on a later import.
  filebib.writeText(padded(request.name) + " NET");

  // Each close renames one finished file into place; a failure takes back the ones before.
  std::vector<std::string> written;
  try {
    // Only longitudes and latitudes give a geo reference; planar and laid-out networks have no
    // known place on the earth.
    if (const auto& reference = result.conversion.geoReference) {
      writeGeoReference(referenceFile, *reference);
      written.push_back(referenceFile);
    } else {
      fs::remove(referenceFile, error);  // one left by an earlier network of the name
    }
    // "filebib" comes last, so the network is listed only once the files it names are in place.
    for (DataWriter* writer : {&net, &hbt, &filebib}) {
      writer->close();
      // Noted after the close has succeeded, so the list holds just the files that this import put
      // in place.
      written.push_back(writer->path());
    }
  } catch (const FatalError&) {
    for (const std::string& path : written)
      if (path != result.filebib) fs::remove(path, error);
    // Passes on the original failure; errors while removing go to `error` and do not replace it.
    throw;
  }
  return result;
}

}  // namespace qelt
