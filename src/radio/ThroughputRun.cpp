// The shared run of the analytic throughput programs.
#include "radio/ThroughputRun.h"

#include <string>
#include <string_view>

#include "messages/MessageDensityMap.h"
#include "messages/SectionTravelTimes.h"
#include "shell/DataFilePath.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RunMarks.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// The three values fill the `#` fields of the pattern in order. Penetration is a fraction in
// TransmissionParams, so it is multiplied by 100 here: 0.025 is shown as 2.50%.
void printRateLine(Console& console, std::string_view pattern,
                   const TransmissionParams& transmission) {
  console.setColour(colour::yellow);
  console.moveCursor(2, 1);
  console.printFormatted(pattern, {transmission.penetration * 100, transmission.interval,
                                   transmission.slotsPerSecond});
}

// The probe-vehicle map of `transmission` with its title lines.
void showProbeVehicleMap(Console& console, const std::string& workDir, const RoadNetwork& sections,
                         const TransmissionParams& transmission, std::string_view ratePattern) {
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, sections.linkCount());
  const LinkLoads loads = computeLinkLoads(traffic, transmission);
  // The map goes first and the title rows after it, so that nothing the map draws can cover them.
  drawMessageDensityMap(console, sections, loads.offeredLoad, -1, transmission.slotsPerSecond);
  console.setColour(colour::white);
  console.printAt(
      1, 1, "     MEAN NUMBER OF PROBE VEHICLES PER LINK TRANSMITTING TRAFFIC MESSAGES         ");
  printRateLine(console, ratePattern, transmission);
}

// On a repeat: the map with the previous parameters until Enter.
void showPreviousMap(Console& console, const std::string& workDir, const RoadNetwork& sections,
                     const TransmissionParams& transmission) {
  showProbeVehicleMap(console, workDir, sections, transmission,
                      "Penetration rate ###.##%, time interval ## seconds, ### time slots per "
                      "second");
  console.setColour(colour::yellow);
  console.printAt(26, 2, "Change transmission parameters  ");
  console.printAt(27, 2, "<enter> to coninu  ");
  // askNumber still prints its "? " and echoes what is typed. In black, neither stands out on a
  // black background. The number itself is dropped, since Enter is all that is wanted.
  console.setColour(colour::black);
  console.askNumber("");
  // Blanks over rows 26 and 27 take the two lines away again before the dialog starts on rows 1
  // and 2.
  console.setColour(colour::yellow);
  console.printAt(27, 2, std::string(22, ' '));
  console.printAt(26, 2, std::string(30, ' '));
  console.printAt(27, 2, std::string(18, ' '));
}

// The reply to one prompt, asked again while transmissionEntryRefusal refuses it; 0 (an empty
// reply) is returned as 0, to keep the current value.
float askKeeping(Console& console, std::string_view pattern, std::string_view prompt,
                 TransmissionEntry entry, float current) {
  for (;;) {
    console.setColour(colour::white);
    // The current value is printed on row 2 before the cursor goes back to row 1, because
    // askNumber prompts wherever the cursor stands.
    console.moveCursor(2, 14);
    console.printFormatted(pattern, {current});
    console.setColour(colour::yellow);
    console.moveCursor(1, 14);
    const float reply = static_cast<float>(console.askNumber(prompt));
    // Zero is tested first, so it never reaches the refusal check. An empty entry arrives as
    // exactly 0, and so does one too small for a float, such as 1E-50.
    if (reply == 0 || !transmissionEntryRefusal(entry, reply)) return reply;
  }
}

}  // namespace

TransmitRecord usableTransmitRecord(const TransmitRecord& record) {
  TransmitRecord usable = record;
  // The negated test also catches NaN, which `<= 0` would let through. Element 0, the penetration
  // percentage, is left alone: {5, 0, 0} becomes 5 with both defaults.
  if (!(usable[1] > 0)) usable[1] = defaultInterval;
  if (!(usable[2] > 0)) usable[2] = defaultSlotsPerSecond;
  return usable;
}

std::optional<std::string> transmissionEntryRefusal(TransmissionEntry, float) {
  return std::nullopt;
}

