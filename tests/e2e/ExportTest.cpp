// qelt export on the working directory the demo tour leaves: the CSV tables read back against
// their source files, the maps as well-formed SVG with one path per link, a PDF that opens, a
// PNG traffic map whose bands have the classes of the screen's, and byte-identical reruns.
#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../backends/PngDecode.h"
#include "RunQelt.h"
#include "StageChecks.h"
#include "ThroughputHomes.h"
#include "commands/export/ResultFiles.h"
#include "commands/export/ResultMaps.h"
#include "shell/Raster.h"
#include "traffic/TrafficStateMap.h"

namespace qelt::e2e {
namespace {

namespace fs = std::filesystem;
using checks::numbersOf;

// The demo tour's home, made once: every stage of the pipeline has run on the sample network.
class ExportTest : public ::testing::Test {
 protected:
  // XDG_DATA_HOME is pointed below base_, so the tour writes its data where home() looks for it
  // and not in the user's own data directory.
  static void SetUpTestSuite() {
    base_ = new fs::path(freshDirectory("export-demo"));
    const RunResult tour = run(qeltExecutable(), {"demo"}, *base_, 120,
                               {{"XDG_DATA_HOME", (*base_ / "xdg").string()}});
    ASSERT_EQ(tour.status, 0) << tour.err;
  }
  // Frees the path object; the directory stays on disk.
  static void TearDownTestSuite() { delete base_; }

  static fs::path home() { return *base_ / "xdg" / "qelt" / "demo-tour"; }
  // All tests of the fixture share this directory, so those that change result files first make a
  // copy and work there.
  static fs::path work() { return home() / "sample"; }

  // Exports `dir` into `out` with `extra` arguments; returns the run.
  static RunResult exportInto(const fs::path& dir, const fs::path& out,
                              std::vector<std::string> extra = {}) {
    // Without `extra` the command chooses its own formats, which TwoExportsAreByteIdentical relies
    // on for its file count.
    std::vector<std::string> args{"export", dir.string(), "--out", out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(qeltExecutable(), args, *base_);
  }

  // Owned by the fixture: set in SetUpTestSuite and deleted in TearDownTestSuite, so the helpers
  // above may be called only between the two.
  static fs::path* base_;
};
fs::path* ExportTest::base_ = nullptr;

// The rows of a CSV text, each split at its commas; the lines end in CR LF.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    // Text after the last CR LF is reported and dropped; the rows read so far are still returned.
    if (end == std::string::npos) {
      ADD_FAILURE() << "a CSV line without CR LF";
      break;
    }
    std::vector<std::string> fields;
    std::stringstream line(text.substr(start, end - start));
    std::string field;
    while (std::getline(line, field, ',')) fields.push_back(field);
    // getline gives no field after a closing comma: "7,3," yields "7" and "3", and the empty third
    // field has to be added here to keep the columns aligned.
    if (!text.empty() && text[end - 1] == ',') fields.push_back("");
    rows.push_back(fields);
    start = end + 2;
  }
  return rows;
}

// The column of `rows` (header first) named `name`, as numbers.
std::vector<double> column(const std::vector<std::vector<std::string>>& rows,
                           const std::string& name) {
  std::vector<double> values;
  // `rows` must not be empty, since the header is taken without a check.
  const auto& header = rows.front();
  const auto at = std::find(header.begin(), header.end(), name);
  // The failure is not fatal, but the empty result then also fails the size check in
  // expectSameValues.
  if (at == header.end()) {
    ADD_FAILURE() << "no column \"" << name << "\"";
    return values;
  }
  const auto index = static_cast<std::size_t>(at - header.begin());
  // A row too short for the column, or a field that does not start with a number, throws and so
  // fails the test instead of shifting the later values.
  for (std::size_t r = 1; r < rows.size(); ++r) values.push_back(std::stod(rows[r].at(index)));
  return values;
}

// Equal within the seven significant digits of the data files' number form.
void expectSameValues(const std::vector<double>& csv, const std::vector<double>& source,
                      const std::string& what) {
  // The fatal checks leave this helper only; the calling test goes on to its next table. The first
  // row that differs ends the comparison.
  ASSERT_EQ(csv.size(), source.size()) << what;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    // Rounding to seven significant digits errs by at most 5e-7 of the value, the worst case being
    // numbers just above a power of ten. For 1234.567 the tolerance is about 0.0006. The 1e-30
    // keeps it above zero where the source is 0.
    ASSERT_NEAR(csv[i], source[i], 5e-7 * std::fabs(source[i]) + 1e-30)
        << what << ", row " << i + 1;
  }
}

