// The stochastic iterated assignment, as a calculation that goes origin by origin so that a
// screen can show its progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "traffic/AssignmentNetwork.h"
#include "traffic/DelayFunction.h"
#include "traffic/RouteLoading.h"
#include "traffic/RouteTree.h"

namespace qelt {

// The parameters of one run; the defaults are those entries of 0 give.
struct AssignmentParameters {
  DelayParameters delay;
  float randomCostA = 0.5f;   // A of Trnd = T + A x RND x sqrt(T), 0.00001 to 0.8
  int stepsPerIteration = 1;  // always 1
};

// Every run makes exactly this many iterations; there is no convergence test.
inline constexpr int kIterationCount = 20;

// The weight of the flows loaded in an iteration against the smoothed flows before it: 1 in
// iteration 1, 0.2 in every later one.
float smoothingWeight(int iteration);

// The position in the random sequence of the first draw for `origin` in step `treeNumber`
// (both from 1): every origin of every step draws 12 x L numbers, origins in order within a
// step and steps in order, so this is ((treeNumber - 1) x N + origin - 1) x 12 x L.
std::uint64_t firstDrawOf(int treeNumber, int origin, int nodeCount, int linkCount);

// What assignNextOrigin hands out, valid until its next call.
struct AssignedOrigin {
  const RouteTree& tree;
  // The tree's line of the route-tree file (appendRouteTreeLine) with its CR LF when the
  // assignment was made with a field width; empty otherwise. Formatted on the routing thread.
  std::string_view routeTreeLine;
};

// The working values of a run and its iterations: link costs T (first Tmin), the flows Acc
// loaded in the current iteration and the smoothed flows F, all per-link arrays of L + 1
// entries with entry 0 holding 0.
//
// An iteration: startIteration(); per step startStep(), then assignNextOrigin() for origins
// 1..N in order: each origin draws its random link costs (randomizeLinkCosts at firstDrawOf),
// gets its shortest-route tree over them and has its row of trips loaded onto the tree; then
// finishIteration() smooths the flows and updateLinkCosts() sets T from them.
//
// With more than one thread, later origins are routed on worker threads while the earlier ones
// are loaded; the loading stays in origin order on the calling thread, so every cost, tree and
// flow is bit for bit the one the sequential order gives, whatever the number of threads.
class IterativeAssignment {
 public:
  // `network` and `demand` must outlive the assignment. threads <= 1 routes on the calling
  // thread alone. With a routeTreeFieldWidth above 0 every origin comes with its line of the
  // route-tree file in fields of that width.
  IterativeAssignment(const AssignmentNetwork& network, const DemandTable& demand,
                      const AssignmentParameters& parameters, int threads,
                      int routeTreeFieldWidth = 0);
  ~IterativeAssignment();
  IterativeAssignment(const IterativeAssignment&) = delete;
  IterativeAssignment& operator=(const IterativeAssignment&) = delete;

  const AssignmentParameters& parameters() const { return parameters_; }
  int iteration() const { return iteration_; }    // 0 before the first, then 1, 2, ...
  int step() const { return step_; }              // within the iteration, from 1
  int treeNumber() const { return treeNumber_; }  // steps of the whole run so far

  // iteration + 1; Acc = 0.
  void startIteration();
  // step + 1 and treeNumber + 1; the origins of the step are routed from here on.
  void startStep();
  // True while origins of the current step are left to assign.
  bool hasNextOrigin() const { return nextOrigin_ < network_.nodeCount; }
  // Assigns the next origin in order: its row of trips is added to Acc.
  AssignedOrigin assignNextOrigin();
  // After the last step: Acc / steps, F = Acc x w + F x (1 - w) with w = smoothingWeight;
  // returns w.
  float finishIteration();
  // T = delayTime(Tmin, F, Cap) for every link.
  void updateLinkCosts();

  std::span<const float> costs() const { return t_; }          // T
  std::span<const float> loadedFlows() const { return acc_; }  // Acc
  std::span<const float> flows() const { return f_; }          // F

 private:
  struct OriginSlot {
    RouteTree tree;
    // The additions of the origin's route loading in their order, listed on the routing thread
    // and made on the calling one.
    std::vector<FlowAddition> additions;
    std::string routeTreeLine;
    std::atomic<int> routedOrigin{0};   // the origin whose tree the slot holds; 0 for none
    std::atomic<int> freeForOrigin{0};  // the origin that may be routed into the slot next
  };
  struct RoutingMemory {
    RouteSearchWorkspace workspace;
    std::vector<float> trnd;  // randomised link costs
  };

  void routeOrigin(int origin, RoutingMemory& memory, OriginSlot& slot) const;
  void workerLoop(RoutingMemory& memory);
  void stopWorkers();

  const AssignmentNetwork& network_;
  const DemandTable& demand_;
  AssignmentParameters parameters_;
  int workerCount_;
  int routeTreeFieldWidth_;
  int iteration_ = 0;
  int step_ = 0;
  int treeNumber_ = 0;
  int nextOrigin_ = 0;  // origins of the step handed out so far
  std::vector<float> t_, acc_, f_;

  // Trees of origins routed ahead: origin o in slot (o - 1) % slots_.size(), each slot free
  // for the next origin once the tree before was handed out and the next one asked for.
  std::vector<std::unique_ptr<OriginSlot>> slots_;
  std::vector<RoutingMemory> workerMemory_;  // one per worker, the calling thread's last
  std::vector<std::thread> workers_;
  std::atomic<int> claimed_{0};  // origins of the step claimed by workers
  std::atomic<bool> stopping_{false};
};

}  // namespace qelt