TransmitRecord keptTransmitRecord(const TransmitRecord& current, const TransmitRecord& replies) {
  TransmitRecord kept = current;
  // With current {5, 30, 10} and replies {0, 60, 0} the result is {5, 60, 10}. Because 0 means
  // "keep", the dialog cannot set a value to 0.
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (replies[k] != 0) kept[k] = replies[k];
  }
  return kept;
}

TransmissionParams editTransmissionParams(Console& console, const TransmitRecord& current) {
  // The prompts start at column 14, so without this wipe the left end of an earlier map's title
  // and rate line would stay beside them.
  console.printAt(1, 1, std::string(82, ' '));
  console.printAt(2, 1, std::string(76, ' '));
  TransmitRecord replies{};
  // Each prompt and each value text is longer than the one before it, so the next question covers
  // the last without another wipe.
  replies[0] = askKeeping(console, "(current value = ###.###%)", "Probe vehicle penetration rate ",
                          TransmissionEntry::penetrationPercent, current[0]);
  replies[1] = askKeeping(console, "(current value = ### seconds)",
                          "Mean time interval between transmission ", TransmissionEntry::interval,
                          current[1]);
  replies[2] = askKeeping(console, "(current value = ### slots/second)",
                          "Preserved probe vehicle time slots per second ",
                          TransmissionEntry::slotsPerSecond, current[2]);
  // The merge is done in percent, the unit of both the record and the replies; only the merged
  // record is converted to a fraction.
  return transmissionParamsOf(keptTransmitRecord(current, replies));
}

void showReceivedLegend(Console& console, RadioProgram program,
                        const TransmissionParams& transmission, DistinctiveAmounts& limits) {
  // Each round clears the screen and draws the whole legend again with the limits as they now
  // stand. The only way out is an answer other than yes.
  for (;;) {
    console.clearScreen();
    console.setMode(DisplayMode::map);
    console.setColour(colour::white);
    console.setWorldWindow(messageMapWindow);
    console.printAt(
        1, 1,
        program == RadioProgram::pollthr
            ? "       RECEIVED TRAFFIC MESSAGES USING POLLING TRANSMISSION SCHEME                "
            : "       RECEIVED TRAFFIC MESSAGES USING SLOTTED ALOHA TRANSMISSION SCHEME          ");
    printRateLine(console,
                  "Penetration rate ###.##%, time interval ### seconds, ### time slots per second",
                  transmission);
    console.setColour(colour::lightGrey);
    console.printAt(4, 1, "received messages");
    console.printAt(5, 1, "per km per minute");
    console.moveCursor(8, 1);
    console.printFormatted("--------##.### AID", {limits.aid});
    console.moveCursor(10, 1);
    console.printFormatted("--------##.### ATM/IS", {limits.atmIs});
    console.moveCursor(12, 1);
    console.printFormatted("--------##.### TM/IS", {limits.tmIs});
    // For k = 1 the box runs from (1, 64) to (48, 74) and the fill starts at its middle, (24, 69);
    // each further box lies 21 units on. The fill stops at white, so the white outline has to be
    // drawn first.
    for (int k = 1; k <= 4; ++k) {
      const double top = 43 + 21 * k;
      console.line({1, top}, {48, top + 10}, colour::white, true);
      console.fill({24, top + 5}, densityClassColour(k), colour::white);
    }
    console.setColour(colour::white);
    console.moveCursor(4, 25);
    const std::string answer = console.askText("Change distinctive amounts <Y/N>");
    // The question is wiped before the answer is looked at, so that the screen left for the
    // calculation does not show it.
    console.printAt(4, 25, std::string(41, ' '));
    console.setColour(colour::lightGrey);
    // Anything but y or Y ends the legend, a bare Enter included.
    if (answer != "y" && answer != "Y") return;
    // The entry is taken at column 22, just past the longest label, which ends in column 21. The
    // new value is printed at column 9, right after the eight dashes. Unlike the transmission
    // dialog, an empty reply is stored as 0 and does not keep the old limit.
    const auto askLimit = [&](int row, std::string_view pattern, float& limit) {
      console.moveCursor(row, 22);
      limit = static_cast<float>(console.askNumber(""));
      console.moveCursor(row, 9);
      console.printFormatted(pattern, {limit});
    };
    askLimit(8, "##.### AID    ", limits.aid);
    askLimit(10, "##.### ATM/IS ", limits.atmIs);
    askLimit(12, "##.### TM/IS  ", limits.tmIs);
  }
}

