// Import of road networks given in the TNTP text format of the research community (a network
// file of link records, a trip table by origin, optionally a node file with coordinates):
// reading, conversion into the suite's network, and the import files NAME ".net" and NAME
// ".hbt" with their line in "filebib", so that netsel offers the network.
//
// Every reader and the import fail with FatalError(path, "line N: what is wrong") on bad input,
// and the import writes nothing then.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "network/ForceLayout.h"
#include "network/GeoReference.h"
#include "network/ImportFiles.h"
#include "network/RoadNetwork.h"

namespace qelt {

// One link record of a TNTP network file, as read.
struct TntpLink {
  int from = 0;
  int to = 0;
  double capacity = 0;
  double length = 0;        // in the file's own unit
  double freeFlowTime = 0;  // in the file's own unit
  double linkType = 0;      // the tenth value, 0 where the record is shorter
  int line = 0;             // where the record stands in the file
};

// A TNTP network file: the counts of its metadata and its links in file order.
struct TntpNetwork {
  std::string path;
  int nodeCount = 0;
  int zoneCount = 0;  // <NUMBER OF ZONES>; 0 where the metadata does not state it
  std::vector<TntpLink> links;
};

// A TNTP trip table: trips from origin zone to destination zone, zones 1..Z.
struct TntpTrips {
  std::string path;
  int zoneCount = 0;
  double statedTotal = -1;    // <TOTAL OD FLOW>; -1 where not stated
  std::vector<double> trips;  // Z x Z, row by origin

