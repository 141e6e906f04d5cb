// The iterations of the assignment, with the routing of origins spread over worker threads.
#include "traffic/IterativeAssignment.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "shell/RandomSource.h"
#include "traffic/AssignmentFiles.h"
#include "traffic/RandomLinkCosts.h"
#include "traffic/RouteLoading.h"

namespace qelt {

namespace {

// How far the workers may route ahead of the loading: trees per worker, and node entries of all
// trees held at once (about 16 bytes each) where networks are large.
constexpr int kSlotsPerWorker = 8;
constexpr std::size_t kSlotNodeBudget = std::size_t{1} << 22;

// Waits until load(value) satisfies `ready`: spinning first, since the other side is usually
// about to deliver, then sleeping on the atomic.
template <typename Ready>
void waitUntil(const std::atomic<int>& value, Ready ready) {
  int seen = value.load(std::memory_order_acquire);
  for (int spin = 0; !ready(seen) && spin < 2000; ++spin) {
    __builtin_ia32_pause();
    seen = value.load(std::memory_order_acquire);
  }
  while (!ready(seen)) {
    value.wait(seen, std::memory_order_acquire);
    seen = value.load(std::memory_order_acquire);
  }
}

// Takes eight slots per worker, cut to what the node budget allows but never below two per worker.
// With 3 workers and 999999 nodes the budget gives 4194304 / 1000000 = 4, less than the 24 wanted,
// and the floor raises it to 6. Without workers one slot is enough, as each tree is used before
// the next is routed.
int slotCountFor(int workerCount, int nodeCount) {
  if (workerCount == 0) return 1;
  const std::size_t byBudget = kSlotNodeBudget / (static_cast<std::size_t>(nodeCount) + 1);
  const auto wanted = static_cast<std::size_t>(kSlotsPerWorker * workerCount);
  return static_cast<int>(
      std::max<std::size_t>(2 * static_cast<std::size_t>(workerCount), std::min(wanted, byBudget)));
}

}  // namespace

float smoothingWeight(int iteration) {
  return iteration == 1 ? 1.0f : 0.2f;
}

// With 10 nodes and 5 links, origin 3 of tree 2 has 10 + 2 = 12 origins before it and starts at
// draw 12 x 12 x 5 = 720. The position depends on no earlier drawing, so origins can be routed in
// any order on any thread. The factors are widened before multiplying, since the product can pass
// 32 bits.
std::uint64_t firstDrawOf(int treeNumber, int origin, int nodeCount, int linkCount) {
  const std::uint64_t originsBefore =
      static_cast<std::uint64_t>(treeNumber - 1) * static_cast<std::uint64_t>(nodeCount) +
      static_cast<std::uint64_t>(origin - 1);
  return originsBefore * 12 * static_cast<std::uint64_t>(linkCount);
}

// The calling thread counts as one of the threads, so 8 threads on 3 nodes are clamped to 3 and
// leave 2 workers. The inner max keeps the bounds of clamp in order for a network without nodes.
// Slots are held by pointer because their atomics cannot be moved.
IterativeAssignment::IterativeAssignment(const AssignmentNetwork& network,
                                         const DemandTable& demand,
                                         const AssignmentParameters& parameters, int threads,
                                         int routeTreeFieldWidth)
    : network_(network),
      demand_(demand),
      parameters_(parameters),
      workerCount_(std::clamp(threads, 1, std::max(network.nodeCount, 1)) - 1),
      routeTreeFieldWidth_(routeTreeFieldWidth),
      t_(network.tMin),
      acc_(network.tMin.size(), 0.0f),
      f_(network.tMin.size(), 0.0f) {
  assert(demand.nodeCount() == network.nodeCount);
  t_[0] = 0;
  const int slotCount = slotCountFor(workerCount_, network.nodeCount);
  for (int s = 0; s < slotCount; ++s) slots_.push_back(std::make_unique<OriginSlot>());
  workerMemory_.resize(static_cast<std::size_t>(workerCount_) + 1);
  for (RoutingMemory& memory : workerMemory_) memory.trnd.assign(t_.size(), 0.0f);
}

IterativeAssignment::~IterativeAssignment() {
  stopWorkers();
}

void IterativeAssignment::startIteration() {
  stopWorkers();
  ++iteration_;
  step_ = 0;
  std::fill(acc_.begin(), acc_.end(), 0.0f);
}

void IterativeAssignment::startStep() {
  // Workers read treeNumber_ and t_ without a lock, so none may run while a step is set up.
  // Relaxed stores suffice below because starting a thread makes all earlier writes visible to it.
  stopWorkers();
  ++step_;
  ++treeNumber_;
  nextOrigin_ = 0;
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    slots_[s]->routedOrigin.store(0, std::memory_order_relaxed);
    slots_[s]->freeForOrigin.store(static_cast<int>(s) + 1, std::memory_order_relaxed);
  }
  claimed_.store(0, std::memory_order_relaxed);
  stopping_.store(false, std::memory_order_relaxed);
  for (int w = 0; w < workerCount_; ++w)
    workers_.emplace_back(&IterativeAssignment::workerLoop, this,
                          std::ref(workerMemory_[static_cast<std::size_t>(w)]));
}

