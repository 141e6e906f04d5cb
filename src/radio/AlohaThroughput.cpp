// The analytical slotted-ALOHA throughput: station lists, the quadratic sums, the table and the
// received-traffic map.
#include "radio/AlohaThroughput.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
#include <thread>
#include <utility>

#include "messages/MessageDensityMap.h"
#include "messages/SectionTravelTimes.h"
#include "radio/ReceivedLegend.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/NumberForm.h"
#include "shell/Palette.h"

namespace qelt {

namespace {

// Returns the square in km2 without taking a root. The distance lists keep this form, and the
// table takes the root when it prints.
float squaredDistance(float xm, float ym, const StationKm& station) {
  const float dx = station.x - xm;
  const float dy = station.y - ym;
  return dx * dx + dy * dy;
}

// The seven sums of one link over all links.
struct LinkSums {
  // The digits name the station places taken together. s12 sums the weights of "first or second",
  // a1 + a2 - a1 * a2, and s123 does the same for all three.
  float s1 = 0, s2 = 0, s3 = 0, s12 = 0, s13 = 0, s23 = 0, s123 = 0;
};

// Per link the parts of the weights that do not change along the sums: z * d(i)^2 for the
// link as the wanted one, d(k)^2 for it as the interferer, and whether its second and third
// places hold a station.
struct WeightTerms {
  // Held as separate plain arrays, one entry per link, so that the inner loop over k reads a
  // single number from each.
  std::vector<float> wanted1, wanted2, wanted3;
  std::vector<float> interferer1, interferer2, interferer3;
  std::vector<float> load;
};

WeightTerms weightTermsOf(const AlohaInput& input, float threshold) {
  const std::size_t size = input.distances.size();
  WeightTerms terms;
  for (auto* list : {&terms.wanted1, &terms.wanted2, &terms.wanted3, &terms.interferer1,
                     &terms.interferer2, &terms.interferer3, &terms.load}) {
    // Entry 0 stands for no link and stays 0; the loops over these lists start at 1.
    list->assign(size, 0.0f);
  }
  for (std::size_t i = 1; i < size; ++i) {
    const StationDistances& d = input.distances[i];
    // The stored distances are already squares, so this product is the fourth power of the
    // distance in km: a station at 3 km has d1 = 9 and gives 81.
    terms.interferer1[i] = d.d1 * d.d1;
    terms.interferer2[i] = d.d2 * d.d2;
    terms.interferer3[i] = d.d3 * d.d3;
    // The threshold belongs to the wanted link alone, which is why a link needs both a wanted and
    // an interferer term.
    terms.wanted1[i] = threshold * terms.interferer1[i];
    terms.wanted2[i] = threshold * terms.interferer2[i];
    terms.wanted3[i] = threshold * terms.interferer3[i];
    terms.load[i] = input.offeredLoad[i];
  }
  return terms;
}

// z d(i)^2 / (z d(i)^2 + d(k)^2), and `bothZero` when both distances are 0.
inline float weight(float wanted, float interferer, float bothZero) {
  // With threshold 4 and equal distances of d = 9 the terms are 324 and 81, so the weight is 324 /
  // 405 = 0.8. A farther interferer lowers it. Two zero terms would give 0 / 0, hence the separate
  // value.
  const float denominator = wanted + interferer;
  return denominator == 0 ? bothZero : wanted / denominator;
}

// The plain sums of link i, k = 1..m in order.
LinkSums plainSums(const WeightTerms& terms, const AlohaInput& input, std::size_t i,
                   float bothZero) {
  LinkSums sums;
  // A distance of 0 in the second or third place means that no station is there. The first place
  // has no such test.
  const bool hasSecond = input.distances[i].d2 != 0;
  const bool hasThird = input.distances[i].d3 != 0;
  // k also passes over link i itself, so a link's own load counts among the interference.
  for (std::size_t k = 1; k < terms.load.size(); ++k) {
    const float g = terms.load[k];
    const float a1 = weight(terms.wanted1[i], terms.interferer1[k], bothZero);
    // A missing place gets weight 0 and so drops out of the combined sums: with a2 = 0, the s12
    // term is just a1.
    const float a2 = hasSecond ? weight(terms.wanted2[i], terms.interferer2[k], bothZero) : 0.0f;
    const float a3 = hasThird ? weight(terms.wanted3[i], terms.interferer3[k], bothZero) : 0.0f;
    sums.s1 += g * a1;
    sums.s2 += g * a2;
    sums.s3 += g * a3;
    // Equals 1 - (1 - a1) * (1 - a2). With both weights 0.5 it is 0.75, and the three-place form
    // below gives 0.875 when a3 is 0.5 as well.
    sums.s12 += g * (a1 + a2 - a1 * a2);
    sums.s13 += g * (a1 + a3 - a1 * a3);
    sums.s23 += g * (a2 + a3 - a2 * a3);
    sums.s123 += g * (a1 + a2 + a3 - a1 * a2 - a1 * a3 - a2 * a3 + a1 * a2 * a3);
  }
  return sums;
}

// Eight links at a time: each lane is one link i with its own sums, which run over k in the
// same order and with the same operations as plainSums, so every lane's result is the same.
constexpr int laneCount = 8;
using Lanes = float __attribute__((vector_size(sizeof(float) * laneCount)));
using LaneMask = int __attribute__((vector_size(sizeof(float) * laneCount)));

// Lists one value per lane, so it has to change together with laneCount.
__attribute__((always_inline)) inline Lanes broadcast(float value) {
  return Lanes{value, value, value, value, value, value, value, value};
}

// Forced inline, so that it is compiled with the instruction set of the function it ends up in.
__attribute__((always_inline)) inline Lanes laneWeight(Lanes wanted, Lanes interferer,
                                                       Lanes bothZero) {
  const Lanes denominator = wanted + interferer;
  // The comparison and the choice work lane by lane. The division is carried out in all lanes, and
  // a lane with 0 / 0 has its result replaced by bothZero.
  return denominator == 0 ? bothZero : wanted / denominator;
}

// The number is not used inside the body. It gives laneSumsWide and laneSumsBaseline an
// instantiation each, to be inlined under their own target. A change to the formula here must be
// made in plainSums too.
template <int>
__attribute__((always_inline)) inline void laneSumsBody(const WeightTerms& terms,
                                                        const AlohaInput& input, std::size_t first,
                                                        float bothZeroValue, LinkSums* out) {
  // Everything starts at 0 because the last block can leave lanes unfilled.
  Lanes wanted1{}, wanted2{}, wanted3{};
  LaneMask hasSecond{}, hasThird{};
  for (int lane = 0; lane < laneCount; ++lane) {
    const std::size_t i = first + static_cast<std::size_t>(lane);
    // With 10 links the lists have size 11. The second block starts at link 9, fills lanes 0 and 1
    // and stops at 11. The other lanes still produce sums, which the caller does not use.
    if (i >= terms.load.size()) break;
    wanted1[lane] = terms.wanted1[i];
    wanted2[lane] = terms.wanted2[i];
    wanted3[lane] = terms.wanted3[i];
    // -1 has all bits set, the form in which vector comparisons express true.
    hasSecond[lane] = input.distances[i].d2 != 0 ? -1 : 0;
    hasThird[lane] = input.distances[i].d3 != 0 ? -1 : 0;
  }
  const Lanes bothZero = broadcast(bothZeroValue);
  const Lanes none{};
  Lanes s1{}, s2{}, s3{}, s12{}, s13{}, s23{}, s123{};
  const std::size_t size = terms.load.size();
  for (std::size_t k = 1; k < size; ++k) {
    const Lanes g = broadcast(terms.load[k]);
    // The eight wanted terms belong to eight different links, while the interferer k is the same
    // for all of them, so its term is copied to every lane.
    const Lanes a1 = laneWeight(wanted1, broadcast(terms.interferer1[k]), bothZero);
    const Lanes a2 =
        hasSecond != 0 ? laneWeight(wanted2, broadcast(terms.interferer2[k]), bothZero) : none;
    // As with the second place, both alternatives are computed and the mask picks one for each
    // lane.
    const Lanes a3 =
        hasThird != 0 ? laneWeight(wanted3, broadcast(terms.interferer3[k]), bothZero) : none;
    s1 += g * a1;
    s2 += g * a2;
    s3 += g * a3;
    s12 += g * (a1 + a2 - a1 * a2);
    s13 += g * (a1 + a3 - a1 * a3);
    s23 += g * (a2 + a3 - a2 * a3);
    s123 += g * (a1 + a2 + a3 - a1 * a2 - a1 * a3 - a2 * a3 + a1 * a2 * a3);
  }
  for (int lane = 0; lane < laneCount; ++lane) {
    // Filled by position, so the order must match the fields of LinkSums. `out` needs room for
    // laneCount entries even when the block is only partly used.
    out[lane] = {s1[lane], s2[lane], s3[lane], s12[lane], s13[lane], s23[lane], s123[lane]};
  }
}

// To be called only when the processor reports avx2, or the program stops on an illegal
// instruction. The target leaves out fma: fusing products and sums would change the rounding, and
// the results could differ from those of plainSums.
__attribute__((target("avx2"))) void laneSumsWide(const WeightTerms& terms, const AlohaInput& input,
                                                  std::size_t first, float bothZero,
                                                  LinkSums* out) {
  laneSumsBody<0>(terms, input, first, bothZero, out);
}

// The same body with the instruction set the rest of the program is built for, for processors
// without avx2.
void laneSumsBaseline(const WeightTerms& terms, const AlohaInput& input, std::size_t first,
                      float bothZero, LinkSums* out) {
  laneSumsBody<1>(terms, input, first, bothZero, out);
}

// B1, B2, B3 and Q of link i from its sums.
AlohaLinkLoads linkLoads(const AlohaInput& input, const RadioParams& params, std::size_t i,
                         const LinkSums& sums) {
  const StationDistances& d = input.distances[i];
  // The part of the noise exponent that is the same for all three places.
  const float noise = params.threshold * params.noisePower;
  const float k = input.stationConstant;
  // The factor for noise alone: 1 at distance 0 and falling with the fourth power of the distance.
  // With noise / k = 0.01 and d1 = 9 the exponent is -0.81 and p1 about 0.44.
  const float p1 = std::exp(-noise * (d.d1 * d.d1) / k);
  // Without the test, a missing station would count as one at distance 0 and get factor 1. The 0
  // removes every term that contains the second place: b2, b12, b23 and b123.
  const float p2 = d.d2 != 0 ? std::exp(-noise * (d.d2 * d.d2) / k) : 0.0f;
  const float p3 = d.d3 != 0 ? std::exp(-noise * (d.d3 * d.d3) / k) : 0.0f;
  const float g = input.offeredLoad[i];
  AlohaLinkLoads loads;
  // Offered load times the noise factor times exp(-sum), which falls as the weighted load of all
  // links grows.
  loads.b1 = g * p1 * std::exp(-sums.s1);
  loads.b2 = g * p2 * std::exp(-sums.s2);
  loads.b3 = g * p3 * std::exp(-sums.s3);
  // The pair and triple terms are the load that reaches those places together; their noise factors
  // multiply, and the interference comes from the combined sums.
  const float b12 = g * p1 * p2 * std::exp(-sums.s12);
  const float b13 = g * p1 * p3 * std::exp(-sums.s13);
  const float b23 = g * p2 * p3 * std::exp(-sums.s23);
  const float b123 = g * p1 * p2 * p3 * std::exp(-sums.s123);
  // Counts a message heard at several places once. With b1 = 0.5, b2 = 0.4, b12 = 0.3 and no third
  // station, the received load is 0.5 + 0.4 - 0.3 = 0.6.
  loads.received = loads.b1 + loads.b2 + loads.b3 - b12 - b13 - b23 + b123;
  return loads;
}

// The weight that any two equal distances give, z / (1 + z), used where both are 0 and the
// quotient cannot be formed. Threshold 4 gives 0.8, the same as for two equal distances above 0.
float bothZeroWeight(const RadioParams& params) {
  return params.threshold / (1 + params.threshold);
}

}  // namespace

// Distances are returned as squares in km2. Places without a station are left as they were
// initialised, and the code that uses the list takes 0 there as "no station".
StationDistances nearestStationDistances(float xm, float ym, std::span<const StationKm> stations) {
  StationDistances list;
  if (stations.empty()) return list;
  float& d1 = list.d1;
  float& d2 = list.d2;
  float& d3 = list.d3;
  d1 = squaredDistance(xm, ym, stations[0]);
  if (stations.size() > 1) d2 = squaredDistance(xm, ym, stations[1]);
  if (stations.size() > 2) d3 = squaredDistance(xm, ym, stations[2]);
  // The test for 0 keeps an empty second place from being moved to the front.
  if (d1 > d2 && d2 != 0) std::swap(d1, d2);
  // Orders the first three stations: 25, 16, 9 has become 16, 25, 9 by now. This step makes it 16,
  // 9, 25, and the repeated comparison inside it makes it 9, 16, 25.
  if (d2 > d3 && d3 != 0) {
    std::swap(d2, d3);
    if (d1 > d2 && d2 != 0) std::swap(d1, d2);
  }
  for (std::size_t j = 3; j < stations.size(); ++j) {
    const float dj = squaredDistance(xm, ym, stations[j]);
    if (dj != 0 && dj < d1) {
      d1 = dj;
    } else if (dj != 0 && dj < d2) {
      d2 = dj;
    } else if (dj != 0 && dj < d3) {
      d3 = dj;
    }
  }
  return list;
}

std::vector<AlohaLinkLoads> computeAlohaLoads(const AlohaInput& input, const RadioParams& params,
                                              int threads) {
  const std::size_t size = input.distances.size();
  std::vector<AlohaLinkLoads> result(size);
  // Without stations or links the entries keep their initial values, and the station constant, a
  // divisor in linkLoads, is not touched.
  if (input.stationCount == 0 || size <= 1) return result;
  const WeightTerms terms = weightTermsOf(input, params.threshold);
  const float bothZero = bothZeroWeight(params);
  // Asked once, before any thread starts, so that all blocks take the same path.
  const bool isWide = __builtin_cpu_supports("avx2");

  // Blocks of eight links from link 1 on, handed out one at a time.
  const std::size_t blockCount = (size - 1 + laneCount - 1) / laneCount;
  // 20 links make (20 + 7) / 8 = 3 blocks, starting at links 1, 9 and 17. The counter is shared by
  // all workers.
  std::atomic<std::size_t> nextBlock{0};
  auto work = [&] {
    // Declared inside the lambda, so each worker has its own buffer.
    LinkSums sums[laneCount];
    // The atomic increment gives a block number to one worker only. Each result entry therefore
    // has a single writer, and no lock is needed.
    for (std::size_t block = nextBlock++; block < blockCount; block = nextBlock++) {
      const std::size_t first = 1 + block * laneCount;
      if (isWide) {
        laneSumsWide(terms, input, first, bothZero, sums);
      } else {
        laneSumsBaseline(terms, input, first, bothZero, sums);
      }
      // The second condition drops the unfilled lanes of the last block, which would otherwise be
      // written past the end of result.
      for (std::size_t lane = 0; lane < laneCount && first + lane < size; ++lane) {
        result[first + lane] = linkLoads(input, params, first + lane, sums[lane]);
      }
    }
  };
  // At least one worker, even for a thread count of 0 or below, and no more than there are blocks.
  const int workers = std::max(1, std::min<int>(threads, static_cast<int>(blockCount)));
  std::vector<std::jthread> pool;
  // Starts at 1 because the calling thread takes part as a worker itself.
  for (int t = 1; t < workers; ++t) pool.emplace_back(work);
  work();
  return result;
}

// Computes the loads one link at a time on the calling thread. The terms and the final step are
// those of computeAlohaLoads; only the forming of the sums differs.
std::vector<AlohaLinkLoads> computeAlohaLoadsPlain(const AlohaInput& input,
                                                   const RadioParams& params) {
  const std::size_t size = input.distances.size();
  std::vector<AlohaLinkLoads> result(size);
  if (input.stationCount == 0 || size <= 1) return result;
  const WeightTerms terms = weightTermsOf(input, params.threshold);
  const float bothZero = bothZeroWeight(params);
  for (std::size_t i = 1; i < size; ++i) {
    result[i] = linkLoads(input, params, i, plainSums(terms, input, i, bothZero));
  }
  return result;
}

float receivedDensity(float received, float lengthKm, float slotsPerSecond) {
  if (lengthKm == 0) return 0;
  // Load per slot and km, scaled to a minute: a received load of 0.2 on 2 km with 5 slots per
  // second is 0.2 / 2 * 5 * 60 = 30.
  return received / lengthKm * slotsPerSecond * 60;
}

std::string throughputTableLine(int link, float vehicles, float offeredLoad,
                                const AlohaLinkLoads& loads, const StationDistances& distances) {
  // The order must follow the ten columns of the pattern below. The roots turn the stored squares
  // back into km, and a missing station shows as 0.
  const double values[] = {static_cast<double>(link),
                           vehicles,
                           offeredLoad,
                           loads.b1,
                           loads.b2,
                           loads.b3,
                           loads.received,
                           std::sqrt(distances.d1),
                           std::sqrt(distances.d2),
                           std::sqrt(distances.d3)};
  return formatPattern(
      "###   #####.##   #.####   #.#########   #.#########   #.#########   #.#########   "
      "###.##   ###.##   ###.##",
      values);
}

namespace {

// "Present link  ####" on row 25: the label once, then only the number changes.
constexpr int progressRow = 25;
// Its 14 characters also fix the column of the number: printProgress writes at column 15.
constexpr std::string_view progressLabel = "Present link  ";
constexpr std::string_view throughputLabel = "Throughput ";

void printProgressLabel(Console& console) {
  console.setColour(colour::white);
  console.moveCursor(progressRow, 1);
  console.printText(progressLabel, Separator::tight);
}

void printProgress(Console& console, int link) {
  console.setColour(colour::white);
  console.moveCursor(progressRow, 1 + static_cast<int>(progressLabel.size()));
  console.printFormatted("####", {static_cast<double>(link)});
}

// Runs work(first, last) over 1..count in contiguous parts on up to `threads` threads.
template <typename Work>
void forLinkRanges(int count, int threads, const Work& work) {
  // A thread is worth starting for 256 links or more: 1000 links on 8 threads give 1000 / 256 = 3
  // parts, and fewer than 512 links stay on the calling thread.
  const int parts = std::max(1, std::min(threads, count / 256));
  std::vector<std::jthread> pool;
  for (int part = 1; part < parts; ++part) {
    // 1000 links in 3 parts become 1 to 333 here on the calling thread's side, then 334 to 666 and
    // 667 to 1000. `part` is captured by value because the loop goes on changing it while the
    // thread runs.
    pool.emplace_back([&, part] { work(1 + count * part / parts, count * (part + 1) / parts); });
  }
  // With a count of 0 this is work(1, 0), an empty range. The threads are joined when `pool` goes
  // out of scope, so all parts are finished when the function returns.
  work(1, count / parts);
}

// Turns a node number from the traffic file into a checked index into the node list, which counts
// from 1. Link i stands on line i + 1 of the file, hence the line number in the message.
int endNode(float value, int nodeCount, const std::string& path, int link) {
  const int node = nearestInteger(value);
  if (node < 1 || node > nodeCount) {
    throw FatalError(path, "line " + std::to_string(link + 1) + ": section link " +
                               std::to_string(link) + " names node " + std::to_string(node) +
                               ", which \"knopen.sec\" does not hold");
  }
  return node;
}

// A link of length 0 has no density: grey, like no received traffic.
void drawZeroLengthLink(Console& console, const RoadNetwork& sections, int link) {
  const Link& section = sections.links[static_cast<std::size_t>(link)];
  const Node& from = sections.nodes[static_cast<std::size_t>(section.from)];
  const Node& to = sections.nodes[static_cast<std::size_t>(section.to)];
  linkOffsetLine(console, {from.x, from.y}, {to.x, to.y}, linkOffset, colour::lightGrey);
  // A link with capacity 0 also gets the direct line between its nodes, besides the offset one.
  if (section.capacity == 0) console.line({from.x, from.y}, {to.x, to.y}, colour::lightGrey);
}

}  // namespace

AlohaThroughputResult computeAlohaThroughput(
    const RoadNetwork& sections, const std::vector<LinkTraffic>& traffic,
    const std::string& trafficPath, const BaseStationTable& table, const MapProjection& projection,
    float stationConstant, const RadioParams& params, const TransmissionParams& transmission,
    const DistinctiveAmounts& limits, int threads) {
  // Entry 0 of the traffic list is no link, so the count is one less than the size.
  const int linkCount = static_cast<int>(traffic.size()) - 1;
  const int nodeCount = sections.nodeCount();
  const std::vector<StationKm> stations = stationPositionsKm(table, projection);

  // First pass: each link's list of stations and its offered load.
  AlohaInput input;
  input.stationConstant = stationConstant;
  input.stationCount = static_cast<int>(stations.size());
  // Distances, offered loads and results all take the size of the traffic list, so that one index
  // means the same link everywhere.
  input.distances.assign(traffic.size(), StationDistances{});
  input.offeredLoad.assign(traffic.size(), 0.0f);
  AlohaThroughputResult result;
  result.vehicles.assign(traffic.size(), 0.0f);
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const LinkTraffic& record = traffic[at];
    const Node& from =
        sections.nodes[static_cast<std::size_t>(endNode(record.from, nodeCount, trafficPath, i))];
    const Node& to =
        sections.nodes[static_cast<std::size_t>(endNode(record.to, nodeCount, trafficPath, i))];
    // The midpoint of the link in km stands for all its traffic: ends at x = 2 and x = 6 give 4.
    const float xm = (projection.kmX(from.x) + projection.kmX(to.x)) / 2;
    const float ym = (projection.kmY(from.y) + projection.kmY(to.y)) / 2;
    input.distances[at] = nearestStationDistances(xm, ym, stations);
    result.vehicles[at] = vehiclesOnLink(record.travelTime, record.flow);
    input.offeredLoad[at] = offeredLoad(result.vehicles[at], transmission);
  }

