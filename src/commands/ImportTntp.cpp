// The `qelt import-tntp` command: its arguments, and what it tells the user.
#include "commands/ImportTntp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "network/TntpImport.h"
#include "shell/FatalError.h"
#include "shell/HomeLock.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// Goes to standard output for --help and to standard error after a usage problem. The units and
// bounds it lists are spelled out again in lengthUnitNamed, minutesPerTimeUnit and the two
// constants below, so they have to change together.
constexpr const char* usageText =
    "usage: qelt import-tntp HOME --net NET --trips TRIPS [--nodes NODES] --name NAME\n"
    "                        [--lonlat | --unit-km FACTOR] [--length-unit km|m|mi|ft]\n"
    "                        [--time-unit min|s|h|MINUTES|none]\n"
    "Writes the TNTP network NET (link records), TRIPS (trip table) and NODES (node\n"
    "coordinates) as the import files NAME.net and NAME.hbt of HOME and lists NAME in\n"
    "HOME's filebib, so that netsel offers it. NAME: one to eight letters, digits, _ or -.\n"
    "--lonlat          the node coordinates are longitude and latitude in degrees; without\n"
    "                  it or --unit-km, coordinates are taken as degrees only when they lie\n"
    "                  in their range, far from 0, 0 for the size of the network, and agree\n"
    "                  with the link lengths where --length-unit gives these a unit\n"
    "--unit-km FACTOR  the node coordinates are planar, FACTOR km per unit (1e-6 to 1e3)\n"
    "--length-unit U   the unit of the TNTP link lengths; without it every length is the\n"
    "                  straight line between the nodes\n"
    "--time-unit U     the unit of the free-flow times (default min; MINUTES: minutes per\n"
    "                  unit, such as 0.6 for hundredths of an hour; none: not used). Links\n"
    "                  without a time are travelled at 50 km/h.\n"
    "Without --nodes the nodes are placed by a force-directed layout and the lengths follow\n"
    "from the free-flow times at 50 km/h.\n";

// The planar units --unit-km may name: from a millimetre to a thousand km per unit.
constexpr double minKmPerUnit = 1e-6;
// Both bounds are themselves accepted. The error message in parseArguments repeats them as text.
constexpr double maxKmPerUnit = 1e3;

// Names the problem first and then shows the whole usage; 2 sets a wrong command line apart from
// the 1 of a failed import.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "qelt import-tntp: %s\n%s", problem.c_str(), usageText);
  return 2;
}

// Takes the text only if strtod uses it up to its end: "0.6" gives 0.6, while "0.6h", "0", "-1",
// "inf" and "nan" give nothing.
std::optional<double> positiveNumber(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The empty text needs its own test, because strtod stops at once on its terminator and would
  // seem to have read it all.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || !(value > 0)) return std::nullopt;
  return value;
}

// Names match exactly and in lower case; anything else gives nothing, which the caller reports.
std::optional<TntpLengthUnit> lengthUnitNamed(std::string_view name) {
  if (name == "km") return TntpLengthUnit::km;
  if (name == "m") return TntpLengthUnit::m;
  if (name == "mi") return TntpLengthUnit::mi;
  if (name == "ft") return TntpLengthUnit::ft;
  return std::nullopt;
}

std::optional<double> minutesPerTimeUnit(const std::string& name) {
  if (name == "min") return 1.0;
  if (name == "s") return 1.0 / 60;
  if (name == "h") return 60.0;
  if (name == "none") return 0.0;
  return positiveNumber(name);
}

