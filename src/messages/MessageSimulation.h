// The message simulation of a working directory in its stages: the network and the assignment's
// results loaded, the probe vehicles drawn and numbered, the travel-time table built, the trips
// driven with their messages written, and the counts saved; for the simulation program, which
// asks for its parameters between the stages, and for callers without a screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "messages/MessageFiles.h"
#include "messages/OdDemands.h"
#include "messages/ProbeVehicles.h"
#include "messages/TransmissionParams.h"
#include "messages/TripMessages.h"
#include "network/RoadNetwork.h"
#include "shell/RandomSource.h"
#include "shell/Raster.h"
#include "traffic/LinkIndexTable.h"
#include "traffic/TravelTimeTable.h"

namespace qelt {

// The dialog's defaults: a percentage of 0 or less, an interval or a length of 0 stand for these.
inline constexpr float defaultProbePercentage = 0.1f;
inline constexpr float defaultMessageIntervalSeconds = 90;
inline constexpr float defaultMessageLength = 0.2f;
// The spread of the gaps between the messages of a vehicle is fixed.
inline constexpr float messageGapSpread = 1;

// An entry with the dialog's default in its place.
float probePercentageFromEntry(float entered);
float messageIntervalFromEntry(float entered);
float messageLengthFromEntry(float entered);

// Nothing when the dialog takes the value (after the ...FromEntry above), else why it refuses
// it. The percentage is never refused once its default is in place; the interval and the length
// must be above 0 (a negative interval would let a trip send messages without end).
std::optional<std::string> probePercentageRefusal(float percentage);
std::optional<std::string> messageIntervalRefusal(float intervalSeconds);
std::optional<std::string> messageLengthRefusal(float messageLength);

// The network as the assignment saw it ("knopen", "schakels", the demands of "ODmatrix"), with
// the final link travel times of "DELAY" and the map scale. Per-node and per-link vectors are
// 1-based.
struct SimulationNetwork {
  std::vector<Node> nodes;  // 1..N
  std::vector<Link> links;  // 1..L
  LinkIndexTable linkTable;
  std::vector<OdDemand> odDemands;  // the pairs with trips, in the order of the matrix
  std::vector<float> cost;  // per link: Tmin, replaced by the time of "DELAY" where it names one
  float kmPerMapUnit = 0;
  int nodeCount() const { return static_cast<int>(nodes.size()) - 1; }
  int linkCount() const { return static_cast<int>(links.size()) - 1; }
};

// What a screen shows of a simulation. Every method does nothing unless overridden; a caller
// without a screen passes no observer.
class MessageSimulationObserver {
 public:
  virtual ~MessageSimulationObserver() = default;
  // After "knopen" is read, before "schakels" and the rest.
  virtual void networkLoading() {}
  // While "ODmatrix" is read: after the row of `origin`, origins 1..N in order.
  virtual void odMatrixRowRead(int /*origin*/, int /*nodeCount*/) {}
  // After the last input of the loading is read.
  virtual void networkLoaded() {}
  // After each OD pair that got a probe vehicle, with the totals so far.
  virtual void probePairDrawn(const ProbePair& /*pair*/, double /*totalSoFar*/,
                              std::int32_t /*probeCountSoFar*/) {}
  // After the row of `origin` of the travel-time table, origins 1..N in order (the rows of
  // origins no trip starts from take no time).
  virtual void travelTimeRowDone(int /*origin*/, int /*nodeCount*/) {}
  // Before the trips on the routes of route-tree file `tree` (1..20).
  virtual void treeStarted(int /*tree*/) {}
  // Before a trip's messages are produced (only with a shortest gap above 0).
  virtual void tripStarted(int /*origin*/, int /*destination*/) {}
  // A trip that reached its messages: its markers at the destination and the origin.
  virtual void tripMarkers(WorldPoint /*destination*/, WorldPoint /*origin*/) {}
  // One message point of the trip, in the colour of its speed class.
  virtual void messagePlotted(WorldPoint /*at*/, std::uint8_t /*colour*/) {}
  // After every trip: its destination, and the origin of the last trip that drew markers
  // ((0, 0) before any).
  virtual void tripEnded(WorldPoint /*destination*/, WorldPoint /*lastOrigin*/) {}
};

// The counts of a run.
struct MessageSimulationSummary {
  std::int32_t probeCount = 0;    // NP
  double totalVehicles = 0;       // the sum of the OD matrix
  std::int32_t messageCount = 0;  // records of "wfS.xy"
  float shortestGapSeconds = 0;   // Ieff, written to "wfa.10"
};

// One simulation run of `workDir` (a directory text ending with "/"), its stages called once
// each in this order: drawProbeVehicles, buildTravelTimes, runTrips, finish. The random draws
// come in the order of the simulation program (the probe draw, the numbering, then the trips),
// so the files are byte for byte those the program writes for the same entries, for any number
// of threads.
//
// Every input is read before a file is replaced: the constructor reads "knopen", "schakels",
// "stuur.var", "ODmatrix", "DELAY" (a negative or non-finite time is a FatalError) and
// "transmit"; runTrips reads "number.mes" and of the twenty route-tree files the rows its trips
// start from (readRouteTreeRows: by seeking where a file has the assignment's layout, else
// whole), while its files are still being written, and replaces "wfS.xy", "wfa.10",
// "number.mes" and the time-class files "wfa.11" .. "wfa.23" only when every trip is done;
// finish writes "fclr" and record 3 of "transmit". A failure is a FatalError naming the file and
// leaves the files of the stage not yet finished as they were. From the first replaced file to
// the end of finish the directory carries the mark of an unfinished msgsim run; finish then
// passes it to the sort (MarkedRun::msgsort), since "sorts" no longer matches "number.mes".
class MessageSimulation {
 public:
  MessageSimulation(std::string workDir, int threads,
                    MessageSimulationObserver* observer = nullptr);
  MessageSimulation(const MessageSimulation&) = delete;
  MessageSimulation& operator=(const MessageSimulation&) = delete;