  double at(int origin, int destination) const {
    return trips[static_cast<std::size_t>(origin - 1) * static_cast<std::size_t>(zoneCount) +
                 static_cast<std::size_t>(destination - 1)];
  }
};

// A TNTP node file: the coordinates of nodes 1..N (index 0 unused) and the line of each.
struct TntpNodes {
  std::string path;
  std::vector<PlanePoint> coordinates;
  std::vector<int> lines;
};

// The network file: metadata up to <END OF METADATA> with <NUMBER OF NODES> (at least 1) and
// <NUMBER OF LINKS>, then exactly that many link records "from to capacity length time b power
// speed toll type ;" ("~" starts a comment). At least the first five values; every value a
// number; end nodes 1..N and different; capacity, length and time not negative.
TntpNetwork readTntpNetwork(const std::string& path);

// The trip table: metadata with <NUMBER OF ZONES> (at most the network's nodes, and its zone
// count where the network states one), then "Origin o" lines, each followed by entries
// "d : trips;" for zones 1..Z, trips not negative, each pair at most once.
TntpTrips readTntpTrips(const std::string& path, const TntpNetwork& network);

// The node file: an optional header line, then "node x y" records (";" and anything after it
// ignored), one for each node 1..nodeCount.
TntpNodes readTntpNodes(const std::string& path, int nodeCount);

// The unit of the TNTP link lengths; `none` leaves them unused.
enum class TntpLengthUnit { none, km, m, mi, ft };

// Kilometres per length unit (0 for none).
double kilometresPer(TntpLengthUnit unit);

// How node coordinates are read. `detect` takes longitude and latitude in degrees only when
// they cannot be planar coordinates of a small area: every x lies in -180..180 and every y in
// -90..90, the box around them lies at least ten times its larger side away from (0, 0), and,
// where the lengths have a unit, the median of the positive link lengths over the great-circle
// distances of their nodes lies within a factor 1.5 of 1. Otherwise it asks for the choice.
enum class TntpCoordinates { detect, lonLat, planar };

struct TntpConversionOptions {
  TntpCoordinates coordinates = TntpCoordinates::detect;
  double kmPerCoordinate = 0;  // planar coordinates: kilometres per unit (needed for them)
  TntpLengthUnit lengthUnit = TntpLengthUnit::none;
  double minutesPerTimeUnit = 1;  // 0: the free-flow times are not used
};

// Where the node positions came from.
enum class TntpLayout { lonLat, planar, forceDirected };

// The speed at which links without a free-flow time are travelled, and at which lengths
// follow from free-flow times when there are no coordinates.
inline constexpr double defaultSpeedKmh = 50;

// The largest capacity the suite holds (16 bits).
inline constexpr double maxCapacity = 32767;

// The converted network and what the import reports about it.
struct TntpConversion {
  RoadNetwork network;  // positions in whole map units
  ControlValues control;
  ZoneDemand demand;                 // the trip table in rows and columns 1..Z of an N x N matrix
  std::vector<PlanePoint> groundKm;  // node positions on the ground, km east and north
  int zoneCount = 0;
  double totalTrips = 0;
  double statedTotal = -1;    // the trip file's <TOTAL OD FLOW>; -1 where not stated
  int clampedCapacities = 0;  // links whose capacity was above maxCapacity
  int movedNodes = 0;         // nodes moved by one map unit off the other end of a link
  TntpLayout layout = TntpLayout::lonLat;
  PlanePoint centre;  // lonLat: the projection centre in degrees (x longitude, y latitude)
  std::optional<GeoReference> geoReference;  // lonLat: the projection, for NAME ".lonlat"
  int lengthsFromFile = 0;                   // links whose length is the TNTP length
  int lengthsFromGround = 0;                 // straight line between the node positions
  int lengthsFromTimes = 0;                  // no coordinates: free-flow time at defaultSpeedKmh
  int timesFromLengths = 0;  // links whose free-flow time is the length at defaultSpeedKmh
};

// Converts the TNTP network, its trips and its node file (nullptr: none; the nodes are then
// placed by forceDirectedLayout) into the suite's network. Node and link numbers stay as they
// are; link values: 3 the TNTP link type, 4 the capacity (nearest whole number, clamped to
// maxCapacity), 5 the free-flow time in minutes (the file's time times minutesPerTimeUnit where
// that is positive, else the length at defaultSpeedKmh), 6 the length in km (the file's length
// in lengthUnit where that is positive, else the straight line between the ground positions;
// without a node file the free-flow time at defaultSpeedKmh where there is one), 7 and 8 zero;
// lengths and times rounded to six decimals. Longitude and latitude are projected
// equirectangularly about the centre of their bounding box; the ground is fitted into the map
// by fitToMap. Fails (naming the node file) on coordinates that are not longitudes and latitudes
// when those are asked for, on planar ones without kmPerCoordinate, and on detected ones that
// could be either.
TntpConversion convertTntp(const TntpNetwork& network, const TntpTrips& trips,
                           const TntpNodes* nodes, const TntpConversionOptions& options);

// Node positions in map units and the matching "stuur.var".
struct MapFit {
  std::vector<Node> nodes;  // 1..N
  ControlValues control;
  int movedNodes = 0;
};

// Fits ground positions (km east and north, 1..N) into the map area x 80..630, y 30..310 (the
// legend boxes at x 1..48 stay clear), centred, the ground's shape kept under the map's 0.7
// vertical squeeze: s = min(550 / width, 280 / (0.7 height)) rounded down to four significant
// digits; x0, y0 the map position of the south-west corner, rounded to 0.01; positions whole
// map units (halves to even), so that (x - x0) / s and (y0 - y) / (0.7 s) are km east and
// north. Where both ends of a link fall on one map position, the higher-numbered node is moved
// by one map unit along the larger part of its true offset (the suite divides by map lengths).
MapFit fitToMap(const std::vector<PlanePoint>& groundKm, const std::vector<Link>& links);

// One import: the TNTP files, the home to import into, the network name.
struct TntpImportRequest {
  std::string home;  // directory text of the home (with "instel" and "filebib"), ending in "/"
  std::string name;  // a plain name (isPlainName), without padding blanks
  std::string netPath;
  std::string tripsPath;
  std::string nodesPath;  // empty: no node file
  TntpConversionOptions options;
};

struct TntpImportResult {
  TntpConversion conversion;
  std::string netFile;  // the files written
  std::string hbtFile;
  std::string filebib;
};

// Reads and converts the TNTP files, then writes NAME ".net" and NAME ".hbt" (lower case) into
// the subdirectory "file" of the import directory named by home + "instel", and appends the
// line NAME padded to eight characters + " NET" to home + "filebib" (made when missing); for
// longitudes and latitudes also NAME ".lonlat", the geographic reference that netsel's import
// carries into the working directory.
// Refuses a name that is not plain, that "filebib" or "variant" already lists (letter case
// aside), whose import files exist, or for which home + NAME exists (netsel could not import
// it). Writes nothing when anything fails; each file is replaced whole.
TntpImportResult importTntp(const TntpImportRequest& request);

}  // namespace qelt
