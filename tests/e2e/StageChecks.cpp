/*
 * Rebuilds what the pipeline's data files must hold from their inputs and compares recorded
 * screens with fixed texts, reporting differences as GoogleTest failures. Small readers turn a
 * file into numbers, fields or lines, and the checks index into those by record layout. For the
 * assignment, the network and trips are read once, each route tree is loaded with the trips, and
 * the resulting flows are followed block by block into the delay files. The message checks compare
 * several files holding the same messages in different forms. No state is kept between calls, so a
 * check needs just the finished working directory or the recorded shots.
 */
#include "StageChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "../backends/PngDecode.h"

namespace qelt::e2e::checks {

namespace fs = std::filesystem;

std::vector<double> numbersOf(const std::string& text) {
  // Field by field as a stream would split them; read in place, since route-tree files of the
  // large networks hold millions of fields.
  std::vector<double> numbers;
  const char* p = text.c_str();
  const char* end = p + text.size();
  for (;;) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p == end) break;
    const char* fieldEnd = p;
    while (fieldEnd < end && !std::isspace(static_cast<unsigned char>(*fieldEnd))) ++fieldEnd;
    // A field that does not start with a number gives 0 instead of ending the list, so there is
    // one value per field and the positions the callers compute stay aligned.
    numbers.push_back(std::strtod(std::string(p, fieldEnd).c_str(), nullptr));
    p = fieldEnd;
  }
  return numbers;
}

std::vector<std::string> fieldsOf(const std::string& text) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  std::string field;
  while (in >> field) fields.push_back(field);
  return fields;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only the CR LF pair ends a line, so a lone LF stays inside its line. Text after the last pair
  // is not returned.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // After the loop `start` is just past the last CR LF, so it equals the size only when nothing
  // follows. An empty text passes too and gives no lines.
  EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
  return lines;
}

std::vector<std::vector<double>> numberLines(const fs::path& path) {
  std::vector<std::vector<double>> lines;
  std::istringstream content(readFile(path));
  std::string line;
  // Splitting at LF leaves a CR on the line, which the extraction below skips as white space. A
  // blank line still adds an empty entry, so indexes match the lines of the file.
  while (std::getline(content, line)) {
    std::istringstream fields(line);
    std::vector<double> values;
    // Extraction ends at the first field that is not a number and drops the rest of that line,
    // unlike numbersOf, which would store a 0 and go on.
    double value = 0;
    while (fields >> value) values.push_back(value);
    lines.push_back(values);
  }
  return lines;
}

double number(const std::string& field) {
  return std::strtod(field.c_str(), nullptr);
}

// Searches from the back. The result points into `shots`, so it holds only as long as that vector
// is alive and unchanged.
const Shot* lastShotWith(const std::vector<Shot>& shots, const std::string& text) {
  for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot) {
    if (shot->contains(text)) return &*shot;
  }
  return nullptr;
}

// Merges neighbours only: shots with headers A, A, B, A give A, B, A, so a program that comes back
// later is listed again.
std::vector<std::string> headerSequence(const std::vector<Shot>& shots) {
  std::vector<std::string> programs;
  for (const Shot& shot : shots)
    if (programs.empty() || programs.back() != shot.header) programs.push_back(shot.header);
  return programs;
}

namespace {

// The network and trips of a working directory, as the assignment reads them.
struct Inputs {
  int nodes = 0;
  int links = 0;
  // Entry 0 of the link vectors is a filler, so that links are indexed by their number from 1.
  std::vector<int> from = {0}, to = {0};
  std::vector<double> capacity = {0}, tMin = {0}, lengthKm = {0};
  std::vector<int> pairLink;  // the last link of each node pair, N x N from (1, 1); 0: none
  std::vector<double> trips;  // N x N, row by row