// Every `stride`-th value of `numbers` from `first`, `count` of them.
std::vector<double> every(const std::vector<double>& numbers, std::size_t first, std::size_t stride,
                          std::size_t count) {
  std::vector<double> values;
  // With first 4 and stride 4 this takes the numbers at 4, 8, 12 and so on. at() throws if the
  // file holds fewer records than `count` asks for.
  for (std::size_t k = 0; k < count; ++k) values.push_back(numbers.at(first + k * stride));
  return values;
}

// Each table is compared with the numbers parsed straight from its source file, which are
// addressed by their position in the flat list that numbersOf returns.
TEST_F(ExportTest, CsvTablesReadBackAsTheirSourceFiles) {
  const fs::path out = *base_ / "csv";
  const RunResult result = exportInto(work(), out, {"--format", "csv"});
  ASSERT_EQ(result.status, 0) << result.err;

  const auto links = csvRows(readFile(out / "links.csv"));
  const auto tijdflow = numbersOf(readFile(work() / "tijdflow"));
  // The link count comes first, then four numbers per link: from node, to node, travel time and
  // flow. That puts the first time at index 3 and the first flow at index 4, each repeating every
  // 4.
  const auto linkCount = static_cast<std::size_t>(tijdflow[0]);
  EXPECT_EQ(links.size() - 1, linkCount) << "a row per link";
  expectSameValues(column(links, "flow (vehicles per hour)"), every(tijdflow, 4, 4, linkCount),
                   "links.csv flows");
  expectSameValues(column(links, "travel time (minutes)"), every(tijdflow, 3, 4, linkCount),
                   "links.csv travel times");

  const auto sections = csvRows(readFile(out / "section-links.csv"));
  const auto sectioned = numbersOf(readFile(work() / "tijdflow.sec"));
  const auto sectionCount = static_cast<std::size_t>(sectioned[0]);
  EXPECT_EQ(sections.size() - 1, sectionCount) << "a row per section link";
  expectSameValues(column(sections, "flow (vehicles per hour)"),
                   every(sectioned, 4, 4, sectionCount), "section-links.csv flows");
  // One number precedes the records of ten, so the field at offset 6 of successive links stands at
  // 7, 17, 27 and so on, and the one at offset 8 at 9, 19, 29.
  const auto table = numbersOf(readFile(work() / "thrtable.out"));
  expectSameValues(column(sections, "received (messages per slot)"),
                   every(table, 1 + 6, 10, sectionCount), "section-links.csv received loads");
  expectSameValues(column(sections, "distance to station 2 (km)"),
                   every(table, 1 + 8, 10, sectionCount), "section-links.csv distances");

  for (const auto& [csvName, sourceName] : std::map<std::string, std::string>{
           {"messages.csv", "wfs.xy"}, {"sorted-messages.csv", "sorts"}}) {
    const auto messages = csvRows(readFile(out / csvName));
    const auto source = numbersOf(readFile(work() / sourceName));
    // After one leading number come five per line, the end line included. A file of 21 numbers
    // therefore holds (21 - 1) / 5 - 1 = 3 messages, with the minute second and the speed fifth in
    // each.
    const std::size_t records = (source.size() - 1) / 5 - 1;  // less the header and end line
    EXPECT_EQ(messages.size() - 1, records) << csvName;
    expectSameValues(column(messages, "minute"), every(source, 2, 5, records), csvName);
    expectSameValues(column(messages, "speed (km/h)"), every(source, 5, 5, records), csvName);
  }
  // The second number here is a count kept apart from "wfs.xy", so it also catches records missing
  // from both that file and the table.
  const auto mes = numbersOf(readFile(work() / "number.mes"));
  EXPECT_EQ(csvRows(readFile(out / "messages.csv")).size() - 1, static_cast<std::size_t>(mes[1]))
      << "messages.csv holds the count of \"number.mes\"";
}

