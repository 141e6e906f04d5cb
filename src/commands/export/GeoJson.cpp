// The features of each GeoJSON file, written with nlohmann's JSON library.
#include "commands/export/GeoJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "messages/MessageDensity.h"
#include "radio/AlohaThroughput.h"
#include "shell/DataWriter.h"

namespace qelt {

using Json = nlohmann::ordered_json;

// Defined here and only declared in the header, so that GeoJson.h does not pull in nlohmann's
// library. The list holds the features in the order they were added, which is the order text()
// writes them in.
struct GeoJsonCollection::Features {
  std::vector<Json> list;
};

namespace {

// The double whose shortest form is the float's, so that 0.1f is written as 0.1.
double shortestDouble(float value) {
  // One byte stays free for the terminator: to_chars writes none, and strtod needs one. Widening
  // the float directly would give 0.10000000149011612 for 0.1f.
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits - 1, value);
  *result.ptr = '\0';
  return std::strtod(digits, nullptr);
}

// Rounds to seven decimals: 5.12345678 becomes 51234567.8, then 51234568, and so 5.1234568.
double degrees(double value) {
  return std::nearbyint(value * 1e7) / 1e7;
}

// Turns the properties into a JSON object with the keys in the order given, as ordered_json keeps
// them. The visit picks the branch by the type the variant holds; whole numbers and texts go in
// unchanged.
Json propertiesOf(const GeoProperties& properties) {
  Json object = Json::object();
  for (const GeoProperty& property : properties) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            object[property.name] = nullptr;
          } else if constexpr (std::is_same_v<T, float>) {
            // JSON has no notation for infinity or NaN, so such a figure is written as null, like
            // a missing one.
            if (std::isfinite(value)) {
              object[property.name] = shortestDouble(value);
            } else {
              object[property.name] = nullptr;
            }
          } else {
            object[property.name] = value;
          }
        },
        property.value);
  }
  return object;
}

MapPoint positionOf(const Node& node) {
  return {node.x, node.y};
}

// A figure that is not there still gets its key, with null, so the features of one file share the
// same set of properties.
GeoProperty optionalFigure(const char* name, bool isThere, float value) {
  if (!isThere) return {name, std::monostate{}};
  return {name, value};
}

std::string count(int n, const char* what) {
  return std::to_string(n) + " " + what;
}

// Goes through the links from 1, as index 0 is unused. The geographic reference is dereferenced
// unchecked: it is a precondition, which runExport tests before it comes here.
ExportedFile writeLinks(const ResultFiles& files, const std::string& outDir) {
  GeoJsonCollection collection(*files.geoReference, files.control);
  const auto& nodes = files.network.nodes;
  const auto& traffic = files.linkTraffic;
  for (std::size_t i = 1; i < files.network.links.size(); ++i) {
    const Link& link = files.network.links[i];
    GeoProperties properties = {{"link", static_cast<int>(i)},
                                {"from_node", link.from},
                                {"to_node", link.to},
                                {"capacity_veh_per_h", link.capacity},
                                {"free_flow_time_min", link.tMin},
                                {"length_km", link.lengthKm}};
    // Without "tijdflow" the assignment's keys are missing from every feature, whereas a link of
    // capacity 0 keeps "flow_per_capacity" as null. readResultFiles has made sure that there are
    // as many records as links, so index i is valid in both.
    if (traffic) {
      const LinkTraffic& record = (*traffic)[i];
      properties.push_back({"travel_time_min", record.travelTime});
      properties.push_back({"flow_veh_per_h", record.flow});
      properties.push_back(
          optionalFigure("flow_per_capacity", link.capacity != 0, record.flow / link.capacity));
    }
    collection.addLine(positionOf(nodes[static_cast<std::size_t>(link.from)]),
                       positionOf(nodes[static_cast<std::size_t>(link.to)]), properties);
  }
  writeGeoJsonFile(outDir + "links.geojson", collection.text());
  return {"links.geojson", count(collection.featureCount(), "links of \"schakels\"") +
                               (traffic ? " with the assignment's \"tijdflow\"" : "") +
                               " in longitude and latitude"};
}