  explicit Inputs(const fs::path& work) {
    const std::vector<double> knopen = numbersOf(readFile(work / "knopen"));
    nodes = static_cast<int>(knopen[0]);
    const std::vector<double> schakels = numbersOf(readFile(work / "schakels"));
    links = static_cast<int>(schakels[0]);
    pairLink.assign(static_cast<std::size_t>(nodes) * nodes, 0);
    for (int i = 1; i <= links; ++i) {
      // A record has eight numbers and follows the leading link count: link 1 starts at index 1,
      // link 2 at index 9.
      const double* record = &schakels[static_cast<std::size_t>(8 * (i - 1) + 1)];
      from.push_back(static_cast<int>(record[0]));
      to.push_back(static_cast<int>(record[1]));
      // The capacity is rounded to a whole number here, so the delay function later works with the
      // rounded value.
      capacity.push_back(std::nearbyint(record[3]));
      tMin.push_back(record[4]);
      lengthKm.push_back(record[5]);
      // When two links join the same nodes in the same direction, the later one replaces the
      // earlier, so the trees' flows go to the last.
      linkOf(from.back(), to.back()) = i;
    }
    const std::vector<double> od = numbersOf(readFile(work / "odmatrix"));
    // The first number of the file is skipped; the trips of origin 1 to all destinations come
    // next, then those of origin 2.
    trips.assign(od.begin() + 1, od.end());
  }