// The "d" attributes of the SVG's paths outside its definitions (the glyphs), checking on the
// way that expat reads the whole text as well-formed XML.
std::vector<std::string> drawnPaths(const std::string& svg) {
  struct State {
    int defsDepth = 0;
    std::vector<std::string> paths;
  } state;
  // expat takes plain C function pointers, so the lambdas below capture nothing and reach `state`
  // through the user data pointer.
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& s = *static_cast<State*>(data);
        // A depth and not a flag, so that leaving a nested "defs" does not end the outer one.
        // Paths met while it is above zero are glyph shapes and are skipped.
        if (std::string(name) == "defs") ++s.defsDepth;
        if (std::string(name) != "path" || s.defsDepth > 0) return;
        // expat passes names and values alternately in one array closed by a null pointer, hence
        // the step of 2.
        for (int i = 0; attributes[i]; i += 2)
          if (std::string(attributes[i]) == "d") s.paths.push_back(attributes[i + 1]);
      },
      [](void* data, const XML_Char* name) {
        if (std::string(name) == "defs") --static_cast<State*>(data)->defsDepth;
      });
  // The last argument marks this as the final piece of text, which makes expat report elements
  // left open at the end as an error.
  const bool wellFormed =
      XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  // The error text and line are asked of the parser, so this has to come before it is freed. After
  // an error the paths found up to that point are still returned.
  EXPECT_TRUE(wellFormed) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                          << XML_GetCurrentLineNumber(parser);
  XML_ParserFree(parser);
  return state.paths;
}

// The points of a path's data, in order.
std::vector<PagePoint> pathPoints(const std::string& d) {
  std::vector<PagePoint> points;
  std::istringstream in(d);
  std::string token;
  // Commands and numbers must be separated by blanks. "M 1 2 L 3 4 Z" gives (1, 2) and (3, 4);
  // other commands and their numbers are read as tokens and passed over.
  while (in >> token) {
    if (token == "M" || token == "L") {
      PagePoint p;
      in >> p.x >> p.y;
      points.push_back(p);
    }
  }
  return points;
}

bool near(PagePoint a, PagePoint b) {
  // The tolerance, in page units on each axis, lets coordinates read back from text differ
  // slightly from the computed ones.
  return std::fabs(a.x - b.x) < 0.01 && std::fabs(a.y - b.y) < 0.01;
}

// Node positions are rounded to whole map units, halves going to the even number in the default
// rounding mode: 2.5 becomes 2 and 3.5 becomes 4. Expected points have to be built from these and
// not from the raw coordinates.
MapPoint screenPosition(const Node& node) {
  return {std::nearbyint(node.x), std::nearbyint(node.y)};
}

// How many paths of `paths` with at least `minPoints` points begin with `first`, `second`.
int pathsStartingWith(const std::vector<std::vector<PagePoint>>& paths, PagePoint first,
                      PagePoint second, std::size_t minPoints) {
  int count = 0;
  // The size is tested first and guards points[0] and points[1], so `minPoints` must be at least
  // 2. The order of the two points matters: a link and its opposite direction are counted apart.
  for (const auto& points : paths)
    if (points.size() >= minPoints && near(points[0], first) && near(points[1], second)) ++count;
  return count;
}