  const SimulationNetwork& network() const { return net_; }

  // Draws the probe vehicles with the percentage P (after probePercentageFromEntry) and numbers
  // them. An OD matrix without trips, more whole vehicles than maxProbeDraws, and more probe
  // vehicles than the files count exactly (maxExactCount) are FatalErrors naming "ODmatrix";
  // the last two are known from probeDrawSize before the first draw, and a draw that passes
  // the limit by chance ends there.
  const ProbeDraw& drawProbeVehicles(float percentage);
  const std::vector<ProbeVehicle>& vehicles() const { return vehicles_; }  // 1..NP

  // The shortest travel times under the final link times from every origin a trip starts from
  // (a vehicle of tree 1..20 whose destination is another node) to every node.
  void buildTravelTimes();
  const TravelTimeTable& travelTimes() const { return travelTimes_; }

  // The trips with the mean message interval I (seconds) and the message length Lm (after
  // their ...FromEntry and with no refusal). More messages than maxExactCount, a route that
  // leads round in a circle or crosses a node pair without a link are FatalErrors.
  void runTrips(float intervalSeconds, float messageLength);

  // "fclr" (the messages per link) and record 3 of "transmit" (P, I, Lm).
  void finish();

  MessageSimulationSummary summary() const;
  const LinkMessageStats& linkStats() const { return stats_; }

 private:
  void simulateTrip(const std::string& treePath, std::span<const std::int32_t> treeRow,
                    std::int32_t v, float departure, MessageBatch& batch);

  std::string workDir_;
  int threads_;
  MessageSimulationObserver silent_;
  MessageSimulationObserver& observer_;
  SimulationNetwork net_;
  TransmitRecords transmit_;
  RandomSource random_;
  float percentage_ = 0;       // P
  float intervalSeconds_ = 0;  // I
  MessageTiming timing_;
  ProbeDraw draw_;
  std::vector<ProbeVehicle> vehicles_;
  TravelTimeTable travelTimes_;
  LinkMessageStats stats_{0};
  std::vector<TripMessage> tripBuffer_;
  WorldPoint originMarker_{0, 0};  // origin of the last trip that drew its markers
  std::int32_t messages_ = 0;
};

// The whole simulation of `workDir` without a screen: the simulation program's files for the
// same entries (each after its ...FromEntry).
MessageSimulationSummary simulateMessages(const std::string& workDir, float percentage,
                                          float intervalSeconds, float messageLength, int threads);

}  // namespace qelt