void IterativeAssignment::routeOrigin(int origin, RoutingMemory& memory, OriginSlot& slot) const {
  RandomSource random(firstDrawOf(treeNumber_, origin, network_.nodeCount, network_.linkCount));
  randomizeLinkCosts(parameters_.randomCostA, t_, memory.trnd, random);
  buildRouteTree(origin, memory.trnd, network_.linkTable, memory.workspace, slot.tree);
  collectOriginRow(slot.tree, demand_.row(origin), slot.additions);
  slot.routeTreeLine.clear();
  if (routeTreeFieldWidth_ > 0) {
    appendRouteTreeLine(slot.tree, routeTreeFieldWidth_, slot.routeTreeLine);
    slot.routeTreeLine += "\r\n";
  }
}

void IterativeAssignment::workerLoop(RoutingMemory& memory) {
  const auto slotCount = static_cast<int>(slots_.size());
  for (;;) {
    const int origin = claimed_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (origin > network_.nodeCount) return;
    OriginSlot& slot = *slots_[static_cast<std::size_t>((origin - 1) % slotCount)];
    // The test is >= so that the maximum stored by stopWorkers ends the wait too. Acquiring that
    // value also makes the earlier store to stopping_ visible to the relaxed read that follows.
    waitUntil(slot.freeForOrigin, [origin](int free) { return free >= origin; });
    if (stopping_.load(std::memory_order_relaxed)) return;
    routeOrigin(origin, memory, slot);
    slot.routedOrigin.store(origin, std::memory_order_release);
    slot.routedOrigin.notify_all();
  }
}

AssignedOrigin IterativeAssignment::assignNextOrigin() {
  assert(step_ > 0 && hasNextOrigin());
  const int origin = ++nextOrigin_;
  const auto slotCount = static_cast<int>(slots_.size());
  OriginSlot* slot = slots_[0].get();
  if (workers_.empty()) {
    routeOrigin(origin, workerMemory_.back(), *slot);
  } else {
    if (origin > 1) {
      // The tree handed out before is done with: its slot takes the origin slotCount later.
      OriginSlot& before = *slots_[static_cast<std::size_t>((origin - 2) % slotCount)];
      // With 4 slots, asking for origin 6 frees slot 0, which held origin 5, for origin 9. Freeing
      // it any sooner would let a worker overwrite a tree the caller may still be reading.
      before.freeForOrigin.store(origin - 1 + slotCount, std::memory_order_release);
      before.freeForOrigin.notify_all();
    }
    slot = slots_[static_cast<std::size_t>((origin - 1) % slotCount)].get();
    waitUntil(slot->routedOrigin, [origin](int routed) { return routed == origin; });
  }
  // Single-precision sums depend on their order, so the additions are made here, one origin after
  // another, and not by the workers.
  applyAdditions(slot->additions, acc_);
  if (!hasNextOrigin()) stopWorkers();
  return {slot->tree, slot->routeTreeLine};
}

float IterativeAssignment::finishIteration() {
  stopWorkers();
  const auto steps = static_cast<float>(parameters_.stepsPerIteration);
  for (float& flow : acc_) flow = flow / steps;
  const float w = smoothingWeight(iteration_);
  // A loaded flow of 100 against a smoothed flow of 50 gives 100 x 0.2 + 50 x 0.8 = 60 from
  // iteration 2 on; in iteration 1 the weight of 1 takes the loaded flow alone.
  for (std::size_t i = 1; i < f_.size(); ++i) f_[i] = acc_[i] * w + f_[i] * (1.0f - w);
  return w;
}

void IterativeAssignment::updateLinkCosts() {
  // The costs are computed from Tmin each time, not from the previous T, so delays do not compound
  // over the iterations. Without the qualifier the name would find this method instead of the free
  // function.
  qelt::updateLinkCosts(network_.tMin, f_, network_.capacity, parameters_.delay, t_);
}

// The flag must be set before the slots are opened, or a woken worker could route into a slot
// whose tree is still in use. Joining comes before clear because destroying a joinable thread ends
// the program.
void IterativeAssignment::stopWorkers() {
  if (workers_.empty()) return;
  stopping_.store(true, std::memory_order_relaxed);
  for (auto& slot : slots_) {
    slot->freeForOrigin.store(std::numeric_limits<int>::max(), std::memory_order_release);
    slot->freeForOrigin.notify_all();
  }
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

}  // namespace qelt