// The expected page points come from the same frame and offset functions the program offers for
// its maps, so this checks that every link is drawn once and in place, not the projection itself.
TEST_F(ExportTest, SvgMapsAreWellFormedWithOnePathPerLinkAndThePdfOpens) {
  const fs::path out = *base_ / "maps";
  const RunResult result = exportInto(work(), out, {"--format", "svg,pdf"});
  ASSERT_EQ(result.status, 0) << result.err;
  const ResultFiles files = readResultFiles(work().string() + "/");

  auto pathsOf = [&](const char* name) {
    std::vector<std::vector<PagePoint>> paths;
    for (const std::string& d : drawnPaths(readFile(out / name))) paths.push_back(pathPoints(d));
    return paths;
  };
  // A band is the closed quadrilateral from the link's from node to its to node.
  const auto bands = pathsOf("traffic-state.svg");
  const MapFrame trafficFrame = trafficMapFrame(files);
  // Links are numbered from 1; index 0 is not a link.
  for (int i = 1; i <= files.network.linkCount(); ++i) {
    const Link& link = files.network.links[static_cast<std::size_t>(i)];
    const PagePoint a = trafficFrame.toPage(screenPosition(files.network.nodes[link.from]));
    const PagePoint b = trafficFrame.toPage(screenPosition(files.network.nodes[link.to]));
    // At least four points are required, so a plain two-point line along the link does not count
    // as its band. Exactly one match also rules out a band drawn twice.
    ASSERT_EQ(pathsStartingWith(bands, a, b, 4), 1) << "the band of link " << i;
  }
  // A message line is the link's line moved to its right-hand side.
  const MapFrame sectionFrame = sectionMapFrame(files);
  for (const char* name : {"message-density.svg", "received-messages.svg"}) {
    const auto lines = pathsOf(name);
    for (int i = 1; i <= files.sections->linkCount(); ++i) {
      const Link& link = files.sections->links[static_cast<std::size_t>(i)];
      // The shift follows the direction of travel, so the two directions of one road get separate
      // lines instead of lying on top of each other.
      const MapSegment segment =
          offsetSegment(screenPosition(files.sections->nodes[link.from]),
                        screenPosition(files.sections->nodes[link.to]), 0.75f);
      ASSERT_EQ(pathsStartingWith(lines, sectionFrame.toPage(segment.from),
                                  sectionFrame.toPage(segment.to), 2),
                1)
          << name << ": the line of section link " << i;
    }
  }

  // Needs the pdfinfo tool at this path. The page count is matched together with pdfinfo's column
  // spacing.
  const RunResult info = run("/usr/bin/pdfinfo", {(out / "traffic-state.pdf").string()}, *base_);
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
  // A creation date would change from run to run and break the byte-identical exports that the
  // next test demands.
  EXPECT_EQ(info.out.find("CreationDate"), std::string::npos) << "no date in the PDF";
}

TEST_F(ExportTest, TwoExportsAreByteIdentical) {
  const fs::path first = *base_ / "first", second = *base_ / "second";
  ASSERT_EQ(exportInto(work(), first).status, 0);
  ASSERT_EQ(exportInto(work(), second).status, 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(first)) {
    ++files;
    EXPECT_EQ(readFile(entry.path()), readFile(second / entry.path().filename()))
        << entry.path().filename();
  }
  // The fixed count of 15 keeps the loop from passing on an empty or incomplete directory.
  EXPECT_EQ(files, 6 + 3 * 3) << "six tables and three maps in three formats";
}

TEST_F(ExportTest, AResultOfAnEarlierSectioningIsLeftOutWithItsLine) {
  const fs::path copy = *base_ / "resectioned";
  // Clears what an earlier run may have left, so that the copy starts from nothing.
  fs::remove_all(copy);
  fs::copy(work(), copy);
  // "thrtable.out" of a sectioning with one section link fewer: its last line gone.
  std::string table = readFile(copy / "thrtable.out");
  // The search starts at the last character before the closing CR LF and so finds the line end
  // before it; adding 2 keeps that one. "1\\r\\n2\\r\\n" becomes "1\\r\\n". The file has to end in
  // CR LF for this to hold.
  table.erase(table.rfind("\r\n", table.size() - 3) + 2);
  writeFile(copy / "thrtable.out", table);
  const RunResult result = exportInto(copy, copy / "export", {"--format", "csv,svg"});
  // A stale result is no failure: the export still ends with 0 and names what it left out on
  // standard output.
  ASSERT_EQ(result.status, 0) << result.err;
  const int sections = sectionLinkCount(copy);
  EXPECT_NE(result.out.find("left out: thrtable.out: " + std::to_string(sections - 1) +
                            " records, but \"schakels.sec\" has " + std::to_string(sections) +
                            " links: written for an earlier sectioning; left out"),
            std::string::npos)
      << result.out;
  EXPECT_FALSE(fs::exists(copy / "export" / "received-messages.svg")) << "no map of it";
  EXPECT_TRUE(fs::exists(copy / "export" / "message-density.svg"));
  // The table itself is still written, without the columns taken from the stale file.
  EXPECT_EQ(readFile(copy / "export" / "section-links.csv").find("received"), std::string::npos);
}