// The caller checks that `files.sections` is there; the other results are optional and add their
// own keys. Densities need the slot rate, so they also depend on `files.transmission`, while the
// received messages per slot do not.
ExportedFile writeSectionLinks(const ResultFiles& files, const std::string& outDir) {
  GeoJsonCollection collection(*files.geoReference, files.control);
  const RoadNetwork& sections = *files.sections;
  const auto& traffic = files.sectionTraffic;
  const auto& table = files.sectionTable;
  const bool hasDensity = traffic && files.transmission;
  const auto& throughput = files.throughput;
  const bool hasReceivedDensity = throughput && files.transmission;
  for (std::size_t i = 1; i < sections.links.size(); ++i) {
    const Link& link = sections.links[i];
    GeoProperties properties = {
        {"section_link", static_cast<int>(i)}, {"from_node", link.from}, {"to_node", link.to}};
    if (table) properties.push_back({"link", (*table)[i].link});
    properties.push_back({"length_km", link.lengthKm});
    properties.push_back({"capacity_veh_per_h", link.capacity});
    if (traffic) {
      properties.push_back({"travel_time_min", (*traffic)[i].travelTime});
      properties.push_back({"flow_veh_per_h", (*traffic)[i].flow});
    }
    if (hasDensity) {
      // Travel time and flow give the vehicles on the link, these with the transmission parameters
      // the offered load, and the load with the length and slot rate the density per km and
      // minute.
      const float vehicles = vehiclesOnLink((*traffic)[i].travelTime, (*traffic)[i].flow);
      const float load = offeredLoad(vehicles, *files.transmission);
      properties.push_back({"vehicles", vehicles});
      properties.push_back(
          {"message_density_msg_per_km_min",
           messageDensity(load, link.lengthKm, files.transmission->slotsPerSecond)});
    }
    if (throughput) properties.push_back({"received_msg_per_slot", throughput->links[i].received});
    if (hasReceivedDensity) {
      properties.push_back(
          {"received_msg_per_km_min", receivedDensity(throughput->links[i].received, link.lengthKm,
                                                      files.transmission->slotsPerSecond)});
    }
    collection.addLine(positionOf(sections.nodes[static_cast<std::size_t>(link.from)]),
                       positionOf(sections.nodes[static_cast<std::size_t>(link.to)]), properties);
  }
  writeGeoJsonFile(outDir + "section-links.geojson", collection.text());
  std::string what = count(collection.featureCount(), "section links of \"schakels.sec\"");
  if (traffic) what += ", \"tijdflow.sec\"";
  if (hasDensity) what += ", message densities";
  if (throughput) what += ", \"thrtable.out\"";
  return {"section-links.geojson", what + " in longitude and latitude"};
}

}  // namespace

GeoJsonCollection::GeoJsonCollection(const GeoReference& reference, const ControlValues& control)
    : reference_(reference), control_(control), features_(std::make_unique<Features>()) {}

// Defined where Features is complete, which unique_ptr needs to delete it.
GeoJsonCollection::~GeoJsonCollection() = default;

// Builds a straight line of two positions. GeoJSON puts longitude before latitude, so the order
// inside each pair matters.
void GeoJsonCollection::addLine(MapPoint from, MapPoint to, const GeoProperties& properties) {
  Json coordinates = Json::array();
  for (MapPoint at : {from, to}) {
    const LonLat position = lonLatOf(reference_, control_, at.x, at.y);
    coordinates.push_back({degrees(position.longitude), degrees(position.latitude)});
  }
  features_->list.push_back(
      {{"type", "Feature"},
       {"geometry", {{"type", "LineString"}, {"coordinates", std::move(coordinates)}}},
       {"properties", propertiesOf(properties)}});
}

void GeoJsonCollection::addPoint(MapPoint at, const GeoProperties& properties) {
  const LonLat position = lonLatOf(reference_, control_, at.x, at.y);
  features_->list.push_back(
      {{"type", "Feature"},
       {"geometry",
        {{"type", "Point"},
         {"coordinates", {degrees(position.longitude), degrees(position.latitude)}}}},
       {"properties", propertiesOf(properties)}});
}

int GeoJsonCollection::featureCount() const {
  return static_cast<int>(features_->list.size());
}

std::string GeoJsonCollection::text() const {
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[\n";
  for (std::size_t i = 0; i < features_->list.size(); ++i) {
    // dump() without an indent gives one line, and a line end inside a text is escaped, which
    // keeps one feature to a line.
    text += features_->list[i].dump();
    // JSON allows no comma after the last element, so the last feature gets only the line end. A
    // collection without features gives an empty array.
    text += i + 1 < features_->list.size() ? ",\n" : "\n";
  }
  text += "]}\n";
  return text;
}

std::vector<ExportedFile> writeGeoJson(const ResultFiles& files, const std::string& outDir) {
  std::vector<ExportedFile> written;
  written.push_back(writeLinks(files, outDir));
  if (files.sections) written.push_back(writeSectionLinks(files, outDir));
  return written;
}

// Returns the text and leaves the writing to the caller. Stations without a channel get no
// "channel" key.
std::string stationsGeoJson(const MapStations& stations, const GeoReference& reference,
                            const ControlValues& control) {
  GeoJsonCollection collection(reference, control);
  for (const MapStation& station : stations.stations) {
    GeoProperties properties = {
        {"station", station.number}, {"r10_km", station.r10Km}, {"r90_km", station.r90Km}};
    if (station.channel) properties.push_back({"channel", *station.channel});
    collection.addPoint(station.at, properties);
  }
  return collection.text();
}

void writeGeoJsonFile(const std::string& path, const std::string& text) {
  DataWriter file(path);
  file.writeText(text, Separator::tight);
  file.close();
}

}  // namespace qelt