  // Has to wait for the complete first pass, because the received load of each link depends on the
  // offered loads of all links.
  result.loads = computeAlohaLoads(input, params, threads);
  result.receivedDensity.assign(traffic.size(), 0.0f);
  result.legendClass.assign(traffic.size(), noLegendClass);
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const float lengthKm = sections.links[at].lengthKm;
    // Such a link would lead to a division by 0. It keeps density 0 and is classed as grey.
    if (lengthKm == 0) {
      result.legendClass[at] = greyLegendClass;
      continue;
    }
    result.receivedDensity[at] =
        messageDensity(result.loads[at].received, lengthKm, transmission.slotsPerSecond);
    result.legendClass[at] = receivedLegendClass(result.receivedDensity[at], limits);
  }
  // Moved only now, as the load computation above still reads both lists.
  result.offeredLoad = std::move(input.offeredLoad);
  result.distances = std::move(input.distances);
  return result;
}

void writeThroughputTable(const std::string& path, float penetration,
                          const AlohaThroughputResult& result, int threads) {
  const int linkCount = static_cast<int>(result.loads.size()) - 1;
  std::vector<std::string> lines(result.loads.size());
  // Each thread fills only the lines of its own range, so the strings need no lock.
  forLinkRanges(linkCount, threads, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      lines[at] = throughputTableLine(i, result.vehicles[at], result.offeredLoad[at],
                                      result.loads[at], result.distances[at]);
    }
  });
  DataWriter writer(path);
  writer.writeNumber(penetration);
  // Written by one thread in link order, after the penetration, however the forming of the lines
  // was divided.
  for (int i = 1; i <= linkCount; ++i) writer.writeText(lines[static_cast<std::size_t>(i)]);
  writer.close();
}