  // Used to fill the table while the links are read; both nodes must lie in 1 to N, as nothing is
  // checked here.
  int& linkOf(int a, int b) {
    return pairLink[static_cast<std::size_t>(a - 1) * nodes + static_cast<std::size_t>(b - 1)];
  }
  int linkOf(int a, int b) const {
    // A node outside the network gives 0, the same answer as a pair without a link, so callers
    // have one case to test.
    if (a < 1 || a > nodes || b < 1 || b > nodes) return 0;
    return pairLink[static_cast<std::size_t>(a - 1) * nodes + static_cast<std::size_t>(b - 1)];
  }
};

// The flows loaded on the route trees of one "BN." file: each origin's trips taken back from
// their destinations over the trees' predecessors. A node passes the trips of its destination and
// of the nodes below it to its predecessor, deepest nodes first, so each route link of a
// destination carries its trips once.
std::vector<double> loadedFromTrees(const Inputs& in, const fs::path& treeFile) {
  const std::string text = readFile(treeFile);
  const std::vector<std::string> lines = linesOf(text);
  EXPECT_EQ(static_cast<int>(lines.size()), in.nodes) << treeFile;
  const std::vector<double> pred = numbersOf(text);
  const int n = in.nodes;
  EXPECT_EQ(pred.size(), static_cast<std::size_t>(n) * n) << treeFile;
  std::vector<double> acc(static_cast<std::size_t>(in.links) + 1, 0.0);
  // The expectation above does not stop the function, so this return keeps a short file from being
  // indexed past its end. The caller then compares with zero flows.
  if (pred.size() != static_cast<std::size_t>(n) * n) return acc;
  std::vector<int> depth(n + 1), deepestFirst(n), bucketEnd(n + 2), chain;
  std::vector<double> load(n + 1);
  for (int o = 1; o <= n; ++o) {
    // The file has one row of N predecessors per origin; 0 marks a node with none above it.
    auto predOf = [&](int j) { return static_cast<int>(pred[std::size_t(o - 1) * n + j - 1]); };
    EXPECT_EQ(predOf(o), 0) << treeFile << " origin " << o;
    // Depths: up from each node to one of known depth or a root; a route of more than N links
    // has a cycle.
    std::fill(depth.begin(), depth.end(), -1);
    for (int j = 1; j <= n; ++j) {
      chain.clear();
      int k = j;
      while (depth[k] < 0 && predOf(k) != 0) {
        chain.push_back(k);
        k = predOf(k);
        // Must come before the loop condition is tested again, since that uses k as an index into
        // the depths and the row.
        if (k < 1 || k > n) {
          ADD_FAILURE() << treeFile << ": origin " << o << ", predecessor " << k;
          return acc;
        }
        if (static_cast<int>(chain.size()) > n) {
          ADD_FAILURE() << treeFile << ": the route from " << o << " to " << j << " does not end";
          return acc;
        }
      }
      // The walk ended at a root not met before. That is the origin, or another node whose
      // predecessor is 0.
      if (depth[k] < 0) depth[k] = 0;
      int below = depth[k];
      // Unwinds from the node next to k back to j. With a chain of 5, 4 ending at node 2 of depth
      // 1, node 4 gets depth 2 and node 5 depth 3.
      for (auto m = chain.rbegin(); m != chain.rend(); ++m) depth[*m] = ++below;
    }
    // Deepest first: a counting sort on N - depth.
    std::fill(bucketEnd.begin(), bucketEnd.end(), 0);
    for (int j = 1; j <= n; ++j) ++bucketEnd[n - depth[j]];
    // Running sums turn the counts into the end position of each bucket. With depths 0, 1, 2 for
    // nodes 1, 2, 3 the keys are 3, 2, 1, the ends 3, 2, 1, and the order comes out as 3, 2, 1.
    for (int d = 1; d <= n + 1; ++d) bucketEnd[d] += bucketEnd[d - 1];
    for (int j = n; j >= 1; --j) deepestFirst[--bucketEnd[n - depth[j]]] = j;
    // The load starts afresh for each origin, while `acc` keeps adding up over all of them.
    for (int j = 1; j <= n; ++j) load[j] = in.trips[std::size_t(o - 1) * n + j - 1];
    // For a route 1 -> 2 -> 3 with 5 trips to node 2 and 7 to node 3, node 3 puts 7 on link 2 -> 3
    // and raises the load of node 2 to 12, which then goes on link 1 -> 2. Taking node 2 first
    // would lose the 7 there.
    for (const int k : deepestFirst) {
      const int from = predOf(k);
      // A root has no link to load, so trips within the origin and trips to nodes without a route
      // are left out of the flows.
      if (from == 0) continue;
      const int link = in.linkOf(from, k);
      if (link == 0) {
        ADD_FAILURE() << treeFile << ": no link " << from << " -> " << k;
        return acc;
      }
      acc[link] += load[k];
      load[from] += load[k];
    }
  }
  return acc;
}

// The delay function of the default parameters and the speed floor.
double finalTime(double tMin, double flow, double capacity, double lengthKm) {
  // A capacity of 0 takes the ceiling value directly, which avoids the division. A flow equal to
  // the capacity doubles the minimum time.
  double t = capacity == 0 ? 32000 : tMin * (1 + std::pow(flow / capacity, 4));
  if (t > 32000) t = 32000;
  // The floor comes after the ceiling and can undo it: a link of 1 km with capacity 0 first gets
  // 32000, then 6 minutes, the time at 10 km/h. Testing t for 0 first avoids dividing by it.
  if (t != 0 && lengthKm / t * 60 < 10) t = lengthKm * 60 / 10;
  return t;
}

void expectNear(double actual, double expected, const std::string& what) {
  // The tolerance is a fixed part plus a relative one, so small values are not held too tightly:
  // 0.001 at 0 and 0.101 at 1000.
  EXPECT_NEAR(actual, expected, 1e-3 + 1e-4 * std::fabs(expected)) << what;
}

// The colour of a speed, as the maps show the classes.
int speedColour(double speed) {
  // The limits are inclusive and must rise, because the first one that fits decides: 20 gives
  // colour 4, 20.5 gives 12, and anything above 100 gives 9.
  const std::pair<double, int> classes[] = {{10, 1},  {20, 4},  {30, 12}, {40, 14},
                                            {50, 14}, {90, 10}, {100, 11}};
  for (const auto& [limit, colour] : classes)
    if (speed <= limit) return colour;
  return 9;
}

int tenthsOf(const std::string& minutes) {
  // Brings times written with different decimals to one comparable key: "12.34" becomes 123.
  return static_cast<int>(std::nearbyint(std::strtof(minutes.c_str(), nullptr) * 10.0f));
}

}  // namespace

