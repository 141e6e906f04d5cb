// The chain of steps a scenario's analysis stands on, as the programs run them one after the
// other in one working directory: the network (netsel's copy or import), the sections per
// section length (netsel), the assignment per its parameters (flowasg), "tijdflow.sec" per
// sections and assignment (msganal), the simulation and sort per assignment and simulation
// parameters (msgsim, msgsort). Each is a step of the cache, run once for all scenarios.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "commands/study/StepCache.h"
#include "commands/study/StudyFile.h"
#include "commands/study/StudyScenarios.h"

namespace qelt::study {

// A complete step: its directory and the digest of everything it depends on.
struct StepDir {
  std::filesystem::path dir;
  std::string digest;
};

struct StepRunner {
  const StudyFile& study;
  std::string networkDigest;
  StepCache& cache;
  int threads = 1;  // for the calculations of one step
  std::function<void(const std::string& step)> onStep;

  // The network's files, never the home's own: copied from its working directory, or imported
  // from the import directory as netsel imports a candidate.
  StepDir network() const;
  // netsel's section adjustment of the network at a length in km.
  StepDir sections(float sectionKm) const;
  // flowasg's twenty iterations with the scenario's assignment parameters.
  StepDir assignment(const Scenario& scenario) const;
  // msganal's "tijdflow.sec" over the sections and the assignment.
  StepDir sectionTraffic(const Scenario& scenario) const;
  // msgsim's messages and msgsort's "sorts" of the scenario's simulation parameters.
  StepDir simulation(const Scenario& scenario) const;

  // The directory the scenario's analysis starts from: sectionTraffic for aloha and polling,
  // simulation for aloha-sim.
  StepDir analysisBase(const Scenario& scenario) const;
};

}  // namespace qelt::study