// The request the arguments make, or the usage problem.
std::optional<std::string> parseArguments(const std::vector<std::string>& args,
                                          TntpImportRequest& request) {
  // Options and the home directory may come in any order, and an option given twice keeps its last
  // value. On a problem the request may already be partly filled, so the caller must not use it.
  std::optional<std::string> home;
  bool lonLat = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // Tested before the check for a missing value, being the one option that takes none and so may
    // stand last.
    if (arg == "--lonlat") {
      lonLat = true;
    } else if (arg.starts_with("--") && !hasValue) {
      // Past this point each "--" option has an argument after it, which makes the ++i in the
      // branches below stay inside the list. The value is taken as it is, even if it begins with a
      // dash. An unknown option in last place is also reported here.
      return arg + " needs a value";
    } else if (arg == "--net") {
      request.netPath = args[++i];
    } else if (arg == "--trips") {
      request.tripsPath = args[++i];
    } else if (arg == "--nodes") {
      request.nodesPath = args[++i];
    } else if (arg == "--name") {
      request.name = args[++i];
    } else if (arg == "--unit-km") {
      const auto factor = positiveNumber(args[++i]);
      // The factor is tested here, while the option's text is at hand for the message; args[i] is
      // by now the value and no longer the option.
      if (!factor || *factor < minKmPerUnit || *factor > maxKmPerUnit)
        return "--unit-km needs a number of km per unit from 1e-6 to 1e3, not \"" + args[i] + "\"";
      request.options.kmPerCoordinate = *factor;
    } else if (arg == "--length-unit") {
      const auto unit = lengthUnitNamed(args[++i]);
      if (!unit) return "--length-unit is km, m, mi or ft, not \"" + args[i] + "\"";
      request.options.lengthUnit = *unit;
    } else if (arg == "--time-unit") {
      const auto minutes = minutesPerTimeUnit(args[++i]);
      if (!minutes) {
        return "--time-unit is min, s, h, none or the minutes per unit, not \"" + args[i] + "\"";
      }
      request.options.minutesPerTimeUnit = *minutes;
    } else if (arg.starts_with("-")) {
      // Reached by a single dash in any place, and by an unknown "--" option that has something
      // after it.
      return "unknown option \"" + arg + "\"";
    } else if (home) {
      return "one home directory only, not also \"" + arg + "\"";
    } else {
      home = arg;
    }
  }
  if (!home) return "no home directory given";
  // Also makes the call of back() further down valid, which needs at least one character.
  if (home->empty()) return "the home directory is an empty name";
  if (request.netPath.empty()) return "no network file given (--net)";
  if (request.tripsPath.empty()) return "no trip file given (--trips)";
  if (request.name.empty()) return "no network name given (--name)";
  // Decided after the loop, so that the order of the two options does not matter. A factor above 0
  // is the sign that --unit-km was given, as the loop stores no other.
  if (lonLat && request.options.kmPerCoordinate > 0)
    return "--lonlat and --unit-km exclude each other";
  // With neither option the request keeps its default for the coordinates.
  if (lonLat) request.options.coordinates = TntpCoordinates::lonLat;
  if (request.options.kmPerCoordinate > 0) request.options.coordinates = TntpCoordinates::planar;
  request.home = *home;
  // File names can be joined straight onto the home after this: "demo" becomes "demo/", and
  // "demo/" stays.
  if (request.home.back() != directorySeparator) request.home += directorySeparator;
  return std::nullopt;
}

