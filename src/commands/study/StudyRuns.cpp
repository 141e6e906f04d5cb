#include "commands/study/StudyRuns.h"

#include <vector>

#include "messages/SectionTravelTimes.h"
#include "network/RoadNetwork.h"
#include "shell/DataFilePath.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "traffic/AssignmentFiles.h"
#include "traffic/AssignmentNetwork.h"
#include "traffic/IterativeAssignment.h"

namespace qelt::study {

void runAssignmentStep(const std::string& workDir, const Scenario& scenario, int threads) {
  const AssignmentNetwork network = loadAssignmentNetwork(workDir);
  loadControlValues(dataFilePath(workDir, "stuur.var"));
  const DemandTable demand(loadOdMatrix(dataFilePath(workDir, "ODmatrix"), network.nodeCount));
  AssignmentParameters parameters;
  parameters.delay.a = valueOf(scenario, StudyKey::delayA);
  parameters.delay.b = valueOf(scenario, StudyKey::delayB);
  parameters.randomCostA = valueOf(scenario, StudyKey::randomCostA);
  IterativeAssignment assignment(network, demand, parameters, threads,
                                 routeTreeFieldWidth(network.nodeCount));
  DataWriter flowsFile(dataFilePath(workDir, "FLOWS"));
  while (assignment.iteration() < kIterationCount) {
    assignment.startIteration();
    for (int step = 1; step <= parameters.stepsPerIteration; ++step) {
      assignment.startStep();
      DataWriter treeFile(dataFilePath(workDir, routeTreeFileName(assignment.treeNumber())));
      while (assignment.hasNextOrigin())
        treeFile.writeText(assignment.assignNextOrigin().routeTreeLine, Separator::tight);
      treeFile.close();
    }
    assignment.finishIteration();
    writeFlows(flowsFile, assignment.flows());
    assignment.updateLinkCosts();
  }
  flowsFile.close();
  assignment.updateLinkCosts();
  std::vector<float> times(assignment.costs().begin(), assignment.costs().end());
  applySpeedFloor(network.lengthKm, times);
  writeDelayFile(dataFilePath(workDir, "DELAY"), times);
  writeTijdflowFile(dataFilePath(workDir, "TIJDFLOW"), network, times, assignment.flows());
}

void runSectionTrafficStep(const std::string& workDir) {
  buildSectionTravelTimes(workDir);
}

void runSimulationStep(const std::string& workDir, const Scenario&, int) {
  throw FatalError(workDir, "the message simulation cannot run headless yet");
}

}  // namespace qelt::study
