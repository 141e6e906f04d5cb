// The assignment's run from input files to result files.
#include "traffic/AssignmentRun.h"

#include "network/RoadNetwork.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"
#include "shell/RunMarks.h"
#include "traffic/AssignmentFiles.h"
#include "traffic/DelayFunction.h"

namespace qelt {

// Carries an assignment from the input files in a working directory to the result files in the
// same place. Loading comes first and the network before the demand, whose matrix is read with the
// node count. The run then nests iterations, steps and origins, writing one tree file per step and
// one block of flows per iteration. The final times and flows are both written out and returned.
AssignmentInput loadAssignmentInput(const std::string& workDir) {
  AssignmentInput input;
  input.network = loadAssignmentNetwork(workDir);
  loadControlValues(dataFilePath(workDir, "stuur.var"));
  input.demand =
      DemandTable(loadOdMatrix(dataFilePath(workDir, "ODmatrix"), input.network.nodeCount));
  return input;
}

AssignmentResult runAssignment(const std::string& workDir, const AssignmentInput& input,
                               const AssignmentParameters& parameters, int threads,
                               AssignmentObserver* observer) {
  // A null observer is replaced by this local one, so the loops can report without testing the
  // pointer.
  AssignmentObserver silent;
  AssignmentObserver& watch = observer ? *observer : silent;
  const AssignmentNetwork& network = input.network;
  IterativeAssignment assignment(network, input.demand, parameters, threads,
                                 routeTreeFieldWidth(network.nodeCount));  // T = Tmin

  // "FLOWS" grows after each iteration; a run stopped half-way leaves the earlier "FLOWS", the
  // route trees of the steps done and the mark of an unfinished run.
  markRunUnfinished(workDir, MarkedRun::flowasg);
  DataWriter flowsFile(dataFilePath(workDir, "FLOWS"));
  while (assignment.iteration() < kIterationCount) {
    assignment.startIteration();
    for (int step = 1; step <= parameters.stepsPerIteration; ++step) {
      assignment.startStep();
      DataWriter treeFile(dataFilePath(workDir, routeTreeFileName(assignment.treeNumber())));
      watch.stepStarted(assignment.iteration(), assignment.step());
      while (assignment.hasNextOrigin()) {
        const AssignedOrigin assigned = assignment.assignNextOrigin();
        treeFile.writeText(assigned.routeTreeLine, Separator::tight);  // it ends in CR LF
        // The last argument is asked after the origin has been assigned, so it is true just for
        // the final origin of the step.
        watch.originAssigned(assigned.tree.origin, network.nodeCount, !assignment.hasNextOrigin());
      }
      treeFile.close();
    }
    const float w = assignment.finishIteration();
    writeFlows(flowsFile, assignment.flows());
    // The observer is called before updateLinkCosts, so it sees the assignment with costs not yet
    // updated from this iteration.
    watch.iterationFinished(assignment, w);
    assignment.updateLinkCosts();
  }
  flowsFile.close();
  watch.iterationsFinished();
  assignment.updateLinkCosts();

  // The final times with the speed floor, and the result files.
  AssignmentResult result;
  // These are copies, so the speed floor changes the reported times and leaves the assignment's
  // own costs as they were.
  result.times.assign(assignment.costs().begin(), assignment.costs().end());
  result.flows.assign(assignment.flows().begin(), assignment.flows().end());
  applySpeedFloor(network.lengthKm, result.times);
  writeDelayFile(dataFilePath(workDir, "DELAY"), result.times);
  writeTijdflowFile(dataFilePath(workDir, "TIJDFLOW"), network, result.times, result.flows);
  // Set last, once the result files are written; an exception on the way here skips it and the
  // unfinished mark stays.
  markRunFinished(workDir, MarkedRun::flowasg);
  return result;
}

AssignmentResult assignTraffic(const std::string& workDir, const AssignmentParameters& parameters,
                               int threads) {
  // Input is loaded before the run is marked or a result file opened, so a load that throws leaves
  // earlier results in place.
  const AssignmentInput input = loadAssignmentInput(workDir);
  return runAssignment(workDir, input, parameters, threads);
}

}  // namespace qelt