std::string number(double value, const char* format = "%.10g") {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Returns what follows the last slash: "data/net.tntp" gives "net.tntp", a name without a slash is
// returned whole.
std::string fileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Describes the layout the conversion ended up with, which may have been chosen from the data and
// not by an option.
std::string layoutLine(const TntpImportRequest& request, const TntpConversion& conversion) {
  switch (conversion.layout) {
    case TntpLayout::lonLat:
      // The centre holds longitude in x and latitude in y. The sign becomes a letter and the
      // number its absolute value, so y = -33.5 prints as "33.50000 S"; exactly 0 counts as N and
      // E.
      return "longitude and latitude of " + fileName(request.nodesPath) +
             ", projected equirectangularly about " +
             number(std::fabs(conversion.centre.y), "%.5f") +
             (conversion.centre.y < 0 ? " S, " : " N, ") +
             number(std::fabs(conversion.centre.x), "%.5f") +
             (conversion.centre.x < 0 ? " W" : " E");
    case TntpLayout::planar:
      return "planar coordinates of " + fileName(request.nodesPath) + " at " +
             number(request.options.kmPerCoordinate) + " km per unit";
    case TntpLayout::forceDirected:
      // Leaves the switch for the shared return below it, which thus also gives the function a
      // result on every path.
      break;
  }
  return "force-directed placement (no node file): the map is a drawing of the network, not "
         "its geography";
}

// Joins the sources that were used and leaves out those with a count of 0. Counts of 70, 0 and 6
// with a node file give "70 from the network file, 6 straight line between the nodes".
std::string lengthsLine(const TntpConversion& conversion) {
  std::string line;
  auto add = [&line](int count, const std::string& what) {
    if (count == 0) return;
    if (!line.empty()) line += ", ";
    line += std::to_string(count) + " " + what;
  };
  add(conversion.lengthsFromFile, "from the network file");
  add(conversion.lengthsFromTimes, "from the free-flow time at 50 km/h");
  // Without a node file there is no ground to measure, so the wording says that the line was
  // measured in the drawing.
  add(conversion.lengthsFromGround, conversion.layout == TntpLayout::forceDirected
                                        ? "straight line in the layout"
                                        : "straight line between the nodes");
  return line.empty() ? "none" : line;
}

// Reads only the finished result, so it is called after importTntp has returned and a failed
// import prints no summary.
void printSummary(const TntpImportRequest& request, const TntpImportResult& result) {
  const TntpConversion& conversion = result.conversion;
  const int links = conversion.network.linkCount();
  std::printf("qelt import-tntp: %s is ready for netsel\n", request.name.c_str());
  std::printf("  %d nodes, %d links, %d zones, %s trips in total", conversion.network.nodeCount(),
              links, conversion.zoneCount, number(conversion.totalTrips).c_str());
  const double stated = conversion.statedTotal;
  // A negative total is not reported. The tolerance is a millionth of the stated total, about 0.36
  // for 360600, so rounding in the file passes unmentioned; the small fixed part keeps the test
  // meaningful for a stated total of 0.
  if (stated >= 0 && std::fabs(stated - conversion.totalTrips) > 1e-6 * std::fabs(stated) + 1e-9)
    std::printf(" (the trip file states %s)", number(stated).c_str());
  std::printf("\n");
  std::printf("  capacities above %d clamped on %d links\n", static_cast<int>(maxCapacity),
              conversion.clampedCapacities);
  std::printf("  layout: %s\n", layoutLine(request, conversion).c_str());
  std::printf("  map: %s map units per km, km origin at x0 %s, y0 %s",
              number(conversion.control.mapUnitsPerKm, "%.4g").c_str(),
              number(conversion.control.x0, "%.2f").c_str(),
              number(conversion.control.y0, "%.2f").c_str());
  if (conversion.movedNodes > 0)
    std::printf("; %d nodes moved by one map unit off a link's other end", conversion.movedNodes);
  std::printf("\n");
  std::printf("  lengths: %s\n", lengthsLine(conversion).c_str());
  // The links whose time was not derived from their length are the ones that took it from the
  // file, so the two numbers add up to the link count.
  std::printf("  free-flow times: %d from the network file, %d at 50 km/h\n",
              links - conversion.timesFromLengths, conversion.timesFromLengths);
  std::printf("  wrote %s and %s; \"filebib\" lists it\n", result.netFile.c_str(),
              fileName(result.hbtFile).c_str());
}

}  // namespace

int runImportTntp(const std::vector<std::string>& args) {
  // Looked for before anything is parsed, so help works with an otherwise incomplete command line,
  // and wins even where the word stands as the value of an option.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(usageText, stdout);
      return 0;
    }
  }
  TntpImportRequest request;
  // Arguments are settled before the lock is taken: a usage error leaves the home untouched.
  if (auto problem = parseArguments(args, request)) return usageError(*problem);
  try {
    // Declared inside the try block, so that a lock which cannot be had is reported like any other
    // FatalError, and it lasts until the summary is printed.
    HomeLock lock;
    lock.hold(request.home, HomeAccess::write, "import-tntp");
    const TntpImportResult result = importTntp(request);
    printSummary(request, result);
  } catch (const FatalError& error) {
    std::fprintf(stderr, "qelt import-tntp: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace qelt