AlohaThroughputResult runAlohaThroughput(const std::string& workDir, const RoadNetwork& sections,
                                         const BaseStationTable& table,
                                         const MapProjection& projection, float stationConstant,
                                         const RadioParams& params,
                                         const TransmissionParams& transmission,
                                         const DistinctiveAmounts& limits, int threads) {
  // The link count of the sections is passed along because the traffic records and the section
  // links are later read with the same index.
  const std::vector<LinkTraffic> traffic = loadSectionTraffic(workDir, sections.linkCount());
  AlohaThroughputResult result =
      computeAlohaThroughput(sections, traffic, dataFilePath(workDir, "tijdflow.sec"), table,
                             projection, stationConstant, params, transmission, limits, threads);
  writeThroughputTable(dataFilePath(workDir, "thrtable.out"), transmission.penetration, result,
                       threads);
  return result;
}

std::vector<float> analyseAlohaThroughput(Console& console, const std::string& workDir,
                                          const RoadNetwork& sections,
                                          const BaseStationTable& table,
                                          const MapProjection& projection, float stationConstant,
                                          const RadioParams& params,
                                          const TransmissionParams& transmission,
                                          const DistinctiveAmounts& limits, int threads) {
  // Put up before the long computation, so that the screen is not without a message while it runs.
  printProgressLabel(console);
  const AlohaThroughputResult result = runAlohaThroughput(
      workDir, sections, table, projection, stationConstant, params, transmission, limits, threads);
  const int linkCount = static_cast<int>(result.loads.size()) - 1;
  // The computation reports no progress of its own; the last link number appears when it is done
  // and "thrtable.out" has been written.
  if (linkCount > 0) printProgress(console, linkCount);

  // The texts of the second pass are formed on the threads; the screen takes them in link
  // order.
  std::vector<std::string> throughputTexts(result.loads.size());
  forLinkRanges(linkCount, threads, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      // A local of the loop body; the span passed to formatPattern points to it during that call
      // only.
      const double shown = receivedDensity(result.loads[at].received, sections.links[at].lengthKm,
                                           transmission.slotsPerSecond);
      throughputTexts[at] = formatPattern("###.###", std::span<const double>(&shown, 1));
    }
  });

  printProgressLabel(console);
  console.moveCursor(26, 1);
  console.printText(throughputLabel, Separator::tight);
  console.setColour(colour::lightGrey);
  console.printAt(27, 1, "(messages per km per minute)");
  // Despite the name it holds received loads, not divided by the length. Links of length 0 keep 0,
  // also in the list that is returned.
  std::vector<float> density(result.loads.size(), 0.0f);
  for (int i = 1; i <= linkCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Console calls stay on this thread; the worker threads above only formed texts.
    printProgress(console, i);
    console.moveCursor(26, 1 + static_cast<int>(throughputLabel.size()));
    console.printText(throughputTexts[at]);
    if (sections.links[at].lengthKm == 0) {
      drawZeroLengthLink(console, sections, i);
    } else {
      // Set before the call below, which receives the whole list together with the number of the
      // link to draw.
      density[at] = result.loads[at].received;
      drawMessageDensityLink(console, i, sections, density, transmission.slotsPerSecond, limits);
    }
  }
  return density;
}

}  // namespace qelt