void expectAssignmentFiles(const fs::path& work) {
  const Inputs in(work);
  const std::vector<double> flows = numbersOf(readFile(work / "flows"));
  // The two size checks end the function on a mismatch, so the index computed by `block` stays
  // inside the numbers for blocks 1 to 20.
  ASSERT_EQ(linesOf(readFile(work / "flows")).size(), 20u * in.links);
  ASSERT_EQ(flows.size(), 20u * in.links);
  auto block = [&](int k, int i) {
    // Blocks and links both count from 1: with 100 links, block 2 and link 3 give index 102.
    return flows[static_cast<std::size_t>((k - 1) * in.links + i - 1)];
  };
  for (int k = 1; k <= 20; ++k) {
    const std::vector<double> acc = loadedFromTrees(in, work / ("bn." + std::to_string(k)));
    for (int i = 1; i <= in.links; ++i) {
      const double loaded = acc[static_cast<std::size_t>(i)];
      // The first block is the loaded flow itself; later ones move a fifth of the way to the new
      // loading, so 400 before and 500 loaded give 420. The previous block comes from the file,
      // not from the recomputed value, so rounding does not build up over the blocks.
      const double expected = k == 1 ? loaded : 0.2 * loaded + 0.8 * block(k - 1, i);
      expectNear(block(k, i), expected,
                 "FLOWS block " + std::to_string(k) + ", link " + std::to_string(i));
    }
  }

  const std::vector<std::string> delayLines = linesOf(readFile(work / "delay"));
  const std::vector<std::string> tijdflowLines = linesOf(readFile(work / "tijdflow"));
  ASSERT_EQ(delayLines.size(), 1u + in.links);
  ASSERT_EQ(tijdflowLines.size(), 1u + in.links);
  const std::vector<double> delay = numbersOf(readFile(work / "delay"));
  const std::vector<double> tijdflow = numbersOf(readFile(work / "tijdflow"));
  EXPECT_EQ(delay[0], in.links);
  EXPECT_EQ(tijdflow[0], in.links);
  for (int i = 1; i <= in.links; ++i) {
    const std::string link = "link " + std::to_string(i);
    EXPECT_EQ(delay[static_cast<std::size_t>(2 * i - 1)], i) << link;
    // After the leading count each link has a pair, its number and its time: link 1 is at indexes
    // 1 and 2, link 2 at 3 and 4.
    const double t = delay[static_cast<std::size_t>(2 * i)];
    // Here each link has four numbers after the count, so link 1 starts at index 1 and link 2 at
    // index 5.
    const auto at = static_cast<std::size_t>(4 * i - 3);
    expectNear(t, finalTime(in.tMin[i], block(20, i), in.capacity[i], in.lengthKm[i]),
               "DELAY " + link);
    EXPECT_EQ(tijdflow[at], in.from[i]) << link;
    EXPECT_EQ(tijdflow[at + 1], in.to[i]) << link;
    // Times and flows repeated from another file must match exactly; only values recomputed here
    // get a tolerance.
    EXPECT_EQ(tijdflow[at + 2], t) << link << ": the time of DELAY";
    EXPECT_EQ(tijdflow[at + 3], block(20, i)) << link << ": the last FLOWS block";
  }
}

void expectAssignmentMaps(const std::vector<Shot>& shots, const std::string& delayLine) {
  std::vector<const Shot*> maps;
  for (const Shot& shot : shots)
    if (shot.header == "flowasg map") maps.push_back(&shot);
  // Ends the check unless there are exactly three maps, since the loop indexes them by position
  // and pairs them with the iterations in order.
  ASSERT_EQ(maps.size(), 3u);
  const char* iterations[] = {"Iteration  1 ", "Iteration  10 ", "Iteration  20 "};
  for (int m = 0; m < 3; ++m) {
    const Shot& map = *maps[static_cast<std::size_t>(m)];
    EXPECT_EQ(map.text(1, 10, 54), delayLine);
    // The weights shown are those that expectAssignmentFiles uses: the whole loading in the first
    // iteration, 0.2 afterwards.
    EXPECT_EQ(map.text(2, 10, 51), m == 0 ? " FLOW{i}=FLOW{i'}*(1.000)+FLOW{i-1}*(1-1.000)      "
                                          : " FLOW{i}=FLOW{i'}*(0.200)+FLOW{i-1}*(1-0.200)      ");
    EXPECT_EQ(map.colour(1, 11, 5), "77777");
    EXPECT_EQ(map.text(14, 1, 10), "ASSIGNMENT");
    // Fourteen cells are compared, and the text for iteration 1 is one character shorter, so it
    // gets an extra blank.
    EXPECT_EQ(map.text(15, 1, 14), std::string(iterations[m]) + (m == 0 ? " " : ""));
    EXPECT_EQ(map.text(27, 1, 20), "<enter> to continue ");
    EXPECT_EQ(map.colour(27, 1, 7), "eeeeeee");
    EXPECT_EQ(map.text(4, 1, 13), "flow/capacity");
  }
}

