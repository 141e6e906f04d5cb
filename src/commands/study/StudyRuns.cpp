/*
 * Runs the calculations of a study's steps in a given directory, taking the numbers a user would
 * enter from the scenario; the steps pass data to each other only through files there.
 */
#include "commands/study/StudyRuns.h"

#include "messages/MessageFileSort.h"
#include "messages/MessageModelFiles.h"
#include "messages/MessageSimulation.h"
#include "traffic/AssignmentParameterChecks.h"
#include "traffic/AssignmentRun.h"

namespace qelt::study {

void runAssignmentStep(const std::string& workDir, const Scenario& scenario, int threads) {
  assignTraffic(workDir,
                assignmentParametersFromEntries(valueOf(scenario, StudyKey::delayA),
                                                valueOf(scenario, StudyKey::delayB),
                                                valueOf(scenario, StudyKey::randomCostA)),
                threads);
}

void runSectionTrafficStep(const std::string& workDir) {
  prepareMessageModel(workDir);
}

void runSimulationStep(const std::string& workDir, const Scenario& scenario, int threads) {
  simulateMessages(workDir, valueOf(scenario, StudyKey::simulationPenetrationPercent),
                   valueOf(scenario, StudyKey::simulationIntervalS),
                   valueOf(scenario, StudyKey::messageLength), threads);
  // Has to follow the simulation, whose message files it sorts.
  sortMessages(workDir, threads);
}

}  // namespace qelt::study
