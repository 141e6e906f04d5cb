// GeoJSON (RFC 7946) of a network with a geographic reference: links as line strings and stations
// as points in WGS84 longitude and latitude, each with its figures as properties.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "commands/export/CsvTables.h"
#include "commands/export/MapStations.h"
#include "commands/export/ResultFiles.h"
#include "network/GeoReference.h"

namespace qelt {

// A property of a feature: a whole number, a single-precision figure (written in the shortest
// form that reads back as the same value), a text, or null where the figure is missing.
struct GeoProperty {
  std::string name;
  std::variant<std::monostate, int, float, std::string> value;
};
using GeoProperties = std::vector<GeoProperty>;

// A FeatureCollection built feature by feature. Positions are map units, turned into longitude and
// latitude through "stuur.var" and the reference, rounded to seven decimals (about a centimetre).
class GeoJsonCollection {
 public:
  GeoJsonCollection(const GeoReference& reference, const ControlValues& control);
  ~GeoJsonCollection();
  GeoJsonCollection(const GeoJsonCollection&) = delete;
  GeoJsonCollection& operator=(const GeoJsonCollection&) = delete;

  void addLine(MapPoint from, MapPoint to, const GeoProperties& properties);
  void addPoint(MapPoint at, const GeoProperties& properties);
  int featureCount() const;
  // The collection's text, one feature to a line.
  std::string text() const;

 private:
  struct Features;
  GeoReference reference_;
  ControlValues control_;
  std::unique_ptr<Features> features_;
};

// Writes "links.geojson" (the links of "schakels" with the assignment's figures where "tijdflow"
// is there) and, where the network is sectioned, "section-links.geojson" (with "tijdflow.sec",
// the message density and "thrtable.out" as the CSV tables hold them) into `outDir`. A
// precondition is a geographic reference and a km scale.
std::vector<ExportedFile> writeGeoJson(const ResultFiles& files, const std::string& outDir);

// The stations of a scenario as points, with their number, coverage radii and channel.
std::string stationsGeoJson(const MapStations& stations, const GeoReference& reference,
                            const ControlValues& control);

// Writes `text` to `path` through a temporary renamed at the end.
void writeGeoJsonFile(const std::string& path, const std::string& text);

}  // namespace qelt
