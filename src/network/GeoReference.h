// The geographic reference of a network imported from longitudes and latitudes: the
// equirectangular projection its import used, kept in a small text file beside the import files
// (NAME ".lonlat") and in the network's working directory ("lonlat"), so that map positions can be
// turned back into WGS84 longitudes and latitudes.
#pragma once

#include <optional>
#include <string>

#include "network/RoadNetwork.h"

namespace qelt {

// The name of the reference in a working directory, and the extension beside the import files.
inline constexpr const char* geoReferenceFileName = "lonlat";
inline constexpr const char* geoReferenceExtension = ".lonlat";

// km east = (lon - originLongitude) x kmPerDegree x cos(centreLatitude), km north = (lat -
// originLatitude) x kmPerDegree; the origin is the km origin of the map (values 2 and 3 of
// "stuur.var"). Angles in degrees.
struct GeoReference {
  double centreLatitude = 0;
  double originLongitude = 0;
  double originLatitude = 0;
  double earthRadiusKm = 6371.0088;
};

struct LonLat {
  double longitude = 0;
  double latitude = 0;
};

// The longitude and latitude of a map position, through the km of "stuur.var" (x grows east, y
// south, the y axis squeezed by 0.7). A precondition is a positive map scale.
LonLat lonLatOf(const GeoReference& reference, const ControlValues& control, double x, double y);

// Writes the reference to `path` (through a temporary renamed at the end).
void writeGeoReference(const std::string& path, const GeoReference& reference);

// The reference at `path`, or none when there is no such file; a FatalError naming the file and
// the line when it is broken.
std::optional<GeoReference> readGeoReference(const std::string& path);

}  // namespace qelt