// Has no return path: the loop ends only through startProgram or an exception. The references in
// ThroughputPass point at locals of this function, so a step must not keep them beyond its call.
void runThroughputProgram(ProgramContext& context, RadioProgram program,
                          const CoverageStep& coverage, const CalculationStep& calculation) {
  Console& console = context.console;
  console.clearScreen();
  const WorkDirs dirs = readWorkDirs();
  context.holdHome(dirs.home, HomeAccess::write);
  // Comes before the first question and before the network is loaded, so a refusal costs the user
  // no input.
  refuseUnfinishedRuns(dirs.workDir, {MarkedRun::netsel});
  const RadioParams radio = showPropagationScreens(console, program);
  console.setMode(DisplayMode::map);
  console.setColour(colour::white);
  console.setWorldWindow(messageMapWindow);

  const RoadNetwork sections = loadSectionedNetwork(dirs.workDir, ValueForm::integer16);
  const MapProjection projection = mapProjectionOf(loadScaledControlValues(
      dataFilePath(dirs.workDir, "stuur.var"), ControlValuesRead::firstFour));
  // Index 0 here is the record that writeTransmitRecord below addresses as number 1.
  TransmitRecord current = usableTransmitRecord(readTransmitRecords(dirs.workDir)[0]);
  TransmissionParams transmission = transmissionParamsOf(current);
  BaseStationTable table(stationCapacity(program));

  // `pass` is 1 once and 2 from then on, so 2 stands for any repeat. `current` and `transmission`
  // live outside the loop because a repeat shows the old map and offers the old values.
  for (int pass = 1;; pass = 2) {
    loadSectionTraffic(dirs.workDir, sections.linkCount());
    if (pass == 2) showPreviousMap(console, dirs.workDir, sections, transmission);
    transmission = editTransmissionParams(console, current);
    showProbeVehicleMap(console, dirs.workDir, sections, transmission,
                        "Penetration rate ###.##%, time interval ### seconds, ### time slots per "
                        "second");

    // The table is reused between passes, so the stations of the last pass must go before new ones
    // are placed.
    table.clear();
    const PlacementResult placement = placeBaseStations(console, table, radio, projection, program);
    DistinctiveAmounts limits;
    // `step` refers to `limits` and does not copy it, so limits changed in the legend reach the
    // calculation without being passed again.
    ThroughputPass step{console,      dirs.workDir, sections,  projection, radio,
                        transmission, table,        placement, limits,     context.threads};
    // An empty std::function tests false; calling it would throw. Afterwards the limits go back to
    // their defaults, so changes made by the coverage step do not carry over into the legend.
    if (coverage) {
      coverage(step);
      limits = DistinctiveAmounts{};
    }
    showReceivedLegend(console, program, transmission, limits);
    // Stations are numbered from 1 and holes are skipped. The circles follow the legend because
    // showReceivedLegend clears the screen, and the radius is converted from kilometres to map
    // units.
    for (int j = 1; j <= table.count(); ++j) {
      if (table[j].isHole()) continue;
      console.circle({table[j].x, table[j].y}, projection.mapLength(table[j].r10Km), colour::white);
    }
    calculation(step);

    // The values used are turned back into record form and saved once the calculation has
    // returned, before the repeat question. A stop during the calculation therefore leaves the
    // stored record as it was.
    current = transmitRecordOf(transmission);
    writeTransmitRecord(dirs.workDir, 1, current[0], current[1], current[2]);
    if (!askDemoRepeat(console)) {
      startProgram(dirs.home, program == RadioProgram::pollthr ? "mainmenu" : "thrmenu");
    }
  }
}

}  // namespace qelt
