/*
 * Converts map positions back to longitude and latitude, and keeps the projection's four values as
 * text: a fixed header, then one keyed line per value. Writer and reader share these constants,
 * and the reader demands the same order. A file that cannot be opened gives an empty result; a
 * wrong line or value throws FatalError.
 */
#include "network/GeoReference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

constexpr double degree = 3.14159265358979323846 / 180;

constexpr const char* headerLine =
    "qelt geographic reference: equirectangular projection of WGS84 longitude and latitude";

// The keys of the file, one "key value" line each, in this order.
constexpr const char* centreLatitudeKey = "centre_latitude_deg";
constexpr const char* originLongitudeKey = "origin_longitude_deg";
constexpr const char* originLatitudeKey = "origin_latitude_deg";
constexpr const char* earthRadiusKey = "earth_radius_km";

std::string keyLine(const char* key, double value) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %.12g", key, value);
  return text;
}

// The reader's getline drops the \n but leaves the \r of a CRLF file, which would fail the header
// comparison and the number check.
std::string withoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

}  // namespace

LonLat lonLatOf(const GeoReference& reference, const ControlValues& control, double x, double y) {
  // With mapUnitsPerKm 10, x0 100 and y0 200, the position (150, 130) lies 50 / 10 = 5 km east and
  // 70 / 7 = 10 km north.
  const double eastKm = (x - control.x0) / control.mapUnitsPerKm;
  const double northKm = (control.y0 - y) / (0.7 * static_cast<double>(control.mapUnitsPerKm));
  const double kmPerDegree = reference.earthRadiusKm * degree;
  // The cosine belongs to the fixed centre latitude, not the point's own; at 60 degrees it is 0.5,
  // so a km east spans twice the degrees of a km north.
  return {reference.originLongitude +
              eastKm / (kmPerDegree * std::cos(reference.centreLatitude * degree)),
          reference.originLatitude + northKm / kmPerDegree};
}

void writeGeoReference(const std::string& path, const GeoReference& reference) {
  DataWriter file(path);
  file.writeText(headerLine);
  file.writeText(keyLine(centreLatitudeKey, reference.centreLatitude));
  file.writeText(keyLine(originLongitudeKey, reference.originLongitude));
  file.writeText(keyLine(originLatitudeKey, reference.originLatitude));
  file.writeText(keyLine(earthRadiusKey, reference.earthRadiusKm));
  file.close();
}

std::optional<GeoReference> readGeoReference(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  if (!std::getline(in, line) || withoutLineEnd(line) != headerLine)
    throw FatalError(path, "line 1: is not a geographic reference of the suite");
  GeoReference reference;
  int lineNumber = 1;
  for (auto [key, value] : {std::pair{centreLatitudeKey, &reference.centreLatitude},
                            {originLongitudeKey, &reference.originLongitude},
                            {originLatitudeKey, &reference.originLatitude},
                            {earthRadiusKey, &reference.earthRadiusKm}}) {
    ++lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (!std::getline(in, line)) throw FatalError(path, where + "ends before " + key);
    line = withoutLineEnd(line);
    const std::string prefix = std::string(key) + " ";
    if (!line.starts_with(prefix)) throw FatalError(path, where + "does not give " + key);
    const std::string number = line.substr(prefix.size());
    char* end = nullptr;
    *value = std::strtod(number.c_str(), &end);
    // strtod stops at the first character it cannot use, so "52.1x" fails on *end. An empty text
    // passes that test and needs its own, and "inf" or "nan" parse but are not finite.
    if (number.empty() || *end != '\0' || !std::isfinite(*value))
      throw FatalError(path, where + "\"" + number + "\" is not a number");
  }
  // The centre must stay short of the poles because lonLatOf divides by its cosine; the origin
  // latitude is only added, so exactly 90 is allowed.
  if (std::fabs(reference.centreLatitude) >= 90 || std::fabs(reference.originLatitude) > 90 ||
      std::fabs(reference.originLongitude) > 180 || !(reference.earthRadiusKm > 0))
    throw FatalError(path, "the reference lies outside the range of longitude and latitude");
  return reference;
}

}  // namespace qelt