void expectSectionedTimesOfTheLinks(const fs::path& work, bool someLinksCut) {
  const auto sections = numberLines(work / "schakels.tmp");
  const auto traffic = numberLines(work / "tijdflow");
  const auto sectioned = numberLines(work / "tijdflow.sec");
  const int count = static_cast<int>(numberLines(work / "schakels.sec")[0][0]);
  ASSERT_EQ(sectioned.size(), static_cast<std::size_t>(count) + 1);
  EXPECT_EQ(sectioned[0], std::vector<double>{static_cast<double>(count)});
  int cut = 0;
  for (int j = 1; j <= count; ++j) {
    // This file has no count line, so section j is at index j - 1. "tijdflow" starts with its
    // count, so there the link number is the index itself.
    const std::vector<double>& section = sections[static_cast<std::size_t>(j - 1)];
    const std::vector<double>& parent = traffic[static_cast<std::size_t>(section[2])];
    ASSERT_EQ(sectioned[j].size(), 4u) << "line " << j + 1;
    EXPECT_EQ(sectioned[j][0], section[0]) << "line " << j + 1;
    EXPECT_EQ(sectioned[j][1], section[1]) << "line " << j + 1;
    // The fourth number of a section is the count of sections its link is cut into, and the time
    // is shared evenly: 6 minutes over 3 sections give 2 each. The flow below is not divided, as
    // the same traffic passes every section.
    EXPECT_NEAR(sectioned[j][2], parent[2] / section[3], 1e-6 * parent[2]) << "line " << j + 1;
    EXPECT_EQ(sectioned[j][3], parent[3]) << "line " << j + 1;
    // Counts the sections of cut links, not the links: one link in three sections adds 3. Only
    // zero or not zero matters below.
    if (section[3] > 1) ++cut;
  }
  if (someLinksCut) {
    EXPECT_GT(cut, 0) << "the network has links cut into sections";
  } else {
    EXPECT_EQ(cut, 0) << "no link of the network is longer than a section";
  }
}

MessageFile readMessageFile(const fs::path& path) {
  MessageFile file;
  const std::vector<std::string> lines = linesOf(readFile(path));
  EXPECT_GE(lines.size(), 2u) << path;
  // A header and an end line are the least a file can have; with fewer, an empty result is
  // returned after the failure is recorded.
  if (lines.size() < 2) return file;
  file.header = lines.front();
  // Stops before the last line, which is the end line and not a record.
  for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
    file.records.push_back(fieldsOf(lines[k]));
    EXPECT_EQ(file.records.back().size(), 5u) << path << " line " << k + 1;
  }
  file.endLine = fieldsOf(lines.back());
  return file;
}

