// The `qelt export` command: its arguments, the files it writes and what it tells the user.
#include "commands/export/ExportCommand.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "commands/export/CsvTables.h"
#include "commands/export/GeoJson.h"
#include "commands/export/ResultFiles.h"
#include "commands/export/ResultMaps.h"
#include "commands/plots/CairoImage.h"
#include "shell/FatalError.h"
#include "shell/HomeLock.h"
#include "shell/RunMarks.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// The formats listed here repeat what parseFormats accepts and what parseArguments takes as its
// default, so a new format has to be added in all three places.
constexpr const char* usageText =
    "usage: qelt export DIR [--out OUT] [--format csv,svg,pdf,png,geojson]\n"
    "Converts every result present in the working directory DIR of a network: CSV tables\n"
    "with a header row and units (nodes, links with the assignment, section links with the\n"
    "message model and the ALOHA throughput, the simulated and the sorted messages), and the\n"
    "maps of the traffic state, the transmitted and the received messages as SVG, PDF and PNG\n"
    "(2560 x 1920), and GeoJSON of the links in longitude and latitude where the network\n"
    "has a geographic reference (qelt import-tntp --lonlat). A result written for an\n"
    "earlier sectioning is left out, with a line.\n"
    "--out OUT     the folder to write into (default DIR/export)\n"
    "--format LIST the formats, comma-separated (default all: csv,svg,pdf,png,geojson)\n";

// What parseArguments makes of the command line. Both folders end in a separator by then, because
// file names are simply appended to them.
struct ExportRequest {
  std::string workDir;
  std::string outDir;
  bool csv = false;
  bool geoJson = false;
  // A set, so that "svg,svg" writes each map once; the files come in the set's order, not in that
  // of the list.
  std::set<ImageFormat> images;
};

int usageError(const std::string& problem) {
  std::fprintf(stderr, "qelt export: %s\n%s", problem.c_str(), usageText);
  return 2;
}

std::string asDirectory(std::string path) {
  if (path.empty() || path.back() != directorySeparator) path += directorySeparator;
  return path;
}

// Reads the comma-separated list into `request` and returns the problem with it, or nothing when
// each name is known. The earlier choice is cleared first, so of two --format options the last one
// counts alone.
std::optional<std::string> parseFormats(std::string_view list, ExportRequest& request) {
  request.csv = false;
  request.geoJson = false;
  request.images.clear();
  while (true) {
    const std::size_t comma = list.find(',');
    // Without a comma `comma` is npos and substr takes the whole rest. For "csv,png" the first
    // round gives "csv", remove_prefix(4) leaves "png", and the second round ends the loop.
    const std::string_view name = list.substr(0, comma);
    if (name == "csv") {
      request.csv = true;
    } else if (name == "geojson") {
      request.geoJson = true;
    } else if (const auto format = imageFormatNamed(name)) {
      request.images.insert(*format);
    } else {
      return "--format takes csv, svg, pdf, png and geojson, not \"" + std::string(name) + "\"";
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return std::nullopt;
}

// Sets the defaults, then lets the arguments override them. Returns the problem to report, or
// nothing; the folders in `request` are set only on success.
std::optional<std::string> parseArguments(const std::vector<std::string>& args,
                                          ExportRequest& request) {
  std::optional<std::string> dir, out;
  request.csv = true;
  request.geoJson = true;
  request.images = {ImageFormat::svg, ImageFormat::pdf, ImageFormat::png};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // Tested before the options themselves, so that the args[++i] below stays inside the list.
    if (arg.starts_with("--") && !hasValue) {
      return arg + " needs a value";
    } else if (arg == "--out") {
      out = args[++i];
    } else if (arg == "--format") {
      if (auto problem = parseFormats(args[++i], request)) return problem;
    } else if (arg.starts_with("-")) {
      return "unknown option \"" + arg + "\"";
    } else if (dir) {
      return "one working directory only, not also \"" + arg + "\"";
    } else {
      dir = arg;
    }
  }
  if (!dir) return "no working directory given";
  request.workDir = asDirectory(*dir);
  // --out is taken as given, relative to the current folder; only the default lies under DIR.
  request.outDir = asDirectory(out ? *out : request.workDir + "export");
  return std::nullopt;
}

void printWritten(const std::string& name, const std::string& what) {
  std::printf("  %-24s %s\n", name.c_str(), what.c_str());
  // Shows the line as soon as the file is written, also where standard output is a pipe and
  // buffered.
  std::fflush(stdout);
}

}  // namespace

int runExport(const std::vector<std::string>& args) {
  // Help wins over the other arguments, even a wrong one, as this pass runs before the parsing.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(usageText, stdout);
      return 0;
    }
  }
  ExportRequest request;
  if (auto problem = parseArguments(args, request)) return usageError(*problem);
  try {
    // Read under the shared lock of the home the working directory lies in, if it has one.
    HomeLock lock;
    lock.hold(std::filesystem::path(request.workDir).parent_path().parent_path().string() + "/",
              HomeAccess::read, "export");
    refuseUnfinishedRuns(request.workDir, {MarkedRun::netsel, MarkedRun::flowasg, MarkedRun::msgsim,
                                           MarkedRun::msgsort});
    const ResultFiles files = readResultFiles(request.workDir);
    // The results are in memory now, so drawing and writing go on without holding the lock.
    lock.release();
    std::error_code error;
    // The error_code form keeps a failure from being thrown as filesystem_error, which the catch
    // below does not handle; it becomes a FatalError naming the folder.
    std::filesystem::create_directories(request.outDir, error);
    if (error) throw FatalError(request.outDir, "cannot create the folder: " + error.message());
    std::printf("qelt export: the results of %s into %s\n", request.workDir.c_str(),
                request.outDir.c_str());
    for (const std::string& note : files.notes) std::printf("  left out: %s\n", note.c_str());
    std::fflush(stdout);
    if (request.csv) {
      for (const ExportedFile& file : writeCsvTables(files, request.outDir))
        printWritten(file.name, file.what);
    }
    for (const ExportMap& map : exportMaps(files)) {
      for (ImageFormat format : request.images) {
        const std::string name = map.name + "." + std::string(extensionOf(format));
        writeImage(request.outDir + name, format, map.drawing);
        printWritten(name, map.what);
      }
    }
    if (request.geoJson) {
      // writeGeoJson needs both a reference and a km scale. Lacking either is reported in a line
      // and leaves the exit status at 0.
      if (!files.geoReference) {
        std::printf(
            "  no GeoJSON: the network has no geographic reference (\"lonlat\"; only an import\n"
            "  of longitudes and latitudes by qelt import-tntp keeps one)\n");
      } else if (!files.hasKmScale()) {
        std::printf("  no GeoJSON: \"stuur.var\" gives no positive map scale\n");
      } else {
        for (const ExportedFile& file : writeGeoJson(files, request.outDir))
          printWritten(file.name, file.what);
      }
    }
  } catch (const FatalError& error) {
    // Files finished before the failure stay in the output folder.
    std::fprintf(stderr, "qelt export: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace qelt