TEST_F(ExportTest, BadArgumentsAndAMissingNetworkEndWithOneLine) {
  // Wrong arguments give status 2, a missing input file status 1.
  const RunResult usage =
      run(qeltExecutable(), {"export", work().string(), "--format", "tiff"}, *base_);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--format takes csv, svg, pdf, png and geojson, not \"tiff\""),
            std::string::npos)
      << usage.err;
  const fs::path empty = freshDirectory("export-empty");
  const RunResult missing = run(qeltExecutable(), {"export", empty.string()}, *base_);
  EXPECT_EQ(missing.status, 1);
  // Compared as a whole, so any further output on standard error fails the test.
  EXPECT_EQ(missing.err, "qelt export: " + empty.string() + "/knopen: file not found\n")
      << missing.err;
  // A failed export must not leave an output directory behind.
  EXPECT_FALSE(fs::exists(empty / "export"));
}

// The palette colour nearest to a pixel.
std::uint8_t nearestPaletteColour(Rgb pixel) {
  // The starting distance lies far above the greatest possible one, 3 * 255 * 255 = 195075 for
  // channels from 0 to 255.
  int best = 0, bestDistance = 1 << 30;
  for (int c = 0; c < 16; ++c) {
    const Rgb p = standardPalette[static_cast<std::size_t>(c)];
    const int distance = (p.r - pixel.r) * (p.r - pixel.r) + (p.g - pixel.g) * (p.g - pixel.g) +
                         (p.b - pixel.b) * (p.b - pixel.b);
    // Strictly less, so at equal distance the lower palette number is kept.
    if (distance < bestDistance) best = c, bestDistance = distance;
  }
  return static_cast<std::uint8_t>(best);
}

// Any other colour at a band's centre means that no class fill shows there, as with an outline or
// a line crossing it.
bool isClassColour(std::uint8_t c) {
  return c == colour::darkGrey || c == colour::lightBlue || c == colour::lightRed ||
         c == colour::red;
}