// I and Lm are the defaults (90 s, 0.2): gaps between two messages of a vehicle are whole
// multiples of 0.2 from 1 to 2 minutes.
SimulationFiles expectConsistentMessageFiles(const fs::path& work) {
  SimulationFiles result;
  const std::vector<std::string> counts = fieldsOf(readFile(work / "number.mes"));
  EXPECT_EQ(counts.size(), 2u);
  const MessageFile messages = readMessageFile(work / "wfs.xy");
  EXPECT_EQ(messages.header, " .2 ");
  EXPECT_EQ(messages.endLine, std::vector<std::string>(5, "0"));
  result.messages = static_cast<int>(messages.records.size());
  // The second field of "number.mes" is the message count; the first is not checked here.
  EXPECT_EQ(number(counts[1]), result.messages) << "number.mes counts the records of wfS.xy";

  // Each vehicle's messages stand together, falling in time by one to two minutes on the grid.
  std::map<std::string, int> firstLine;
  int badGaps = 0;
  for (std::size_t k = 0; k < messages.records.size(); ++k) {
    const auto& r = messages.records[k];
    const double t = number(r[1]);
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 60);
    // 0.2 has no exact binary form, so the quotient is compared with the nearest whole number
    // within a small margin.
    EXPECT_LT(std::fabs(t / 0.2 - std::round(t / 0.2)), 1e-3) << "time " << r[1];
    if (k > 0 && messages.records[k - 1][0] == r[0]) {
      double gap = number(messages.records[k - 1][1]) - t;
      // A message at 60.4 minutes is written as 0.4; followed by one at 59.2, the difference is
      // -58.8, and adding 60 gives the true gap of 1.2.
      if (gap < -1e-3) gap += 60;  // the hour wrapped: 65 minutes are written as 5
      if (gap < 1 - 1e-3 || gap > 2 + 1e-3 || std::fabs(gap / 0.2 - std::round(gap / 0.2)) > 1e-3)
        ++badGaps;
    } else {
      // Reached at the start of each run of one vehicle's records. Inserting fails when the
      // vehicle already had a run, so the map's size is also the number of vehicles with messages.
      EXPECT_TRUE(firstLine.emplace(r[0], static_cast<int>(k)).second)
          << "vehicle " << r[0] << " appears in two places";
    }
  }
  EXPECT_EQ(badGaps, 0);
  result.vehiclesWithMessages = static_cast<int>(firstLine.size());

  // "fclr": one count per link, adding up to the messages.
  const std::vector<std::string> links = fieldsOf(readFile(work / "schakels"));
  const std::vector<std::string> perLink = fieldsOf(readFile(work / "fclr"));
  EXPECT_EQ(perLink.size(), static_cast<std::size_t>(number(links[0])));
  double sum = 0;
  for (const std::string& count : perLink) sum += number(count);
  EXPECT_EQ(sum, result.messages) << "fclr sums to the messages";

  // The thirteen time-class files hold every message once, in the colour of its speed.
  std::multiset<std::tuple<std::string, std::string, int>> inClasses, inMessages;
  for (int k = 11; k <= 23; ++k) {
    const std::vector<std::string> lines = linesOf(readFile(work / ("wfa." + std::to_string(k))));
    EXPECT_FALSE(lines.empty()) << k;
    if (lines.empty()) continue;
    // Each class file closes with this line even when it holds no message; the loop below leaves
    // it out.
    EXPECT_EQ(fieldsOf(lines.back()), (std::vector<std::string>{"99999", "0", "0"})) << k;
    for (std::size_t j = 0; j + 1 < lines.size(); ++j) {
      const std::vector<std::string> f = fieldsOf(lines[j]);
      EXPECT_EQ(f.size(), 3u) << "wfa." << k << " line " << j + 1;
      if (f.size() != 3) continue;
      inClasses.insert({f[0], f[1], static_cast<int>(number(f[2]))});
    }
  }
  // The coordinates are compared as text, so both files must write them alike; the colour is
  // worked out from the speed.
  for (const auto& r : messages.records) inMessages.insert({r[2], r[3], speedColour(number(r[4]))});
  EXPECT_TRUE(inClasses == inMessages) << "the time classes hold the messages once each";

  // "sorts": the same records in time order, times in tenths and speeds whole.
  const MessageFile sorts = readMessageFile(work / "sorts");
  EXPECT_EQ(sorts.header, messages.header);
  EXPECT_EQ(sorts.endLine, std::vector<std::string>(5, "9999"));
  EXPECT_EQ(sorts.records.size(), messages.records.size());
  using Key = std::tuple<std::string, int, std::string, std::string, double>;
  std::multiset<Key> sorted, unsorted;
  for (std::size_t k = 0; k < sorts.records.size(); ++k) {
    const auto& r = sorts.records[k];
    if (k > 0) {
      // Equal times are allowed, and their order among themselves is not checked.
      EXPECT_LE(number(sorts.records[k - 1][1]), number(r[1])) << "sorts line " << k + 2;
    }
    sorted.insert({r[0], tenthsOf(r[1]), r[2], r[3], number(r[4])});
  }
  for (const auto& r : messages.records)
    unsorted.insert({r[0], tenthsOf(r[1]), r[2], r[3], std::nearbyint(number(r[4]))});
  EXPECT_TRUE(sorted == unsorted) << "sorts holds the records of wfS.xy";

  // Matches names that begin with "sort.", so the result file "sorts" itself does not count as a
  // leftover.
  for (const auto& entry : fs::directory_iterator(work))
    EXPECT_NE(entry.path().filename().string().rfind("sort.", 0), 0u)
        << entry.path().filename() << " is left";
  return result;
}

