// Checks of the files and screens that each stage of the pipeline leaves in a working directory,
// shared by the scripted runs of the single programs and of the whole pipeline.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RunQelt.h"

namespace qelt::e2e::checks {

// The numbers of a data file's text, in order.
std::vector<double> numbersOf(const std::string& text);
// The blank-separated fields of a text.
std::vector<std::string> fieldsOf(const std::string& text);
// The CR LF lines of a text; fails the test when the text does not end in CR LF.
std::vector<std::string> linesOf(const std::string& text);
// The numbers of each LF line of a data file.
std::vector<std::vector<double>> numberLines(const std::filesystem::path& path);

// The last shot that shows `text`, or null.
const Shot* lastShotWith(const std::vector<Shot>& shots, const std::string& text);
// The program of each run of shots in order, with its mode ("msganal map"), repeats merged.
std::vector<std::string> headerSequence(const std::vector<Shot>& shots);

// flowasg with the default parameters: "FLOWS" follows the route trees of "BN.1" to "BN.20" and
// the trips, "DELAY" the delay function of the last block, "TIJDFLOW" both.
void expectAssignmentFiles(const std::filesystem::path& work);
// flowasg's three maps, after iterations 1, 10 and 20, with the delay function's line.
void expectAssignmentMaps(const std::vector<Shot>& shots, const std::string& delayLine);

// msganal: "tijdflow.sec" has each section's share of its link's time and the link's flow;
// `someLinksCut`: the section length cut some links into several sections (or none).
void expectSectionedTimesOfTheLinks(const std::filesystem::path& work, bool someLinksCut = true);

// A number field as a double (0 where it is not a number).
double number(const std::string& field);

// The records of a message file ("wfS.xy" or "sorts"): the header, then five fields a line,
// then the end line.
struct MessageFile {
  std::string header;
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> endLine;
};
MessageFile readMessageFile(const std::filesystem::path& path);

// msgsim and msgsort with the default interval and message length: "wfS.xy", "number.mes",
// "fclr", the time classes and "sorts" agree with each other.
struct SimulationFiles {
  int messages = 0;
  int vehiclesWithMessages = 0;
};
SimulationFiles expectConsistentMessageFiles(const std::filesystem::path& work);

// Every file msgsim and msgsort write, by name, with its content: for comparing two runs.
std::map<std::string, std::string> simulationOutputFiles(const std::filesystem::path& work);

// The radio dialogs of thranal, thrsim and pollthr, answered without a refusal, leave no trace:
// the map under the placement's refusal line and the propagation screens' explanation row are as
// they were.
void expectNoRefusalTraces(const std::vector<Shot>& shots);
// The propagation screens' explanation row (21) is the bare frame once their values are taken.
void expectBareExplanationRows(const std::vector<Shot>& shots);
// A refused station gain was explained on row 6 while it was asked again, and once the station
// is placed the first `blankedWidth` cells of that line are blank.
void expectGainRefusedThenPlaced(const std::vector<Shot>& shots, int blankedWidth);

// thranal: "thrtable.out" has the penetration line (`penetrationLine`, without its CR) and one
// line in its field layout per section link, some of them received.
void expectThroughputTable(const std::filesystem::path& work, const std::string& penetrationLine);

// thrsim: the slots of "sorts" that hold at least one message, counted from the file.
int slotsWithATransmission(const std::filesystem::path& sortsPath);
// The number printed after the last colon of a text row, or -1.
int numberAtEnd(const Shot& shot, int row);

// pollthr's last picture: the lines of station `station` on channel `channel`, serving links.
void expectPollingStationLines(const Shot& end, int station, int channel);

// The palette colours of a shot's picture (`png`, NNNN.png beside its NNNN.txt) in the pixel
// rectangle (x1, y1)-(x2, y2), with the number of pixels of each.
std::map<int, int> pictureColours(const std::filesystem::path& png, int x1, int y1, int x2, int y2);

}  // namespace qelt::e2e::checks