// The same made-up flows are drawn by the screen program and by the export; then the pixel at each
// band's centre is looked up in both pictures and reduced to its palette colour.
TEST_F(ExportTest, ThePngTrafficMapHasTheScreensClassAtEveryBandCentre) {
  const fs::path copy = home().parent_path() / "banded";
  fs::remove_all(copy);
  fs::copy(home(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // The directories in "instel" are absolute, so the copy gets its own, leading to itself and its
  // import directory.
  writeFile(copy / "instel", copy.string() + "/\r\n" + copy.string() + "/import/\r\n");
  const fs::path banded = copy / "sample";
  // Flows that give every class and outlines: per link a share of its capacity, at least 2000
  // vehicles per hour (a filled band), or 900 for every fifth link (an outline).
  ResultFiles files = readResultFiles(banded.string() + "/");
  // Picked by i % 4, after every fifth link has been set to 900. With a capacity of 3000, link 3
  // gets 4500, link 4 gets 1500 raised to 2000, and link 5 gets 900.
  const double shares[] = {0.5, 0.9, 1.0, 1.5};
  std::ostringstream tijdflow;
  tijdflow << " " << files.network.linkCount() << " \r\n";
  // The unused first entry lets flows[i] belong to link i.
  std::vector<float> flows(1, 0.0f);
  for (int i = 1; i <= files.network.linkCount(); ++i) {
    const Link& link = files.network.links[static_cast<std::size_t>(i)];
    // Flows are whole numbers, so the stream's default six digits write them exactly below a
    // million and the file agrees with `flows`.
    const double flow =
        i % 5 == 0 ? 900 : std::max(2000.0, std::round(link.capacity * shares[i % 4]));
    flows.push_back(static_cast<float>(flow));
    tijdflow << " " << link.from << "  " << link.to << "  1  " << flow << " \r\n";
  }
  writeFile(banded / "tijdflow", tijdflow.str());
  // The message menu's traffic map on the screen, as its shot.
  const RunResult screen = runScript(copy, "msgmenu", "1\n");
  // Status 3 is the wanted outcome: the script runs out while the map waits, which makes the map
  // the last shot.
  ASSERT_EQ(screen.status, 3) << "the script ends at the map: " << screen.err;
  const std::vector<Shot> shots = readShots(copy / "shots");
  ASSERT_FALSE(shots.empty());
  // Pads the shot number to four digits: with 2 shots, 10002 loses its first character and gives
  // "0002.png".
  const DecodedPng screenPng = decodePng(
      (copy / "shots" / (std::to_string(10000 + shots.size()).substr(1) + ".png")).string());
  ASSERT_TRUE(screenPng.ok) << screenPng.error;
  const RunResult exported = exportInto(banded, copy / "export", {"--format", "png"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const DecodedPng png = decodePng((copy / "export" / "traffic-state.png").string());
  ASSERT_TRUE(png.ok) << png.error;
  // Four pixels to a page unit, the factor applied to the page position below; the picture spans
  // 640 by 480 units.
  ASSERT_EQ(png.width, 2560);
  ASSERT_EQ(png.height, 1920);

  // Read again because "tijdflow" has been replaced since the first reading.
  files = readResultFiles(banded.string() + "/");
  const MapFrame frame = trafficMapFrame(files);
  // Nothing is drawn on this raster. It is set up like the screen's map to turn map positions into
  // the pixels of the shot.
  Raster raster;
  raster.setMode(DisplayMode::map);
  raster.setWorldWindow(kNetworkMapWindow);
  int filled = 0, outlined = 0;
  for (int i = 1; i <= files.network.linkCount(); ++i) {
    const Link& link = files.network.links[static_cast<std::size_t>(i)];
    // The towns' streets are so short that their bands overlap one another at the centres.
    if (link.lengthKm < 3) continue;
    const auto band = trafficBand(screenPosition(files.network.nodes[link.from]),
                                  screenPosition(files.network.nodes[link.to]), flows[i]);
    ASSERT_TRUE(band);
    const MapPoint centre = band->centre();
    int sx = 0, sy = 0;
    raster.toPixel({centre.x, centre.y}, sx, sy);
    // Matching to the nearest palette entry makes the two pictures comparable even where a pixel
    // is not an exact palette colour.
    const std::uint8_t onScreen = nearestPaletteColour(screenPng.at(sx, sy));
    const PagePoint page = frame.toPage(centre);
    const std::uint8_t exportedColour =
        nearestPaletteColour(png.at(static_cast<int>(page.x * 4), static_cast<int>(page.y * 4)));
    if (band->isFilled()) {
      // The expected class is worked out from the flow and the capacity rounded to a 16-bit whole
      // number, so the export is checked even where the screen shows no class.
      const std::uint8_t expected =
          loadClassColour(flows[i], static_cast<std::int16_t>(std::nearbyint(link.capacity)));
      EXPECT_EQ(exportedColour, expected) << "the exported band of link " << i;
      // Where a line crosses the centre, or the screen's flood fill did not reach it, the
      // screen shows no class there.
      if (isClassColour(onScreen)) {
        EXPECT_EQ(exportedColour, onScreen) << "the band of link " << i << " against the screen";
        ++filled;
      }
    } else {
      EXPECT_FALSE(isClassColour(onScreen)) << "the screen's outline of link " << i;
      EXPECT_FALSE(isClassColour(exportedColour)) << "the exported outline of link " << i;
      ++outlined;
    }
  }
  // Links can be skipped above without a failure, so these lower bounds make sure that enough
  // bands of both kinds were really compared.
  EXPECT_GT(filled, 80) << "bands compared with the screen";
  EXPECT_GT(outlined, 20) << "outlines";
}

// A network imported from longitudes and latitudes keeps its projection through netsel's import;
// its GeoJSON lies within the node file's box, widened by the one map unit the positions are
// rounded to.
TEST(ExportGeoJson, ALonLatImportGivesLinksInsideTheSourcesBox) {
  const fs::path fixtures = fs::path(QELT_TEST_DATA) / "tntp";
  const fs::path home = initHome("export-lonlat");
  const RunResult imported =
      run(qeltExecutable(),
          {"import-tntp", home.string(), "--net", (fixtures / "square_net.txt").string(), "--trips",
           (fixtures / "square_trips.txt").string(), "--nodes",
           (fixtures / "square_node.txt").string(), "--name", "square", "--lonlat"},
          home);
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The keys go through the main menu to import "square" as a network; the export below reads the
  // directory this makes.
  ASSERT_EQ(runScript(home, "mainmenu", "\n1\n2\nsquare\n\nq\n").status, 0);
  // The projection has to arrive in the network's own directory, since the export is given nothing
  // else to find it by.
  ASSERT_TRUE(fs::exists(home / "square" / "lonlat"));

  const RunResult exported = run(qeltExecutable(),
                                 {"export", (home / "square").string(), "--out",
                                  (home / "out").string(), "--format", "geojson"},
                                 home);
  ASSERT_EQ(exported.status, 0) << exported.err;

  // The node file's box, and one map unit in degrees ("stuur.var": map units per km along x, y
  // squeezed by 0.7).
  double west = 180, east = -180, south = 90, north = -90;
  std::ifstream nodes(fixtures / "square_node.txt");
  std::string line;
  // Skips the heading line.
  std::getline(nodes, line);
  for (int node; nodes >> node;) {
    double lon = 0, lat = 0;
    nodes >> lon >> lat;
    // Drops whatever follows the two coordinates, so the next read starts at a node number. The
    // loop ends when none can be read.
    std::getline(nodes, line);
    // The limits start out reversed, west at 180 and east at -180, so the first node sets all
    // four.
    west = std::min(west, lon), east = std::max(east, lon);
    south = std::min(south, lat), north = std::max(north, lat);
  }
  const std::vector<double> control = numbersOf(readFile(home / "square" / "stuur.var"));
  // Length of one degree along a great circle, about 111.195 km.
  const double kmPerDegree = 6371.0088 * M_PI / 180;
  // A degree of longitude shrinks with the cosine of the latitude, taken here at the middle of the
  // box.
  const double unitLon =
      1 / (control[3] * kmPerDegree * std::cos((south + north) / 2 * M_PI / 180));
  // With 10 units per km along x there are 7 along y, so one unit is 1 / (7 * 111.195), about
  // 0.0013 degrees.
  const double unitLat = 1 / (0.7 * control[3] * kmPerDegree);

  for (const char* name : {"links.geojson", "section-links.geojson"}) {
    // Exceptions are switched off, so text that does not parse comes back as a discarded value and
    // the next line can name the file.
    const auto json = nlohmann::json::parse(readFile(home / "out" / name), nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << name << " does not parse";
    EXPECT_EQ(json["type"], "FeatureCollection");
    // Both network files begin with their link count; the section links have their own in
    // "schakels.sec".
    const std::size_t links = static_cast<std::size_t>(numbersOf(
        readFile(home / "square" /
                 (std::string(name) == "links.geojson" ? "schakels" : "schakels.sec")))[0]);
    ASSERT_EQ(json["features"].size(), links) << name;
    for (const auto& feature : json["features"]) {
      ASSERT_EQ(feature["geometry"]["type"], "LineString");
      for (const auto& position : feature["geometry"]["coordinates"]) {
        // GeoJSON puts the longitude before the latitude.
        const double lon = position[0], lat = position[1];
        EXPECT_TRUE(lon >= west - unitLon && lon <= east + unitLon) << name << ": " << lon;
        EXPECT_TRUE(lat >= south - unitLat && lat <= north + unitLat) << name << ": " << lat;
      }
    }
  }
}

}  // namespace
}  // namespace qelt::e2e