void expectThroughputTable(const fs::path& work, const std::string& penetrationLine) {
  // Reads just the number at the start of the file, which is the count of section links.
  const int links = std::stoi(readFile(work / "tijdflow.sec"));
  std::vector<std::string> table;
  {
    std::istringstream content(readFile(work / "thrtable.out"));
    std::string line;
    while (std::getline(content, line)) table.push_back(line);
  }
  ASSERT_EQ(static_cast<int>(table.size()), links + 1);
  // The lines were split at LF, so the CR is still at the end of each and belongs to the
  // comparison here and in the pattern.
  EXPECT_EQ(table[0], penetrationLine + "\r") << "the penetration as a fraction";
  const std::regex linkLine(
      R"( {0,2}\d{1,3}   [ \d]{5}\.\d\d   \d\.\d{4}   \d\.\d{9}   \d\.\d{9}   \d\.\d{9}   )"
      R"(\d\.\d{9}   [ \d]{3}\.\d\d   [ \d]{3}\.\d\d   [ \d]{3}\.\d\d\r)");
  int received = 0;
  for (int i = 1; i <= links; ++i) {
    const std::string& line = table[static_cast<std::size_t>(i)];
    // The pattern allows three digits for the link number, so the layout is tested only up to link
    // 999.
    if (i <= 999) {
      EXPECT_TRUE(std::regex_match(line, linkLine)) << "line " << i + 1 << ": " << line;
    }
    // The eight characters before the CR: the last column, six wide, and two blanks of the gap
    // before it.
    EXPECT_EQ(line.substr(line.size() - 9, 8), "    0.00") << "two stations: no third distance";
    // Column 68 follows from the field widths: 3, 8 and 6 characters, then three fields of 11,
    // each followed by three blanks. The comparison adds 1 for every link whose value is not zero.
    received += line.substr(68, 11) != "0.000000000";  // Q
  }
  EXPECT_GT(received, 0) << "some links are received";
}

// Slot ends grow by h in single precision while they stay at or below 60; a slot holds the
// messages not yet taken whose time is below its end.
int slotsWithATransmission(const fs::path& sortsPath) {
  std::istringstream sorts(readFile(sortsPath));
  float h = 0;
  // The slot length is the header of the file, read as the first number before the records.
  sorts >> h;
  std::vector<float> times;
  float vehicle, t, x, y, speed;
  while (sorts >> vehicle >> t >> x >> y >> speed && t < 9999) times.push_back(t);
  int busy = 0;
  std::size_t next = 0;
  // With h = 0.2 and times 0, 0 and 0.4, the first slot takes both zeros, the second takes none
  // because 0.4 is not below its end, and the third takes the last: two busy slots. The end must
  // stay a float, as rounding decides which slot a time on the border falls in.
  for (float end = h; end <= 60; end += h) {
    const std::size_t first = next;
    while (next < times.size() && times[next] < end) ++next;
    if (next > first) ++busy;
  }
  return busy;
}

int numberAtEnd(const Shot& shot, int row) {
  const std::string text = shot.text(row, 1, 80);
  const std::size_t colon = text.rfind(':');
  // -1 means the row has no colon. A colon followed by something other than a number gives 0.
  if (colon == std::string::npos) return -1;
  return std::atoi(text.c_str() + colon + 1);
}

