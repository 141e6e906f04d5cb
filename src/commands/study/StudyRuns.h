// The programs' calculations as a study runs them, without screens, in a working directory (a
// directory text ending in "/"), writing the files the programs write.
#pragma once

#include <string>

#include "commands/study/StudyScenarios.h"

namespace qelt::study {

// flowasg after its two dialogs: "FLOWS", "BN.1" to "BN.20", "DELAY" and "TIJDFLOW".
void runAssignmentStep(const std::string& workDir, const Scenario& scenario, int threads);

// msganal's first step: "tijdflow.sec" from "tijdflow" and "schakels.tmp".
void runSectionTrafficStep(const std::string& workDir);

// msgsim after its dialog, then msgsort: the message files and "sorts".
void runSimulationStep(const std::string& workDir, const Scenario& scenario, int threads);

}  // namespace qelt::study
