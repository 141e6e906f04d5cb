// The base station table, the map projection and the placement screen.
#include "radio/BaseStations.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <string_view>

#include "shell/Palette.h"

namespace qelt {

// Keeps a 1-based table of base stations, derives two coverage radii and a station constant for a
// placed station, and runs the keyboard loop that places and removes stations on the map. The
// interactive loop and the list-driven placement both go through addPlacedStation, which needs a
// table with room left. Removal zeroes an entry where it stands, leaving a hole that the channel
// count and the position list skip until compactStations closes the gaps. The program variant
// passed along decides the capacity, the height unit, the placement window and whether a channel
// is stored.
int stationCapacity(RadioProgram program) {
  return program == RadioProgram::pollthr ? 30 : 20;
}

// The table keeps its length and the other stations keep their numbers. Two stations on the same
// spot both go; no match gives an empty result.
std::vector<BaseStation> removeStationsAt(BaseStationTable& table, float x, float y) {
  std::vector<BaseStation> removed;
  for (int j = 1; j <= table.count(); ++j) {
    BaseStation& station = table[j];
    // Exact float comparison works because placing and removing narrow the same cursor coordinates
    // to float. A cursor one map unit away matches nothing.
    if (station.x != x || station.y != y) continue;
    // Copied before the fields are zeroed: the caller needs the old position and radii to erase
    // the drawing.
    removed.push_back(station);
    station.x = 0;
    station.y = 0;
    station.r10Km = 0;
    station.r90Km = 0;
  }
  return removed;
}

void compactStations(BaseStationTable& table) {
  // Starts with one filler entry so that the first kept station lands at index 1. Stations behind
  // a hole move down: with 2 a hole, station 3 becomes 2.
  std::vector<BaseStation> kept(1);
  for (int j = 1; j <= table.count(); ++j) {
    if (!table[j].isHole()) kept.push_back(table[j]);
  }
  table.stations = std::move(kept);
}

// Channels are compared exactly, so 2, 2 and 2.5 count as two. A removed station still holds its
// old channel value, which is why holes are passed over first.
int distinctChannelCount(const BaseStationTable& table) {
  std::vector<float> channels;
  for (int j = 1; j <= table.count(); ++j) {
    const BaseStation& station = table[j];
    if (station.isHole()) continue;
    if (std::find(channels.begin(), channels.end(), station.channel) == channels.end()) {
      channels.push_back(station.channel);
    }
  }
  return static_cast<int>(channels.size());
}

std::uint8_t channelColour(float channel, std::uint8_t otherColour) {
  static constexpr std::uint8_t colours[8] = {0,
                                              colour::red,
                                              colour::green,
                                              colour::blue,
                                              colour::lightGrey,
                                              colour::lightRed,
                                              colour::lightGreen,
                                              colour::lightBlue};
  for (int k = 1; k <= 7; ++k) {
    if (channel == static_cast<float>(k)) return colours[k];
  }
  return otherColour;
}

MapProjection mapProjectionOf(const ControlValues& control) {
  return MapProjection{control.x0, control.y0, control.mapUnitsPerKm};
}

// The result starts at index 0 and leaves holes out, so a position's index is not the station's
// number in the table.
std::vector<StationKm> stationPositionsKm(const BaseStationTable& table,
                                          const MapProjection& projection) {
  std::vector<StationKm> positions;
  for (int j = 1; j <= table.count(); ++j) {
    const BaseStation& station = table[j];
    if (station.isHole()) continue;
    positions.push_back({projection.kmX(station.x), projection.kmY(station.y)});
  }
  return positions;
}

// The height must already be in the program's own unit, as addPlacedStation prepares it. The
// station constant is returned in that unit system too; only the radii are converted to km.
StationCoverage stationCoverage(float stationHeight, float stationGain, const RadioParams& params,
                                RadioProgram program) {
  StationCoverage coverage;
  coverage.stationConstant = stationConstant(stationHeight, stationGain, params);
  // The fraction passed is one minus the percentage in the name: 0.9 for the 10% radius, 0.1 for
  // the 90% radius.
  coverage.r10Km = coverageRadius(coverage.stationConstant, 0.9f, params);
  coverage.r90Km = coverageRadius(coverage.stationConstant, 0.1f, params);
  if (usesMetres(program)) {
    coverage.r10Km /= 1000;
    coverage.r90Km /= 1000;
  }
  return coverage;
}

std::optional<std::string> stationHeightRefusal(float heightM) {
  // Written as a negated test so that NaN, for which every comparison is false, is refused along
  // with zero and negative values.
  if (!(heightM > 0)) return "must be above 0";
  return std::nullopt;
}

std::optional<std::string> stationGainRefusal(float gain) {
  if (!(gain > 0)) return "must be above 0";
  return std::nullopt;
}

std::optional<std::string> stationChannelRefusal(float channel) {
  // Fractions between the limits pass, and the negated form refuses NaN.
  if (!(channel >= lowestChannel && channel <= highestChannel)) return "must be from 1 to 7";
  return std::nullopt;
}

std::optional<std::string> stationCountRefusal(int count, RadioProgram program) {
  const int capacity = stationCapacity(program);
  // A count equal to the capacity is accepted: for pollthr 30 passes and 31 is refused.
  if (count > capacity) return "at most " + std::to_string(capacity) + " stations";
  return std::nullopt;
}

WorldRect placementWindow(RadioProgram program) {
  return program == RadioProgram::thrsim ? WorldRect{0, 0, 640, 320} : WorldRect{1, 1, 640, 320};
}

WorldPoint placementCursorStart(RadioProgram program) {
  // 40 map units left of and 23 below the window's centre.
  const WorldRect window = placementWindow(program);
  // For thrsim this gives (320 - 40, 160 + 23) = (280, 183); the other programs' window starts at
  // 1, which gives (280.5, 183.5).
  return {(window.x1 + window.x2) / 2 - 40, (window.y1 + window.y2) / 2 + 23};
}

bool isInsidePlacementWindow(float x, float y, RadioProgram program) {
  const WorldRect window = placementWindow(program);
  return x >= window.x1 && x <= window.x2 && y >= window.y1 && y <= window.y2;
}

// The caller checks for room first, since the assert vanishes in builds with NDEBUG. The result
// keeps the constant and height of the latest station placed, overwriting those of earlier ones.
void addPlacedStation(BaseStationTable& table, float x, float y, float heightM, float gain,
                      float channel, const RadioParams& params, RadioProgram program,
                      PlacementResult& result) {
  assert(!table.isFull());
  // Programs that do not calculate in metres take the height in km: 100 m becomes 0.1.
  const float height = usesMetres(program) ? heightM : heightM / 1000;
  const StationCoverage coverage = stationCoverage(height, gain, params, program);
  BaseStation station;
  station.x = x;
  station.y = y;
  station.r10Km = coverage.r10Km;
  station.r90Km = coverage.r90Km;
  if (program == RadioProgram::pollthr) station.channel = channel;
  table.stations.push_back(station);
  result.stationConstant = coverage.stationConstant;
  result.stationHeight = height;
}

PlacedStations placeListedStations(std::span<const ListedStation> stations,
                                   const RadioParams& params, RadioProgram program) {
  PlacedStations placed{BaseStationTable(stationCapacity(program)), PlacementResult{}};
  for (const ListedStation& listed : stations) {
    // A list longer than the capacity is cut off here without a message; stationCountRefusal is
    // the function that words that limit.
    if (placed.table.isFull()) break;
    addPlacedStation(placed.table, listed.x, listed.y,
                     listed.heightM == 0 ? defaultStationHeightM : listed.heightM,
                     listed.gain == 0 ? defaultStationGain : listed.gain,
                     listed.channel == 0 ? defaultListedChannel : listed.channel, params, program,
                     placed.placement);
  }
  compactStations(placed.table);
  placed.placement.compacted = true;
  placed.placement.channelCount = distinctChannelCount(placed.table);
  return placed;
}

namespace {

constexpr double cursorHalfSize = 3;
constexpr double markerRadius = 3;
constexpr int promptRow = 4;
constexpr int promptColumn = 40;
constexpr int refusalRow = 6;

// Drawing again at the same place in black erases the cursor, so callers must do that before they
// change the position.
void drawCursor(Console& console, WorldPoint at, std::uint8_t cursorColour) {
  console.line({at.x - cursorHalfSize, at.y - cursorHalfSize},
               {at.x + cursorHalfSize, at.y + cursorHalfSize}, cursorColour, true);
}

// "X =####.# km" and "Y =####.# km" at rows 24 and 25; the screen shows -Y (network y grows
// upwards).
void printCursorPosition(Console& console, WorldPoint at, const MapProjection& projection) {
  console.setColour(colour::white);
  const std::string blank(12, ' ');
  console.printAt(24, 1, blank);
  console.moveCursor(24, 1);
  console.printFormatted("X =####.# km", {projection.kmX(static_cast<float>(at.x))});
  console.printAt(25, 1, blank);
  console.moveCursor(25, 1);
  console.printFormatted("Y =####.# km", {-projection.kmY(static_cast<float>(at.y))});
}

// A height, gain or channel entry in the placement's prompt place: the default note or range
// in yellow on row 5, the white prompt on row 4. 0 or an empty reply takes `defaultValue`;
// a reply that `refusalOf` refuses is asked again, with `subject` and the reason shown below
// when `subject` is not empty. That line is blanked on acceptance only when it was shown, as
// the blanks erase the map beneath.
template <typename Refusal>
float askStationValue(Console& console, std::string_view note, std::string_view prompt,
                      float defaultValue, Refusal refusalOf, std::string_view subject) {
  console.setColour(colour::yellow);
  console.printAt(promptRow + 1, promptColumn, note);
  std::size_t shownWidth = 0;  // of the refusal line on the screen, 0 when there is none
  for (;;) {
    console.setColour(colour::white);
    console.moveCursor(promptRow, promptColumn);
    const double reply = console.askNumber(prompt);
    // The default is filled in before the check, so it must itself pass refusalOf. The channel
    // question uses this: its default of 0 is refused, which forces a real answer.
    const float value = reply == 0 ? defaultValue : static_cast<float>(reply);
    const std::optional<std::string> refusal = refusalOf(value);
    if (!refusal) {
      if (shownWidth > 0) console.printAt(refusalRow, promptColumn, std::string(shownWidth, ' '));
      return value;
    }
    if (!subject.empty()) {
      const std::string text = std::string(subject) + " " + *refusal;
      console.setColour(colour::lightRed);
      console.printAt(refusalRow, promptColumn, text);
      // Keeps the widest text shown so far, so the final blanking covers all of it.
      shownWidth = std::max(shownWidth, text.size());
    }
    // Wipes the old prompt and reply before the question is put again on the same row.
    console.printAt(promptRow, promptColumn, std::string(37, ' '));
  }
}

// Also used to measure how many blanks remove the notice, so showing and clearing must pass the
// same capacity.
std::string fullTableNotice(int capacity) {
  return "No room for more base stations (" + std::to_string(capacity) + ")";
}

std::uint8_t circleColour(const BaseStation& station, RadioProgram program) {
  return program == RadioProgram::pollthr ? channelColour(station.channel, colour::white)
                                          : colour::white;
}

// Serves drawing and erasing alike: with the same station and projection, a call in black retraces
// the same circles.
void drawCoverageCircles(Console& console, const BaseStation& station,
                         const MapProjection& projection, std::uint8_t circleColour) {
  const WorldPoint at{station.x, station.y};
  console.circle(at, projection.mapLength(station.r10Km), circleColour);
  console.circle(at, projection.mapLength(station.r90Km), circleColour);
}

// "+": a new station at the cursor with its height, gain (and channel), figures and circles.
// Returns false when the table is full: then only a notice is shown in the prompt place.
bool placeStation(Console& console, BaseStationTable& table, WorldPoint at,
                  const RadioParams& params, const MapProjection& projection, RadioProgram program,
                  PlacementResult& result) {
  // Tested before anything is drawn or asked, so a full table leaves no marker behind and
  // addPlacedStation's precondition holds.
  if (table.isFull()) {
    console.setColour(colour::lightRed);
    console.printAt(promptRow, promptColumn, fullTableNotice(table.capacity));
    return false;
  }
  // The blue outline must come first, because the yellow fill spreads until it meets blue.
  console.circle(at, markerRadius, colour::blue);
  console.fill(at, colour::yellow, colour::blue);

  const float heightM =
      askStationValue(console, "(Default = 100 m.)             ", "Base station antenna height ",
                      defaultStationHeightM, stationHeightRefusal, "The height");
  if (program == RadioProgram::pollthr) {
    console.setColour(colour::white);
    console.printAt(promptRow, promptColumn, std::string(34, ' '));
  }
  // The note and prompt are padded to the widths of the height question's, so they overwrite it
  // without blanking in between.
  const float gain =
      askStationValue(console, "(Default = 1: Omni directional)", "Antenna gain pattern        ",
                      defaultStationGain, stationGainRefusal, "The gain");
  console.setColour(colour::white);
  console.printAt(promptRow, promptColumn, std::string(29, ' '));
  console.printAt(promptRow + 1, promptColumn, std::string(31, ' '));

  float channel = 0;
  if (program == RadioProgram::pollthr) {
    // Any real value from 1 to 7; 0 (an empty reply) asks again.
    channel = askStationValue(console, "  range 1 - 7                  ",
                              "Base station frequency channel ", 0, stationChannelRefusal, "");
    console.setColour(colour::white);
    console.printAt(promptRow, promptColumn, std::string(37, ' '));
    console.printAt(promptRow + 1, promptColumn, std::string(37, ' '));
  }
  addPlacedStation(table, static_cast<float>(at.x), static_cast<float>(at.y), heightM, gain,
                   channel, params, program, result);
  // The station just appended is the last one. The reference points into the table's vector and
  // would not survive another station being added.
  const BaseStation& station = table[table.count()];

  console.setColour(colour::white);
  console.moveCursor(8, 53);
  console.printFormatted("Radius 10% :  ##.## km", {station.r10Km});
  console.moveCursor(9, 53);
  console.printFormatted("Radius 90% :  ##.## km", {station.r90Km});
  console.moveCursor(10, 53);
  console.printFormatted("  Area 10% : ####.## km2", {areaPi * station.r10Km * station.r10Km});
  console.moveCursor(11, 53);
  console.printFormatted("  Area 90% : ####.## km2", {areaPi * station.r90Km * station.r90Km});
  drawCoverageCircles(console, station, projection, circleColour(station, program));
  return true;
}

// "-": every station exactly under the cursor loses its marker centre and circles.
void removeStations(Console& console, BaseStationTable& table, WorldPoint at,
                    const MapProjection& projection) {
  const std::vector<BaseStation> removed =
      removeStationsAt(table, static_cast<float>(at.x), static_cast<float>(at.y));
  for (const BaseStation& station : removed) {
    const WorldPoint position{station.x, station.y};
    // The small blue ring stops the black fill, so only the marker's centre is blackened. The loop
    // works on the copies, since the table entries are already zeroed.
    console.circle(position, 1, colour::blue);
    console.fill(position, colour::black, colour::blue);
    drawCoverageCircles(console, station, projection, colour::black);
  }
}

}  // namespace

// Esc and C both end the loop, but only C compacts the table and sets result.compacted; after Esc
// the table may still contain holes.
PlacementResult placeBaseStations(Console& console, BaseStationTable& table,
                                  const RadioParams& params, const MapProjection& projection,
                                  RadioProgram program) {
  PlacementResult result;
  const bool isThrsim = program == RadioProgram::thrsim;
  WorldPoint cursor = placementCursorStart(program);
  double step = 3;
  drawCursor(console, cursor, colour::lightCyan);
  if (!isThrsim) printCursorPosition(console, cursor, projection);
  console.setColour(colour::white);
  console.printAt(20, 1, "Use <cursor> to");
  console.printAt(21, 1, "place Base Station");
  console.setColour(colour::yellow);
  console.printAt(27, 1, "<+> Place Base Station");
  console.printAt(28, 1, "<C> Calculate Throughput");

  bool isNoticeShown = false;
  for (;;) {
    const std::string key = console.waitForKey();
    console.setColour(colour::white);
    console.printAt(20, 1, std::string(15, ' '));
    console.printAt(21, 1, std::string(18, ' '));
    // Blanked only when the notice is really there, because the blanks would wipe out the map
    // beneath.
    if (isNoticeShown) {
      console.printAt(promptRow, promptColumn,
                      std::string(fullTableNotice(table.capacity).size(), ' '));
      isNoticeShown = false;
    }
    if (key.empty()) continue;
    // The last character decides, so a key reported as a prefix plus a code is recognised by its
    // code. Plain capital M, K, P and H therefore move the cursor as well.
    const char character = key.back();
    // The step stays in force until another digit: after 5, M moves x from 280.5 to 285.5.
    if (character >= '1' && character <= '9') step = character - '0';

    WorldPoint moved = cursor;
    switch (character) {
      case 'M':
        moved.x += step;
        break;
      case 'K':
        moved.x -= step;
        break;
      case 'P':
        moved.y += step;
        break;
      case 'H':
        moved.y -= step;
        break;
      case '+':
        // placeStation returns false when it showed the notice, hence the negation; the next key
        // then clears it.
        isNoticeShown = !placeStation(console, table, cursor, params, projection, program, result);
        break;
      case '-':
        removeStations(console, table, cursor, projection);
        break;
      case 'c':
      case 'C':
        compactStations(table);
        result.compacted = true;
        break;
      default:
        break;
    }
    // Other keys redraw the cursor even when it has not moved, which brings it back on top of
    // anything just drawn there.
    if (character != 'e' && character != 'E') {
      drawCursor(console, cursor, colour::black);
      cursor = moved;
      drawCursor(console, cursor, colour::lightCyan);
      printCursorPosition(console, cursor, projection);
    }
    if (character == '\x1b' || character == 'c' || character == 'C') break;
  }
  // Counted on both ways out; holes are skipped, so the number does not depend on whether the
  // table was compacted.
  result.channelCount = distinctChannelCount(table);
  return result;
}

}  // namespace qelt