void expectPollingStationLines(const Shot& end, int station, int channel) {
  EXPECT_EQ(end.text(1, 1, 80),
            "       RECEIVED TRAFFIC MESSAGES USING POLLING TRANSMISSION SCHEME              ");
  // The label takes 17 of the 21 cells and three blanks close the text, so this fits a station
  // number of one digit; the channel line below is built the same way.
  EXPECT_EQ(end.text(18, 1, 21), "Base Station  :  " + std::to_string(station) + "   ");
  EXPECT_EQ(end.colour(18, 1, 1), "e");
  EXPECT_EQ(end.text(19, 1, 21), "Freq. channel :  " + std::to_string(channel) + "   ");
  EXPECT_EQ(end.colour(19, 1, 1), "f");
  EXPECT_EQ(end.text(20, 1, 16), "Links in cell : ");
  EXPECT_GT(std::atoi(end.text(20, 17, 5).c_str()), 0) << "station " << station << " serves links";
  EXPECT_EQ(end.text(21, 1, 16), "Cars served   : ");
  EXPECT_EQ(end.text(22, 1, 16), "Cycle length  : ");
}

std::map<std::string, std::string> simulationOutputFiles(const fs::path& work) {
  std::map<std::string, std::string> files;
  for (const char* name : {"wfs.xy", "number.mes", "fclr", "sorts", "transmit"})
    files[name] = readFile(work / name);
  // Starts at 10, so "wfa.10" is compared between runs too, although expectConsistentMessageFiles
  // reads only 11 to 23.
  for (int k = 10; k <= 23; ++k)
    files["wfa." + std::to_string(k)] = readFile(work / ("wfa." + std::to_string(k)));
  return files;
}

void expectBareExplanationRows(const std::vector<Shot>& shots) {
  for (const char* screen : {"PATH LOSS [Model Egli]", "Probability of Succesful Reception"}) {
    const Shot* propagation = lastShotWith(shots, screen);
    ASSERT_NE(propagation, nullptr) << screen;
    // Looks at the last shot of each screen, so an explanation shown earlier, while a value was
    // being asked, does not matter.
    EXPECT_EQ(propagation->colour(21, 9, 34), std::string(34, '.')) << screen << ": bare frame";
  }
}

void expectNoRefusalTraces(const std::vector<Shot>& shots) {
  const Shot* placement = lastShotWith(shots, "Radius 10% :");
  ASSERT_NE(placement, nullptr);
  // These are the cells from column 40 on row 6, where expectGainRefusedThenPlaced expects the
  // refusal text.
  EXPECT_EQ(placement->colour(6, 40, 26), std::string(26, '.'))
      << "nothing refused, so the map under the refusal line is left alone";
  expectBareExplanationRows(shots);
}

void expectGainRefusedThenPlaced(const std::vector<Shot>& shots, int blankedWidth) {
  const Shot* gainRefused = lastShotWith(shots, "The gain must be above 0");
  ASSERT_NE(gainRefused, nullptr);
  EXPECT_EQ(gainRefused->text(6, 40, 24), "The gain must be above 0");
  const Shot* placed = lastShotWith(shots, "Radius 10% :");
  ASSERT_NE(placed, nullptr);
  // Compares only the given number of cells, so what stands to the right of them on the row is not
  // tested.
  EXPECT_EQ(placed->text(6, 40, blankedWidth), std::string(blankedWidth, ' '))
      << "the refusal line is blanked";
}

std::map<int, int> pictureColours(const std::filesystem::path& png, int x1, int y1, int x2,
                                  int y2) {
  std::map<int, int> counts;
  const DecodedPng picture = decodePng(png.string());
  EXPECT_TRUE(picture.ok) << png << ": " << picture.error;
  // The failure is already recorded, and the empty result shows no colours to the caller.
  if (!picture.ok) return counts;
  // Both corners belong to the rectangle, and it is cut off at the right and bottom edges of the
  // picture; x1 and y1 must not be negative.
  for (int y = y1; y <= y2 && y < picture.height; ++y) {
    for (int x = x1; x <= x2 && x < picture.width; ++x) {
      const Rgb pixel = picture.at(x, y);
      for (int c = 0; c < 16; ++c) {
        const Rgb p = standardPalette[static_cast<std::size_t>(c)];
        // Only exact matches count. A pixel outside the palette is left out, so the counts can add
        // up to less than the area, and a colour that does not occur has no entry.
        if (p.r == pixel.r && p.g == pixel.g && p.b == pixel.b) ++counts[c];
      }
    }
  }
  return counts;
}

}  // namespace qelt::e2e::checks
