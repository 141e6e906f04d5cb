// The whole traffic assignment of a working directory, from its network files to its result
// files, for the assignment program and for callers without a screen.
#pragma once

#include <string>
#include <vector>

#include "traffic/AssignmentNetwork.h"
#include "traffic/IterativeAssignment.h"

namespace qelt {

// What the assignment reads: "knopen" and "schakels" (AssignmentNetwork), the five values of
// "stuur.var" (read for their presence only) and "ODmatrix".
struct AssignmentInput {
  AssignmentNetwork network;
  DemandTable demand;
};

// Reads the inputs of `workDir` (a directory text ending with "/"). A missing, short or
// malformed file is a FatalError naming it; nothing is written.
AssignmentInput loadAssignmentInput(const std::string& workDir);

// What a screen shows of a run. Every method does nothing unless overridden; a caller without a
// screen passes no observer.
class AssignmentObserver {
 public:
  virtual ~AssignmentObserver() = default;
  // Before the origins of a step are routed (iteration and step from 1).
  virtual void stepStarted(int /*iteration*/, int /*step*/) {}
  // After the row of `origin` is loaded; isLastOfStep for the last origin N of the step.
  virtual void originAssigned(int /*origin*/, int /*nodeCount*/, bool /*isLastOfStep*/) {}
  // After an iteration's flows are smoothed with `weight` and appended to "FLOWS", before the
  // costs are updated from them (assignment.flows() holds the smoothed flows).
  virtual void iterationFinished(const IterativeAssignment& /*assignment*/, float /*weight*/) {}
  // After the last iteration, before the final costs and the result files.
  virtual void iterationsFinished() {}
};

// The final link values of a run, per-link arrays of L + 1 entries with entry 0 holding 0.
struct AssignmentResult {
  std::vector<float> times;  // minutes, with the speed floor, as "DELAY" and "TIJDFLOW" hold them
  std::vector<float> flows;  // the smoothed flows after iteration 20
};

// The twenty iterations on `input` with `parameters`, writing into `workDir`: "FLOWS" (complete
// when the iterations end), "BN.1" .. "BN.20" (each when its step ends), then "DELAY" and
// "TIJDFLOW" with the final times after the speed floor. The routing runs on up to `threads`
// threads; every file is the same byte for byte for any number. A failing write is a FatalError;
// the files closed before stay written, and the mark of an unfinished flowasg run
// (MarkedRun::flowasg), set before the first file is replaced, says that they are a mix until a
// run ends whole.
AssignmentResult runAssignment(const std::string& workDir, const AssignmentInput& input,
                               const AssignmentParameters& parameters, int threads,
                               AssignmentObserver* observer = nullptr);

// loadAssignmentInput, then runAssignment without an observer: the assignment program's files
// for the same parameters (the dialogs' values after their defaults,
// assignmentParametersFromEntries).
AssignmentResult assignTraffic(const std::string& workDir, const AssignmentParameters& parameters,
                               int threads);

}  // namespace qelt
